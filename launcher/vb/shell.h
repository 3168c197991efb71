// Starting programs: Shell.
//
// A command line is a program name, optionally followed by arguments. It is
// never handed to a shell:
// - A program name in double quotes ends at the closing quote. An unquoted
//   one is the command line's first word: it ends at the first blank, and
//   everything after that blank is arguments, whatever characters they hold
//   ("regedit /s rvdemo.reg" runs "regedit", never a path "regedit /s").
// - The arguments are split the way the started program's C runtime split
//   them: blanks separate, double quotes group, a backslash is literal
//   unless it precedes a quote. Characters such as ";" or "$(...)" are plain
//   text. Arguments are passed as written, without path mapping.
// - Only programs of the package run. A bare name is looked up in the
//   current directory only, and only when that directory lies inside the
//   package folder (App.Path): never on PATH, never in the system's folders.
//   A name with a folder part is mapped as any path (paths.h) and must name
//   a file whose folder lies inside the package folder. In either case the
//   file the name leads to, after every symbolic link, must lie inside the
//   package folder as well, and that real file is the one started: a link
//   in the package to a program outside it starts nothing. The name is tried
//   as written, then with ".exe" added (or, when it ends in ".exe", without
//   it); each name is resolved without regard to case when the exact one is
//   missing.
// - The file that is checked is the file that is started. The program is
//   opened inside the package folder from the folder's descriptor, with no
//   link followed blindly on the way (package_file.h), held open, and
//   started from that descriptor (fexecve); its path is never resolved
//   again, so a file or folder swapped for a link in the meantime changes
//   nothing. A script's interpreter therefore reads it as /dev/fd/N (its $0),
//   and every program keeps that one descriptor of its own file open.
// - The program inherits the current directory and the environment. The
//   window state (1 normal, 2 minimised, 3 maximised, all with focus) cannot
//   be imposed on a Linux program: it is passed to it in the environment
//   variable KORRIN_WINDOW_STATE ("1", "2" or "3").
// - Shell returns once the process exists and never waits for it; finished
//   programs are reaped in the background, so none is left a zombie.
#pragma once

#include "vb/file_descriptor.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vb {

// Shell window states.
inline constexpr int vbHide = 0;
inline constexpr int vbNormalFocus = 1;
inline constexpr int vbMinimizedFocus = 2;
inline constexpr int vbMaximizedFocus = 3;
inline constexpr int vbNormalNoFocus = 4;
inline constexpr int vbMinimizedNoFocus = 6;

// A program start as Shell prepared it.
struct ProgramStart {
    std::string CommandLine;       // as the caller wrote it
    int WindowState = vbMinimizedFocus;
    std::string CurrentDirectory;  // at the time of the start
    std::string Program;           // the program file found, its real path (links followed)
    std::vector<std::string> Arguments;
    // The program file itself, held open since it was found: what is started.
    std::shared_ptr<const FileDescriptor> ProgramFile;
};

// The arguments of a command line's tail, split as described above.
std::vector<std::string> SplitArguments(std::string_view text);

// A program file found in the package, held open.
struct FoundProgram {
    std::string Path;  // its real path (links followed)
    std::shared_ptr<const FileDescriptor> File;
};

// The program a name stands for. Raises 53 when none is found in the package
// (a name that leads out of it counts as missing), 5 when the only matches
// cannot be executed.
FoundProgram OpenProgram(std::string_view name);

// The real path of the program a name stands for; raises as OpenProgram.
std::string FindProgram(std::string_view name);

// Splits a command line and finds its program; raises as FindProgram, or 5
// for an empty command line or a window state other than 0 to 4 or 6.
ProgramStart PrepareProgramStart(std::string_view commandLine, int windowState);

// Told that a started program has ended, with its process id (never its exit
// status). It runs on the thread that reaped the program, not on the caller's:
// it must be safe to call from any thread, return promptly and not throw.
using ProgramEndedCallback = std::function<void(int64_t processId)>;

// Starts a prepared program from its open file, in a session of its own
// with default signal handling and only the standard streams (and its own
// file) open; returns its process id. Raises 53, 5 or 7 when the system
// refuses, 53 for a start that holds no open program file. When the program has ended and
// been reaped, `ended` (if given) is called on the reaping thread; nobody
// waits for it. Without a thread to spare for the reaping, the program is
// reaped when the launcher ends and `ended` is never called.
int64_t SpawnProgram(const ProgramStart& start, ProgramEndedCallback ended = {});

// Starts a program and returns its task id. The toolkit decides how it is
// started (the headless toolkit only records it).
int64_t Shell(std::string_view commandLine, int windowState = vbMinimizedFocus);

}  // namespace vb
