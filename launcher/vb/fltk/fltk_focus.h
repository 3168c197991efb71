// Taking the keyboard back when a program the launcher started has ended.
//
// A started program (the full-screen benchmark, say) takes the keyboard; when
// it ends, nobody may give it back: without a window manager the focus falls
// to the root window or to nothing, and a window manager may leave it on a
// window of its own. So once the program has ended, the launcher's active
// window (the modal window if one is shown, else the window used last) takes
// the focus again, unless a window of another program has it:
// - The holder of the focus, and under a window manager its active window
//   (_NET_ACTIVE_WINDOW), may each be nobody (None, PointerRoot, the root,
//   the window manager's own check window, a window that is already gone),
//   one of the launcher's windows, or a window of the program that ended
//   (its _NET_WM_PID, on the window or one of its ancestors, is the ended
//   process: the window may outlive the process for a moment). Any other
//   window belongs to another program, which keeps the keyboard.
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

}  // namespace vb::fltk
