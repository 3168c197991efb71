#include "platform/logfile.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <set>

namespace {

constexpr char kProgramName[] = "KEST_W95";
constexpr char kStateFolderName[] = "korrindemo";
// The state folder holds nobody else's business.
constexpr mode_t kStateFolderMode = 0700;
// Less the user's umask, as any file the user makes.
constexpr mode_t kNewFileMode = 0666;

// The folder of this run's files, chosen once.
struct RunFolder {
    bool chosen = false;
    bool current = true;  // the current folder; else the state folder
    std::string base;     // the folder the state folder is in
    std::string path;     // the state folder; empty when none is known
    int fd = -1;          // the state folder, once opened and found safe
    std::string problem;  // why the state folder cannot be used
};

RunFolder folder;
// Names whose loss standard error has already been told of.
std::set<std::string> reported;

// A folder where files cannot be made for want of rights or because the
// medium is read-only; any other trouble shows itself when a file is opened.
bool CurrentFolderRefusesFiles()
{
    return faccessat(AT_FDCWD, ".", W_OK | X_OK, 0) != 0 &&
           (errno == EACCES || errno == EROFS || errno == EPERM);
}

std::string WithoutTrailingSlashes(std::string path)
{
    while (!path.empty() && path.back() == '/')
        path.pop_back();
    return path;
}

std::string HomeFolder()
{
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/')
        return home;
    const passwd* user = getpwuid(getuid());
    if (user != nullptr && user->pw_dir != nullptr && user->pw_dir[0] == '/')
        return user->pw_dir;
    return "";
}

// The folder the state folder is in; empty when none is known.
std::string StateBasePath()
{
    // A relative XDG_STATE_HOME is no state folder: desktops ignore it too.
    const char* xdg = std::getenv("XDG_STATE_HOME");
    if (xdg != nullptr && xdg[0] == '/')
        return WithoutTrailingSlashes(xdg);
    const std::string home = HomeFolder();
    if (home.empty())
        return "";
    return WithoutTrailingSlashes(home) + "/.local/state";
}

RunFolder& ChosenFolder()
{
    if (!folder.chosen) {
        folder.chosen = true;
        folder.current = !CurrentFolderRefusesFiles();
        if (!folder.current) {
            folder.base = StateBasePath();
            if (folder.base.empty())
                folder.problem = "the current folder is not writable and HOME is not set";
            else
                folder.path = folder.base + "/" + kStateFolderName;
        }
    }
    return folder;
}

bool IsFolder(const std::string& path)
{
    struct stat st{};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsLinkAt(int dirFd, const char* name)
{
    struct stat st{};
    return fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode);
}

// mkdir -p: each missing folder on the way is made with the state folder's
// mode. Folders that are there already are taken as they are. The problem
// named is mkdir's own, whatever the check after it found.
bool MakeFolders(const std::string& path, std::string& problem)
{
    for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        const std::string part = path.substr(0, slash);
        if (mkdir(part.c_str(), kStateFolderMode) != 0 && errno != EEXIST) {
            const int error = errno;
            if (!IsFolder(part)) {
                problem = std::strerror(error);
                return false;
            }
        }
        if (slash == std::string::npos)
            return true;
    }
}

// Whether the group of that id holds the running user alone, as the user and
// group databases say now. The primary groups of all users are read, as a
// user's own group lists no members.
bool PrivateGroupOfUser(gid_t gid)
{
    const passwd* self = getpwuid(geteuid());
    const group* g = self == nullptr ? nullptr : getgrgid(gid);
    if (g == nullptr || g->gr_name == nullptr)
        return false;
    const std::string user = self->pw_name;
    const std::string groupName = g->gr_name;
    std::vector<std::string> members;
    for (char** member = g->gr_mem; member != nullptr && *member != nullptr; ++member)
        members.emplace_back(*member);
    // The user's own entry is found even where the database cannot be listed.
    std::vector<std::string> primaryUsers;
    if (self->pw_gid == gid)
        primaryUsers.push_back(user);
    setpwent();
    while (const passwd* entry = getpwent()) {
        if (entry->pw_gid == gid)
            primaryUsers.emplace_back(entry->pw_name);
    }
    endpwent();
    return GroupHoldsTheUserAlone(user, groupName, members, primaryUsers);
}

// Why an open folder is no place for the program's files, or "" when it is
// one: it must be the user's, and no one else may write to it, or whoever
// may could put a link or a file of their own in the files' place. Its group
// may write to it when that group is the user's alone.
std::string Unsafe(int folderFd, const std::string& path)
{
    struct stat st{};
    if (fstat(folderFd, &st) != 0)
        return std::strerror(errno);
    if (st.st_uid != geteuid())
        return "the folder " + path + " belongs to another user";
    if ((st.st_mode & S_IWOTH) != 0)
        return "others may write to the folder " + path;
    if ((st.st_mode & S_IWGRP) != 0 && !PrivateGroupOfUser(st.st_gid))
        return "others may write to the folder " + path + ": its group is not the user's own";
    return "";
}

