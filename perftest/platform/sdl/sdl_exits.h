// The ways out of the test that do not pass through its window's messages
// alone, made to end as cleanly as those that do.
//
// - A hang-up (SIGHUP: the terminal it was started from closed) ends the test
//   as SIGTERM and SIGINT do under SDL: as a close of the window, through
//   WM_CLOSE, with status 0. Left alone it would end the process on the spot,
//   without the memory report or the clean-up of its log. A hang-up that was
//   ignored when the program started (nohup) stays ignored.
// - SDL wakes its own wait for events by sending an event to the window over
//   a second connection to the X server (SDL 2.32 does). When a key ends the
//   test while SDL waits, that event can reach the server after the window
//   was destroyed over the first connection: the server answers BadWindow on
//   X_SendEvent, Xlib reads the error when SDL closes the second connection at
//   the end, and its default handler ends the program with status 1. An event
//   for a window the program itself destroyed matters to nobody, so that one
//   error is passed over; every other X error goes to the handler installed
//   before (SDL's, which ends in Xlib's).
#pragma once

struct SDL_Window;

// Before SDL's video starts; calling it again does nothing more.
void SetUpCleanExits();

// Just before the window is destroyed: X errors about it are expected.
void WindowGoing(SDL_Window* window);
