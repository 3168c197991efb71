/*
 * Maps Windows-style paths onto the Linux file system. MapPath picks a root (a drive's directory,
 * "/", or the current directory) and splits the rest on either separator. It then resolves each
 * component against what exists, scanning the folder for a case-insensitive match when the exact
 * name is missing. Once a component matches nothing, the remaining components are appended as
 * written. DriveDirectory derives a drive's directory from an environment variable or the home
 * directory.
 */
#include "vb/paths.h"

#include "vb/error.h"

#include <dirent.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <optional>
#include <vector>

namespace vb {

namespace {

bool IsSeparator(char c)
{
    return c == '\\' || c == '/';
}

char LowerAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool IsDriveLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool StartsWithDrive(std::string_view path)
{
    return path.size() >= 2 && IsDriveLetter(path[0]) && path[1] == ':';
}

// Uses $HOME when it is set and non-empty, then the password entry's home, then "/", so a drive
// directory can still be formed without either.
std::string HomeDirectory()
{
    if (const char* home = std::getenv("HOME"); home && *home)
        return home;
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir && *pw->pw_dir)
        return pw->pw_dir;
    return "/";
}

// Keeps a lone "/" so the root stays the root; "/a//" becomes "/a".
std::string WithoutTrailingSlashes(std::string dir)
{
    while (dir.size() > 1 && dir.back() == '/')
        dir.pop_back();
    return dir;
}

// lstat does not follow the final link, so a dangling symbolic link still counts as existing and
// keeps its exact spelling.
bool Exists(const std::string& path)
{
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

// The first entry of a folder, in byte order, whose name equals the wanted
// one without regard to case.
std::optional<std::string> FindIgnoringCase(const std::string& folder, std::string_view wanted)
{
    // An empty folder is MapPath's "" root, the current directory. A folder that cannot be opened
    // gives no match, and the caller then keeps the spelling as written.
    DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
    if (!dir)
        return std::nullopt;
    std::optional<std::string> best;
    while (const dirent* entry = readdir(dir)) {
        std::string_view name(entry->d_name);
        // Keeping the smallest name in byte order makes the pick independent of readdir's order:
        // with "Demo1" and "demo1" both present, "Demo1" wins because 'D' sorts before 'd'.
        if (EqualsIgnoringCase(name, wanted) && (!best || name < *best))
            best = std::string(name);
    }
    closedir(dir);
    return best;
}

// Joining onto "/" adds no second slash, so the root "/" and "x" give "/x".
std::string Join(const std::string& folder, std::string_view name)
{
    if (folder.empty())
        return std::string(name);
    if (folder.back() == '/')
        return folder + std::string(name);
    return folder + "/" + std::string(name);
}

}  // namespace

bool EqualsIgnoringCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (LowerAscii(a[i]) != LowerAscii(b[i]))
            return false;
    return true;
}

bool HasDirectoryPart(std::string_view name)
{
    if (StartsWithDrive(name))
        return true;
    for (char c : name)
        if (IsSeparator(c))
            return true;
    return false;
}

std::string DriveDirectory(char driveLetter)
{
    // For 'c' this reads KORRIN_DRIVE_C; without it the result is $HOME/.korrin/drive_c.
    const char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(driveLetter)));
    const std::string variable = std::string("KORRIN_DRIVE_") + upper;
    if (const char* dir = std::getenv(variable.c_str()); dir && *dir)
        return WithoutTrailingSlashes(dir);
    return WithoutTrailingSlashes(HomeDirectory()) + "/.korrin/drive_" + LowerAscii(upper);
}

std::string MapPath(std::string_view path)
{
    if (path.empty() || path.find('\0') != std::string_view::npos)
        Raise(err::BadFileName);
    // A leading "\" followed by either separator is a network share, rejected like an empty path.
    if (path.size() >= 2 && path[0] == '\\' && IsSeparator(path[1]))
        Raise(err::BadFileName);

    // The root the components hang from: "" for the current directory.
    std::string resolved;
    std::string_view rest = path;
    // Dropping the two drive characters makes "C:x" and "C:\x" leave the same component, "x".
    if (StartsWithDrive(path)) {
        resolved = DriveDirectory(path[0]);
        rest.remove_prefix(2);
    } else if (path[0] == '\\') {
        resolved = DriveDirectory('C');
    } else if (path[0] == '/') {
        resolved = "/";
    }

    std::vector<std::string_view> components;
    size_t start = 0;
    for (size_t i = 0; i <= rest.size(); ++i) {
        if (i == rest.size() || IsSeparator(rest[i])) {
            if (i > start)
                components.push_back(rest.substr(start, i - start));
            start = i + 1;
        }
    }

    // Once a component matches neither exactly nor by case, nothing beneath it can exist, so no
    // further folders are read.
    bool resolving = true;
    for (std::string_view component : components) {
        std::string exact = Join(resolved, component);
        if (resolving && !Exists(exact)) {
            if (std::optional<std::string> match = FindIgnoringCase(resolved, component)) {
                resolved = Join(resolved, *match);
                continue;
            }
            resolving = false;
        }
        resolved = std::move(exact);
    }
    if (resolved.empty())
        return ".";
    return resolved;
}

}  // namespace vb
