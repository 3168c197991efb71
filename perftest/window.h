// The window and its messages, and the start-up and shut-down of the whole
// platform layer (window, DirectDraw, palette, cleared screen, cursor).
#pragma once

#include "platform/win32.h"

// 1 while the window has the keyboard focus; nothing reads it.
extern int appActive;
// The main loop ends after the pass in which this becomes non-zero: when the
// window is destroyed, on RequestQuit, and when the test itself ends.
extern int quitFlag;

// Where the window procedure passes every key message: down 1 for a key-down
// (auto-repeats included), 0 for a key-up; the set-1 scan code; extended
// non-zero for a key with the E0 prefix. The main module hands its handler
// over when the program starts; without one, keys go nowhere.
using KeyEventHandler = void (*)(int down, int scan, int extended);
void SetKeyEventHandler(KeyEventHandler handler);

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
// Waits until a message comes or ms have passed (INFINITE: until a message
// comes); for 0 it returns at once without looking.
void WaitMessages(DWORD ms);
// Posts the quit message and sets quitFlag.
void RequestQuit();
void CentreCursor();
