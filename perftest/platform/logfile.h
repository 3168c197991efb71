// The performance test's own files: the error log and the memory report.
//
// - They live in one folder, chosen once per run when the first of them is
//   touched: the current folder where the program may create files there;
//   otherwise (an installed package folder that belongs to root, a read-only
//   medium) the user's state folder, $XDG_STATE_HOME/korrindemo when that
//   variable holds an absolute path, else ~/.local/state/korrindemo, made
//   with mode 0700 where it is missing.
// - A file is written only as a regular file. It is opened without following
//   a symbolic link and without waiting for a reader, so a FIFO, a device, a
//   folder or a link in its place is left alone and nothing is written.
// - A file that cannot be written is lost, not moved elsewhere; standard error
//   says so in one line, once per name and run.
#pragma once

#include <cstdio>
#include <string>

enum class LogFileMode {
    Append,  // the end of what is there, or a new file
    Replace, // emptied once it is known to be a regular file
};

// Opens a stream for writing on name in the run's folder (an absolute name is
// taken as it is). Null when the file cannot be written.
std::FILE* LogFileOpen(const char* name, LogFileMode mode);

// Deletes name in the run's folder unless it is a folder; a missing file is
// fine. A symbolic link is deleted itself, never what it points at.
void LogFileRemove(const char* name);

// The name as the user should look for it: the bare name in the current
// folder, the full path in the state folder.
std::string LogFileShownName(const char* name);

// Forgets the run's folder and the names already reported, so that the next
// call chooses again from the current folder and the environment as they are
// then.
void LogFileReset();
