// The window and its messages, and the start-up and shut-down of the whole
// platform layer (window, DirectDraw, palette, cleared screen, cursor).
#pragma once

#include "platform/win32.h"

// 1 when the command line begins with "debug" (any case): the test runs in a
// plain window on the desktop, without a mode change and without flipping.
extern int debugWindowMode;
// 1 while the window has the keyboard focus; nothing reads it.
extern int appActive;

// 1 when everything is up; 0 after the failing step logged its line.
int PlatformInit(HINSTANCE hInstance, HINSTANCE hPrevInstance, char* lpCmdLine, int nCmdShow);
// Releases DirectDraw and shows the cursor again.
void PlatformShutdown();

// The class atom, 0 on failure.
int init_application(HINSTANCE hInstance);
// 1, or 0 when the window cannot be created.
int init_instance(HINSTANCE hInstance, int nCmdShow);

LRESULT MainWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// Handles the waiting messages, at most 17 per call.
void PollMessages();
// Posts the quit message and sets quitFlag.
void RequestQuit();
void CentreCursor();
