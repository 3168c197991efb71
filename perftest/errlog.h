// The error log and the fatal exits: every problem the test notices becomes
// one line of "debug.err" in the current directory, or in the user's state
// folder where the current one takes no files (platform/logfile.h); nothing
// is ever shown on screen. An unrecoverable one then ends the program through
// FatalExit.
#pragma once

// Lines appended during this run; never reset, not even when the file is
// deleted.
extern int errorCount;

// Appends the message and a line feed to "debug.err" and counts it. When the
// file cannot be opened (or is no regular file of one name), or the write
// fails, the message is dropped and not counted; standard error says so once.
void LogError(const char* message);
void LogErrorAlt(const char* message);

// Deletes "debug.err" when it is the user's own regular file; a missing file
// is fine, anything else of that name stays. errorCount keeps its value.
void ClearErrorLog();

// Points the user at the log on standard output when anything was logged:
// by its bare name in the current folder, by its full path elsewhere.
void ReportErrorLog();

// Exit code of every unrecoverable error. Only the low 8 bits of an exit
// status reach a POSIX parent, so a shell sees 999 as 999 mod 256 = 231.
inline constexpr int kFatalExitCode = 999;

// Runs the hook that the module owning the back buffer registered (it frees
// the back buffer when one exists), prints the log hint and ends the process
// with the code. The leak report and the platform shut-down do not run on
// this road.
[[noreturn]] void FatalExit(int code);
// Registers what FatalExit runs first (null: nothing); the last one counts.
void SetFatalExitHook(void (*hook)());

// Log one line and end the program through FatalExit with 999.
[[noreturn]] void FatalOpenError(const char* name);
[[noreturn]] void FatalNotFound(const char* name);
[[noreturn]] void FatalDataError(const char* name);
[[noreturn]] void FatalError(const char* message);
