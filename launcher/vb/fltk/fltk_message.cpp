/*
 * Builds and runs a fixed-size modal message box. The text is measured in the dialog font, capped
 * at kMaxTextWidth and wrapped, and the window is sized around the text and one OK button. The
 * window is then centred in the screen's work area and shown. A local Fl::wait loop runs until one
 * of the closing actions hides the window.
 */
#include "vb/fltk/fltk_message.h"

#include "vb/fltk/fltk_focus.h"
#include "vb/fltk/fltk_identity.h"
#include "vb/fltk/fltk_style.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Window.H>
#include <FL/fl_draw.H>

#include <algorithm>

namespace vb::fltk {

namespace {

constexpr int kMargin = 16;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 23;
constexpr int kMaxTextWidth = 480;
constexpr double kFontPoints = 8.25;

class MessageWindow final : public Fl_Window {
public:
    using Fl_Window::Fl_Window;

    // Enter, keypad Enter, Escape and Space close the box just as OK does; every other event goes
    // on to FLTK.
    int handle(int event) override
    {
        if (event == FL_KEYBOARD) {
            const int key = Fl::event_key();
            if (key == FL_Enter || key == FL_KP_Enter || key == FL_Escape || key == ' ') {
                hide();
                return 1;
            }
        }
        return Fl_Window::handle(event);
    }
};

}  // namespace

void ShowMessageBox(const std::string& text, const std::string& title)
{
    const std::string shown = Caption(text);
    const Fl_Font font = Font("MS Sans Serif", false);
    const int size = FontPixels(kFontPoints);
    fl_font(font, size);
    int textW = 0;
    int textH = 0;
    // A width of 0 measures without wrapping. If the text is wider than 480, it is measured again
    // with the width set to 480, so that it wraps and textH becomes the wrapped height.
    fl_measure(shown.c_str(), textW, textH, 0);
    if (textW > kMaxTextWidth) {
        textW = kMaxTextWidth;
        textH = 0;
        fl_measure(shown.c_str(), textW, textH, 0);
    }
    // A 200-pixel text gives 200 + 32 = 232. A 40-pixel text takes the button's width instead: 75
    // + 32 = 107.
    const int w = std::max(textW, kButtonWidth) + 2 * kMargin;
    // For one 13-pixel line: 16 + 13 + 16 + 23 + 8 + 4 = 80.
    const int h = kMargin + textH + kMargin + kButtonHeight + kMargin / 2 + 4;

    // The current group is cleared so that the window does not join a group being built elsewhere,
    // and it is restored after end().
    Fl_Group* saved = Fl_Group::current();
    Fl_Group::current(nullptr);
    MessageWindow window(w, h);
    window.copy_label(title.c_str());
    // FLTK keeps 3 pixels clear at each side of a left-aligned label.
    auto* message = new Fl_Box(kMargin - 3, kMargin, w - 2 * kMargin + 6, textH);
    message->copy_label(shown.c_str());
    message->labelfont(font);
    message->labelsize(size);
    message->align(FL_ALIGN_INSIDE | FL_ALIGN_LEFT | FL_ALIGN_TOP | FL_ALIGN_WRAP);
    // The button is centred, with its bottom kMargin / 2 + 4 above the window's bottom, which
    // matches the last terms of h.
    auto* ok = new Fl_Button((w - kButtonWidth) / 2, h - kButtonHeight - kMargin / 2 - 4, kButtonWidth, kButtonHeight, "OK");
    ok->labelfont(font);
    ok->labelsize(size);
    ok->callback([](Fl_Widget* b, void*) { b->window()->hide(); });
    window.end();
    Fl_Group::current(saved);

    // Equal minimum and maximum sizes keep the box from being resized.
    window.size_range(w, h, w, h);
    WindowIdentity identity;
    identity.Prepare(window, "MsgBox");
    int sx = 0, sy = 0, sw = Fl::w(), sh = Fl::h();
    Fl::screen_work_area(sx, sy, sw, sh);
    window.position(sx + (sw - w) / 2, sy + (sh - h) / 2);
    window.set_modal();
    ExpectKeyboard(window);
    window.show();
    // Apply needs the X window, which exists only after show().
    identity.Apply(window);
    FocusWidget(*ok);
    WindowsChanged();
    while (window.shown())
        Fl::wait();
    // The window under the box gets the keyboard back.
    WindowsChanged();
}

}  // namespace vb::fltk