// Opens the state folder in the open folder it is in, made first when
// create is set, not following a symbolic link planted in its place; -1 with
// the problem named otherwise. Nothing is made in a folder found unsafe.
int OpenStateFolder(int baseFd, const RunFolder& f, bool create, std::string& problem)
{
    problem = Unsafe(baseFd, f.base);
    if (!problem.empty())
        return -1;
    if (create && mkdirat(baseFd, kStateFolderName, kStateFolderMode) != 0 && errno != EEXIST) {
        problem = std::strerror(errno);
        return -1;
    }
    const int fd = openat(baseFd, kStateFolderName, O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        problem = IsLinkAt(baseFd, kStateFolderName) ? "it is a symbolic link" : std::strerror(error);
        return -1;
    }
    problem = Unsafe(fd, f.path);
    if (!problem.empty()) {
        close(fd);
        return -1;
    }
    return fd;
}

// The state folder's descriptor, the folder made first when create is set;
// -1 when it is missing or unusable, with the problem kept when create is
// set (a folder not made yet is no problem for a removal).
int StateFolderFd(RunFolder& f, bool create)
{
    if (f.fd >= 0 || f.path.empty() || !f.problem.empty())
        return f.fd;
    std::string problem;
    if (create && !MakeFolders(f.base, problem)) {
        f.problem = problem;
        return -1;
    }
    const int baseFd = open(f.base.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (baseFd < 0) {
        problem = std::strerror(errno);
    } else {
        f.fd = OpenStateFolder(baseFd, f, create, problem);
        close(baseFd);
    }
    if (f.fd < 0 && create)
        f.problem = problem;
    return f.fd;
}

// The folder descriptor to open names against; -1 when there is none.
int FolderFd(const char* name, bool create)
{
    RunFolder& f = ChosenFolder();
    if (name[0] == '/' || f.current)
        return AT_FDCWD;
    return StateFolderFd(f, create);
}

void ReportLoss(const char* name, const std::string& why)
{
    const std::string shown = LogFileShownName(name);
    if (!reported.insert(shown).second)
        return;
    std::fprintf(stderr, "%s: %s is not written: %s\n", kProgramName, shown.c_str(), why.c_str());
}

// Open failures that mean something other than a file stands there: a
// symbolic link (refused by O_NOFOLLOW), a FIFO without a reader or a socket
// (ENXIO), a folder.
bool NotAFile(int error)
{
    return error == ELOOP || error == ENXIO || error == EISDIR;
}

constexpr char kNotAFile[] = "it is not a regular file";
// Another name of the same file, perhaps one the user keeps elsewhere:
// written or emptied here, that file would be.
constexpr char kHardLink[] = "it is a hard link";

// The descriptor of a regular file ready for blocking writes, or -1 with the
// reason given.
int OpenRegular(int dirFd, const char* name, LogFileMode mode, std::string& why)
{
    int flags = O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
    if (mode == LogFileMode::Append)
        flags |= O_APPEND;
    const int fd = openat(dirFd, name, flags, kNewFileMode);
    if (fd < 0) {
        why = NotAFile(errno) ? kNotAFile : std::strerror(errno);
        return -1;
    }
    struct stat st{};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink > 1) {
        why = S_ISREG(st.st_mode) ? kHardLink : kNotAFile;
        close(fd);
        return -1;
    }
    // Emptied only now, so that a FIFO or device is never truncated.
    if (mode == LogFileMode::Replace && ftruncate(fd, 0) != 0) {
        why = std::strerror(errno);
        close(fd);
        return -1;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

} // namespace

bool GroupHoldsTheUserAlone(const std::string& user, const std::string& groupName,
                            const std::vector<std::string>& members, const std::vector<std::string>& primaryUsers)
{
    if (user.empty() || groupName != user || (members.empty() && primaryUsers.empty()))
        return false;
    for (const std::vector<std::string>* names : {&members, &primaryUsers}) {
        for (const std::string& name : *names) {
            if (name != user)
                return false;
        }
    }
    return true;
}

std::FILE* LogFileOpen(const char* name, LogFileMode mode)
{
    const int dirFd = FolderFd(name, true);
    if (dirFd == -1) {
        ReportLoss(name, folder.problem);
        return nullptr;
    }
    std::string why;
    const int fd = OpenRegular(dirFd, name, mode, why);
    if (fd < 0) {
        ReportLoss(name, why);
        return nullptr;
    }
    std::FILE* f = fdopen(fd, mode == LogFileMode::Append ? "a" : "w");
    if (f == nullptr) {
        ReportLoss(name, std::strerror(errno));
        close(fd);
    }
    return f;
}

bool LogFileClose(std::FILE* f, const char* name)
{
    // A write that failed left the stream's error flag and errno behind; the
    // last of it, still in the buffer, fails at the close.
    const bool failed = std::ferror(f) != 0;
    const int error = errno;
    if (std::fclose(f) != 0) {
        ReportLoss(name, std::strerror(errno));
        return false;
    }
    if (failed)
        ReportLoss(name, std::strerror(error));
    return !failed;
}

void LogFileRemove(const char* name)
{
    // A state folder that is not there holds nothing to delete.
    const int dirFd = FolderFd(name, false);
    if (dirFd == -1)
        return;
    // Only the user's own file: anything else of that name is left alone.
    struct stat st{};
    if (fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) && st.st_nlink == 1 &&
        st.st_uid == geteuid())
        unlinkat(dirFd, name, 0);
}

std::string LogFileShownName(const char* name)
{
    const RunFolder& f = ChosenFolder();
    if (name[0] == '/' || f.current || f.path.empty())
        return name;
    return f.path + "/" + name;
}

void LogFileReset()
{
    if (folder.fd >= 0)
        close(folder.fd);
    folder = RunFolder{};
    reported.clear();
}
