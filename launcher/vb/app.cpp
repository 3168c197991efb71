#include "vb/app.h"

#include "vb/error.h"
#include "vb/paths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

extern char** environ;

namespace vb {

AppObject::AppObject() : Path(ProgramFolder()) {}

std::string ProgramFolder()
{
    if (std::optional<std::string> folder = ExecutableFolder())
        return *folder;
    char* cwd = getcwd(nullptr, 0);
    std::string here = cwd ? cwd : "/";
    std::free(cwd);
    return here;
}

std::optional<std::string> ExecutableFolder()
{
    std::string buffer(4096, '\0');
    const ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    if (n <= 0)
        return std::nullopt;
    buffer.resize(static_cast<size_t>(n));
    const size_t slash = buffer.rfind('/');
    if (slash == std::string::npos || slash == 0)
        return "/";
    return buffer.substr(0, slash);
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
            path = MapPath(path);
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
    const std::string line = MissingFoldersLine(App.Title, App.Path, MissingFolders(App.Path, folders));
    if (!line.empty())
        std::fprintf(stderr, "%s\n", line.c_str());
}

std::string Environ(std::string_view name)
{
    if (name.empty())
        Raise(err::InvalidCall);
    const std::string wanted(name);
    if (const char* value = std::getenv(wanted.c_str()))
        return value;
    for (char** entry = environ; entry && *entry; ++entry) {
        std::string_view pair(*entry);
        const size_t equals = pair.find('=');
        if (equals != std::string_view::npos && EqualsIgnoringCase(pair.substr(0, equals), name))
            return std::string(pair.substr(equals + 1));
    }
    return "";
}

}  // namespace vb
