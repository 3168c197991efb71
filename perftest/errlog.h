// The error log: every problem the test notices becomes one line of
// "debug.err" in the current directory; nothing is ever shown on screen.
#pragma once

// Lines appended during this run; never reset, not even when the file is
// deleted.
extern int errorCount;

// Appends the message and a line feed to "debug.err" and counts it. When the
// file cannot be opened the message is dropped and not counted.
void LogError(const char* message);
void LogErrorAlt(const char* message);

// Deletes "debug.err"; a missing file is fine. errorCount keeps its value.
void ClearErrorLog();

// Points the user at the log on standard output when anything was logged.
void ReportErrorLog();

// Log one line and end the program through FatalExit with 999.
[[noreturn]] void FatalOpenError(const char* name);
[[noreturn]] void FatalNotFound(const char* name);
[[noreturn]] void FatalDataError(const char* name);
[[noreturn]] void FatalError(const char* message);
