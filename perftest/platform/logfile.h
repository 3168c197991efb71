// The performance test's own files: the error log and the memory report.
//
// - They live in one folder, chosen once per run when the first of them is
//   touched: the current folder where the program may create files there;
//   otherwise (an installed package folder that belongs to root, a read-only
//   medium) the user's state folder, $XDG_STATE_HOME/korrindemo when that
//   variable holds an absolute path, else ~/.local/state/korrindemo, made
//   with mode 0700 where it is missing. The state folder and the folder it
//   is in must be the user's and writable by no one else; the state folder
//   must not be a symbolic link. A folder its group may write to is taken
//   only when that group is the user's own (see GroupHoldsTheUserAlone).
// - A file is written only as a regular file of one name. It is opened
//   without following a symbolic link and without waiting for a reader, so a
//   FIFO, a device, a folder, a link or a hard link (a file with another name
//   too) in its place is left alone and nothing is written.
// - A file that cannot be written, or whose write fails, is lost, not moved
//   elsewhere; standard error says so in one line, once per name and run.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

enum class LogFileMode {
    Append,  // the end of what is there, or a new file
    Replace, // emptied once it is known to be a regular file
};

// Opens a stream for writing on name in the run's folder (an absolute name is
// taken as it is). Null when the file cannot be written.
std::FILE* LogFileOpen(const char* name, LogFileMode mode);

// Closes a stream of LogFileOpen's; false when not all that was written to
// it reached the file (a full disk, an I/O error, a write cut short).
bool LogFileClose(std::FILE* f, const char* name);

// Deletes name in the run's folder when it is a regular file of the user's
// with no other name; a missing file is fine, and anything else of that name
// (a link, a FIFO, a folder, another user's file) is left alone.
void LogFileRemove(const char* name);

// The name as the user should look for it: the bare name in the current
// folder, the full path in the state folder.
std::string LogFileShownName(const char* name);

// Forgets the run's folder and the names already reported, so that the next
// call chooses again from the current folder and the environment as they are
// then.
void LogFileReset();

// Whether a group holds the user alone, so that a folder it may write to is
// as safe as one only the user may write to. Debian gives every user a group
// of their own, named after them, and a umask of 0002 that lets that group
// write to whatever the user makes. The group must be named after the user,
// and every user listed as its member (members), or whose primary group it
// is (primaryUsers), must be the user. A group that holds no one at all is
// not the user's either.
bool GroupHoldsTheUserAlone(const std::string& user, const std::string& groupName,
                            const std::vector<std::string>& members, const std::vector<std::string>& primaryUsers);
