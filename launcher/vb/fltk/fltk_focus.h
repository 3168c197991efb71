// Giving the keyboard to the launcher's window when a program the launcher
// started has ended, and when the launcher shows or takes away a window.
//
// A started program (the full-screen benchmark, say) takes the keyboard; when
// it ends, nobody may give it back: without a window manager the focus falls
// to the root window or to nothing, and a window manager may leave it on a
// window of its own. Without a window manager nobody gives a window the
// keyboard either when the launcher shows it (Main coming back on "&Main", a
// demo or chart window on a key) or when the window that had it goes (a chart
// closing over Demo2): the focus stays on the root, or follows the pointer,
// and keys typed with the pointer elsewhere are lost.
// So once the program has ended, or the windows changed and the launcher's
// active window (the modal window if one is shown, else the window used last)
// is on the screen, that window takes the focus, unless a window of another
// program has it:
// - The holder of the focus, and under a window manager its active window
//   (_NET_ACTIVE_WINDOW), may each be nobody (None, PointerRoot, the root,
//   the window manager's own check window, a window that is already gone),
//   one of the launcher's windows, or a window of the program that ended
//   (its _NET_WM_PID, on the window or one of its ancestors, is the ended
//   process: the window may outlive the process for a moment). Any other
//   window belongs to another program, which keeps the keyboard.
// - A window that already has the focus (and under a window manager is its
//   active window) is left as it is.
// - With a window manager that supports _NET_ACTIVE_WINDOW, the window is
//   activated through it (as a pager would ask) and raised; otherwise it is
//   raised and given the input focus directly, reverting to its parent. The
//   request carries the time of the user's event that brought the window, or
//   the server's time when the program ended; never 0, which window managers
//   that prevent focus stealing refuse.
#pragma once

#include <cstdint>

class Fl_Widget;
class Fl_Window;

namespace vb::fltk {

// On the window thread, before the first program is started: lets other
// threads wake the event loop. Calling it again does nothing.
void EnableWakeUps();

// Safe on any thread: asks the window thread to take the keyboard back, as
// described above, at its next turn of the event loop. Does nothing to the
// windows until then.
void ProgramEnded(int64_t processId);

// On the window thread: takes the keyboard back now after the program with
// this process id ended.
void TakeFocusBack(int64_t processId);

// On the window thread, just before the launcher shows a window: the launcher
// is about to give it the keyboard (WindowsChanged does, with a time). FLTK
// learns it now: a window it believes to be without the keyboard, a modal one
// as it is shown or one whose widget takes the focus, it would ask the window
// manager to activate itself, with no time, which window managers that prevent focus stealing
// refuse (mutter calls such a client buggy). Without a window manager FLTK
// would raise the window instead, which WindowsChanged does as well.
void ExpectKeyboard(Fl_Window& window);

// On the window thread: gives the widget the toolkit's keyboard focus within
// its window, whose activation is left to WindowsChanged. False when the
// widget refuses the focus.
bool FocusWidget(Fl_Widget& widget);

// On the window thread: the launcher showed, hid or closed one of its
// windows. At a later turn of the event loop, once its active window is
// mapped (a window that is not refuses the focus), that window takes the
// keyboard as described above.
void WindowsChanged();

}  // namespace vb::fltk
