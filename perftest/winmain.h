// The main module of KEST_W95, the top floor: start-up in its fixed order,
// the main loop with the pass's key flags, the keys the window reports, and
// the system palette.
#pragma once

#include "platform/win32.h"

// ---------------------------------------------------------------------------
// Keyboard

// The set-1 scan code of the last non-extended key-down since the main loop
// last took it; 0 means none.
extern int lastKeyScan;

// The window's key handler (see SetKeyEventHandler), handed over when the
// program starts: only non-extended key-downs are kept.
void OnKeyEvent(int down, int scan, int extended);

// ---------------------------------------------------------------------------
// Start-up and the main loop

// 0 after a normal run, 1 when the platform could not be set up. Does not
// return after the usage text (exit code 0) or a fatal error (999).
int WinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, char* lpCmdLine, int nCmdShow);

// Runs passes until quitFlag is set: messages, the pass's key flags, then the
// page (drawn, presented and timed by OptPerfFrame).
void MainLoop();
// One pass of the main loop.
void MainLoopPass();

// Loads the 256 colours of "SYS_PAL", with colour 0 forced to black.
void LoadSystemPalette();
