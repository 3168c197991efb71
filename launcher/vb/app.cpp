/*
 * Finds the program's folder once and caches it, giving it as App.Path, as an optional value and
 * as the reason it was not found. It checks which named subfolders exist under a package folder,
 * resolving each through MapPath, and turns the missing ones into one line on standard error. It
 * also looks up environment variables, trying the exact name first and then an ASCII
 * case-insensitive match over environ. ReportMissingPackageFolders reads App.Title and App.Path,
 * so it only makes sense once App has been constructed.
 */
#include "vb/app.h"

#include "vb/error.h"
#include "vb/paths.h"
#include "vb/program_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

extern char** environ;

namespace vb {

// ProgramFolder falls back to kUnknownPackageFolder, so Path is never empty.
AppObject::AppObject() : Path(ProgramFolder()) {}

namespace {

// Found once, at the first call (App's construction, before main runs): a
// relative start name means the folder current at start.
const ProgramFolderSearch& Search()
{
    // A function-local static is initialised once, even with concurrent first calls, so later
    // calls see the same result whatever the current folder has become.
    static const ProgramFolderSearch search = FindProgramFolder();
    return search;
}

}  // namespace

std::string ProgramFolder()
{
    if (std::optional<std::string> folder = ExecutableFolder())
        return *folder;
    return std::string(kUnknownPackageFolder);
}

std::optional<std::string> ExecutableFolder()
{
    return Search().Folder;
}

std::string ProgramFolderProblem()
{
    return Search().Problem;
}

std::vector<std::string> MissingFolders(std::string_view packageFolder, std::span<const std::string_view> folders)
{
    std::vector<std::string> missing;
    for (std::string_view name : folders) {
        // As the windows name it: AppDir, which ends in a separator, and the name.
        std::string path = std::string(packageFolder) + "\\" + std::string(name);
        struct stat st;
        bool found = false;
        try {
            // When MapPath raises Error, found stays false, so the name counts as missing instead
            // of ending the whole check.
            path = MapPath(path);
            // A regular file or anything else that is not a directory fails S_ISDIR and counts as
            // missing.
            found = stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
        } catch (const Error&) {
        }
        if (!found)
            missing.emplace_back(name);
    }
    return missing;
}

std::string MissingFoldersLine(std::string_view program, std::string_view packageFolder,
                               const std::vector<std::string>& missing)
{
    if (missing.empty())
        return "";
    std::string line(program);
    line += ": the package folder ";
    line += packageFolder;
    line += " has no ";
    // Names are joined with commas except before the last one: {"A","B","C"} gives "A, B or C",
    // and {"A","B"} gives "A or B", followed by "folders".
    for (size_t i = 0; i < missing.size(); ++i) {
        if (i > 0)
            line += i + 1 == missing.size() ? " or " : ", ";
        line += missing[i];
    }
    line += " folder";
    if (missing.size() > 1)
        line += "s";
    line += "; was the program started outside its package?";
    return line;
}

void ReportMissingPackageFolders(std::span<const std::string_view> folders)
{
    // When the folder is unknown, every folder would be reported missing under
    // kUnknownPackageFolder, so the reason is printed alone instead.
    if (const std::string problem = ProgramFolderProblem(); !problem.empty()) {
        std::fprintf(stderr, "%s: %s; nothing of the package will be started\n", App.Title.c_str(), problem.c_str());
        return;
    }
    const std::string line = MissingFoldersLine(App.Title, App.Path, MissingFolders(App.Path, folders));
    if (!line.empty())
        std::fprintf(stderr, "%s\n", line.c_str());
}

std::string Environ(std::string_view name)
{
    if (name.empty())
        Raise(err::InvalidCall);
    const std::string wanted(name);
    // The exact name is tried first, so a variable set in both cases resolves to the exact one.
    if (const char* value = std::getenv(wanted.c_str()))
        return value;
    // The loop tolerates a null environ, skips entries without '=', and takes the first
    // case-insensitive match in environment order.
    for (char** entry = environ; entry && *entry; ++entry) {
        std::string_view pair(*entry);
        const size_t equals = pair.find('=');
        if (equals != std::string_view::npos && EqualsIgnoringCase(pair.substr(0, equals), name))
            return std::string(pair.substr(equals + 1));
    }
    // A variable that is unset and one set to the empty string both give "".
    return "";
}

}  // namespace vb
