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
//   activated through it (as a pager would ask, with the current server
//   time) and raised; otherwise it is raised and given the input focus
//   directly, reverting to its parent.
#pragma once

#include <cstdint>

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

// On the window thread: the launcher showed, hid or closed one of its
// windows. At a later turn of the event loop, once its active window is
// mapped (a window that is not refuses the focus), that window takes the
// keyboard as described above.
void WindowsChanged();

}  // namespace vb::fltk
