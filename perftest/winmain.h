// The main module of KEST_W95: start-up, the command line, the main loop, the
// one-pass key flags, the fatal exit and the setting stubs that the frame
// clock calls.
#pragma once

#include "platform/win32.h"

#include <cstdint>

// ---------------------------------------------------------------------------
// Command line

struct CmdOptionsState {
    int raw;            // 1 after "-raw": the results page prints the raw average
    int pproMode;       // 0 automatic, 1 Pentium Pro set forced, -1 automatic choice forbidden
    int usageRequested; // 1 after any word that is not one of the four known ones
};

extern CmdOptionsState CmdOptions;

// Reads the words of the line (separated by the C locale's white space) and
// hands each to ParseArgWord. The line is changed while it is read and is the
// same again afterwards.
void ParseCommandLine(char* line);
// "-raw", "-pprotx", "-nopprotx" and "debug", compared folding only A to Z.
void ParseArgWord(const char* word);
// Prints the usage text on standard output and ends the program with 0.
[[noreturn]] void ShowUsageAndExit();

// ---------------------------------------------------------------------------
// Keyboard and quitting

// The key of the current pass, rewritten on every pass of the main loop.
struct KeyFlagsState {
    int escKey;   // scan code 0x01
    int pauseKey; // scan code 0x19, the P key
    int zeroKey;  // scan code 0x0B, the 0 key of the main block
    int otherKey; // any other non-zero scan code
};

extern KeyFlagsState KeyFlags;

inline constexpr int kScanEsc = 0x01;
inline constexpr int kScanP = 0x19;
inline constexpr int kScanZero = 0x0B;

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
