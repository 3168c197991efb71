// The main module of KEST_W95: start-up, the main loop, the fatal exit and
// the setting stubs that the frame clock calls.
#pragma once

#include <cstdint>

// ---------------------------------------------------------------------------
// Keyboard and quitting

// The set-1 scan code of the last non-extended key-down since the main loop
// last took it; 0 means none.
extern int lastKeyScan;
// The main loop ends after the pass in which this becomes non-zero.
extern int quitFlag;

// Called by the window procedure for every key message: down 1 for a
// key-down (auto-repeats included), 0 for a key-up; extended non-zero for a
// key with the E0 prefix. Only non-extended key-downs are kept.
void OnKeyEvent(int down, int scan, int extended);

// ---------------------------------------------------------------------------
// Ending the program

// Exit code of every unrecoverable error. Only the low 8 bits of an exit
// status reach a POSIX parent, so a shell sees 999 as 999 mod 256 = 231.
inline constexpr int kFatalExitCode = 999;

// Frees the back buffer when it exists, prints the log hint and ends the
// process with the code. The leak report and the platform shut-down do not
// run on this road.
[[noreturn]] void FatalExit(int code);

// ---------------------------------------------------------------------------
// Settings by four-character tag (the first character in the lowest byte)

// There is no settings store: nothing is ever loaded (0) and nothing saved.
int SettingLoad(std::uint32_t tag, std::int32_t* destination);
void SettingSave(std::uint32_t tag, const std::int32_t* source);
