// The headless toolkit: forms without a display, driven by a test.
//
// A test starts the program's startup form, then acts as a user would
// (clicks, scroll bar moves, option choices, keys, the close box) and
// advances a virtual clock that fires the enabled timers. Message boxes and
// program starts are recorded instead of shown or run, and the next call of
// a service can be made to fail.
//
// A modal Show runs the next handler the test queued with OnModal, with the
// modal form; the caller's event procedure stays suspended inside Show
// meanwhile, exactly as under real windows. The handler acts inside the form
// and must close it (or end the program) before it returns:
//
//     vb::HeadlessToolkit tk;
//     Main& main = tk.Start<Main>();
//     tk.OnModal<Demo3>([&](Demo3& demo) {
//         tk.Click(demo.cmdHW1);
//         tk.AdvanceClock(500);
//         tk.Click(demo.cmdMain);      // Main's handler resumes after this
//     });
//     tk.Click(main.cmdDemo3);
//
// Every user action returns whether the user could do it: a hidden or
// disabled control, or one on a form that a modal form covers, takes no
// input and nothing happens.
#pragma once

#include "vb/controls.h"
#include "vb/shell.h"
#include "vb/toolkit.h"

#include <deque>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace vb {

// A mistake in a test's script: a modal form without a handler, or left open.
class HeadlessScriptError : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

class HeadlessToolkit final : public Toolkit {
public:
    HeadlessToolkit();
    ~HeadlessToolkit() override;

    // Starts the program with its startup form as vb::Run does, and returns
    // it: loaded (Form_Load has run) and shown, unless Form_Load failed or
    // ended the program. The toolkit keeps it until the toolkit goes.
    template <class F, class... Args>
    F& Start(Args&&... args)
    {
        auto form = std::make_unique<F>(std::forward<Args>(args)...);
        F& started = *form;
        StartForm(std::move(form));
        return started;
    }

    // --- The user's actions.
    bool Click(CommandButton& button);
    bool Click(Label& label);
    bool Click(Image& image);
    bool Click(PictureBox& box);
    bool Click(OptionButton& option);
    // Arrow (small) or page (large) clicks; positive steps toward Max, each
    // step a click of its own.
    bool ScrollArrow(ScrollBar& bar, int steps);
    bool ScrollPage(ScrollBar& bar, int steps);
    // Drags the thumb to a value and releases it there: one Change at most.
    bool DragThumb(ScrollBar& bar, int value);
    // Alt and a letter: the button or option with that access key.
    bool PressAccessKey(Form& form, char key);
    // Enter: the default button.
    bool PressEnter(Form& form);
    // Escape: nothing closes on it.
    bool PressEscape(Form& form);
    // The title bar's close box: unloads the form.
    bool CloseBox(Form& form);

    // --- The virtual clock (milliseconds since the toolkit started). It
    // fires the enabled timers and shows the playing clips' frames, each at
    // its time in order (a timer before a clip frame due at the same time).
    // A clip shows frame n after Play at n periods of its rate, rounded up
    // to the millisecond, without drifting.
    void AdvanceClock(int64_t milliseconds);
    int64_t Now() const { return now_; }

    // --- Modal forms.
    void OnModal(std::function<void(Form&)> handler);
    template <class F>
    void OnModal(std::function<void(F&)> handler)
    {
        OnModal([handler = std::move(handler)](Form& form) {
            F* typed = dynamic_cast<F*>(&form);
            if (!typed)
                throw HeadlessScriptError("a modal form of another class was shown: " + form.Name());
            handler(*typed);
        });
    }
    size_t PendingModalHandlers() const { return modalHandlers_.size(); }

    // --- What the program showed and started.
    struct MessageBoxRecord {
        std::string Text;
        std::string Title;
    };
    const std::vector<MessageBoxRecord>& MessageBoxes() const { return messageBoxes_; }
    const std::vector<ProgramStart>& ProgramStarts() const { return programStarts_; }
    // Called (after recording) whenever a message box is shown.
    void OnMessageBox(std::function<void(const MessageBoxRecord&)> handler) { messageBoxHandler_ = std::move(handler); }
    // Really start the programs (as SpawnProgram does) as well as record them.
    void StartProgramsForReal(bool really) { startForReal_ = really; }

    // --- Faults: the next call of the service raises this error.
    void FailNext(Service service, int32_t number, std::string description = {});

    // Whether the program has ended: by End, by a failure nobody took up,
    // or because no form is loaded any more.
    bool Ended() const;

    // --- Toolkit.
    std::unique_ptr<FormPeer> CreateFormPeer(Form&) override;
    void RunModal(Form&) override;
    void RunMain() override {}
    void MessageBox(const std::string& text, const std::string& title) override;
    void TimerChanged(Timer&) override;
    void AnimationChanged(Animation&) override;
    int64_t StartProgram(const ProgramStart&) override;
    void ProgramEnding() override {}
    void BeforeService(Service) override;

private:
    void StartForm(std::unique_ptr<Form> form);
    // Runs a user action as the event loop would, when the control takes input.
    bool Act(Control& control, const std::function<void()>& action);
    bool ScrollSteps(ScrollBar& bar, int steps, bool page);

    std::vector<std::unique_ptr<Form>> startedForms_;
    std::deque<std::function<void(Form&)>> modalHandlers_;
    std::vector<MessageBoxRecord> messageBoxes_;
    std::function<void(const MessageBoxRecord&)> messageBoxHandler_;
    std::vector<ProgramStart> programStarts_;
    bool startForReal_ = false;
    std::multimap<Service, Error> faults_;
    int64_t now_ = 0;
    std::map<Timer*, int64_t> timerDue_;
    // A playing clip's count: frames shown since Play, at microseconds from
    // the toolkit's start.
    struct ClipCount {
        int64_t startUs;
        int64_t frames;
    };
    std::map<Animation*, ClipCount> clipCounts_;
    int32_t nextHandle_ = 0x1000;
    int64_t nextTaskId_ = 1000;
    bool everStarted_ = false;
};

}  // namespace vb
