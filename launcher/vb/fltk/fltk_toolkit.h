// The real toolkit: the forms layer's windows on FLTK 1.3 (X11).
//
// The program opens the display and constructs one before running its
// startup form:
//
//     int main()
//     {
//         if (const std::string problem = vb::OpenDisplay(); !problem.empty())
//             ...  // say so and end
//         vb::FltkToolkit toolkit;
//         vb::SetApplicationIcon(...);
//         vb::SetHandCursor(...);
//         return vb::Run<Main>();
//     }
//
// Windows take their client size, title, icon and border from the form,
// start centred on the screen, show their controls at the stored pixel
// positions in Liberation Sans (the closest in width to the era's MS Sans
// Serif), show tooltips, switch to the hand cursor over the controls marked
// vbCustom, ignore Escape, and unload the form from the close box. A modal
// form blocks every other window of the program until it goes. Timers and
// playing clips run on FLTK's timeouts. When a program started through Shell
// ends, the active window takes the keyboard back unless another program's
// window has it (fltk_focus.h).
#pragma once

#include "vb/toolkit.h"

#include <string>

namespace vb {

// Opens the X display the windows will show on, the one DISPLAY names.
// Returns "" when it opened, else one line for the user that names the
// display tried (or says that DISPLAY is not set), in place of the bare line
// with which the toolkit would end the program at the first window.
std::string OpenDisplay();

class FltkToolkit final : public Toolkit {
public:
    FltkToolkit();
    ~FltkToolkit() override;

    std::unique_ptr<FormPeer> CreateFormPeer(Form&) override;
    void RunModal(Form&) override;
    void RunMain() override;
    void MessageBox(const std::string& text, const std::string& title) override;
    void TimerChanged(Timer&) override;
    void AnimationChanged(Animation&) override;
    bool DecodesClipsInBackground() const override { return true; }
    int64_t StartProgram(const ProgramStart&) override;
    void ProgramEnding() override;
    void Await(const std::function<void()>& work) override;
};

}  // namespace vb
