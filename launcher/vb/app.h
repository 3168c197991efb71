// The program's own facts (App) and its environment (Environ).
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vb {

struct AppObject {
    AppObject();

    // The folder the program was started from, as a Linux path, without a
    // trailing "/" except at the root "/". AppDir is this with "\" appended;
    // the file services treat "\" and "/" alike (see paths.h).
    std::string Path;
    // The application title: message box titles and the first-run folder.
    std::string Title = "korrindemo";
    int Major = 3;
    int Minor = 1;
    int Revision = 4;
    std::string FileVersion = "3.01.0004";
    std::string ProductVersion = "3.01.0004";
    std::string CompanyName = "Korrin Technology, Inc.";
    std::string LegalCopyright = "Copyright (C) Korrin Technology, Inc. All rights reserved.";
};

inline AppObject App;

// App.Path when the program cannot find its own file (program_folder.h): a
// path beneath a device, where nothing is or can be made, so that every file
// and program of the package is simply missing. Never the current folder.
inline constexpr std::string_view kUnknownPackageFolder = "/dev/null/korrindemo package folder unknown";

// The folder holding the running program, in App.Path's form, found once
// (program_folder.h); kUnknownPackageFolder when it cannot be found.
std::string ProgramFolder();
// The same, but nothing when it cannot be found.
std::optional<std::string> ExecutableFolder();
// Why it cannot be found, "" when it was.
std::string ProgramFolderProblem();

// The folders of a package folder that are not there as folders, in the
// order asked for. Each name is resolved as the file services resolve it
// (paths.h): "Demo1" finds a folder "demo1". A file of that name counts as
// missing, as it does for the windows.
std::vector<std::string> MissingFolders(std::string_view packageFolder, std::span<const std::string_view> folders);

// One line for the user when some are missing ("" when none is), saying
// which and where they were looked for, without its newline.
std::string MissingFoldersLine(std::string_view program, std::string_view packageFolder,
                               const std::vector<std::string>& missing);

// Looks for the folders in App.Path and prints that line, when there is one,
// on standard error; when the program could not find its own folder, prints
// that instead, and that nothing of the package will be started. A program copied out of its package still opens its
// windows, but every one that reads the package's data would quietly do
// nothing; this says why, once, at start.
void ReportMissingPackageFolders(std::span<const std::string_view> folders);

// The value of an environment variable, "" when it is not set. The exact name
// is tried first, then a name that differs only in ASCII case, since the
// launcher's names ("windir") come from a system where case did not matter.
// An empty name raises 5.
std::string Environ(std::string_view name);

}  // namespace vb
