#include "vb/fltk/fltk_keys.h"

#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <FL/x.H>

#include <X11/XKBlib.h>
#include <X11/keysym.h>

namespace vb::fltk {

namespace {

// The shift levels a digit is looked for at: plain and with Shift.
constexpr int kLevels = 2;

// The digit the pressed key carries at one of its levels in the layout's
// current group, or 0.
char DigitOnKey(const XKeyEvent& key)
{
    const unsigned int group = XkbGroupForCoreState(key.state);
    for (int level = 0; level < kLevels; ++level) {
        const KeySym sym = XkbKeycodeToKeysym(fl_display, static_cast<KeyCode>(key.keycode), group, level);
        if (sym >= XK_0 && sym <= XK_9)
            return static_cast<char>('0' + (sym - XK_0));
        if (sym >= XK_KP_0 && sym <= XK_KP_9)
            return 0;  // the keypad's digits are keys of their own
    }
    return 0;
}

}  // namespace

int ShortcutByKeyDigit(Fl_Window& window)
{
    if (!fl_display || !fl_xevent || fl_xevent->type != KeyPress || !(Fl::event_state() & FL_ALT))
        return 0;
    const char digit = DigitOnKey(fl_xevent->xkey);
    if (digit == 0 || (Fl::event_length() == 1 && Fl::event_text()[0] == digit))
        return 0;
    char text[2] = {digit, '\0'};
    char* const savedText = Fl::e_text;
    const int savedLength = Fl::e_length;
    Fl::e_text = text;
    Fl::e_length = 1;
    const int taken = window.handle(FL_SHORTCUT);
    Fl::e_text = savedText;
    Fl::e_length = savedLength;
    return taken;
}

}  // namespace vb::fltk
