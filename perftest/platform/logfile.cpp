#include "platform/logfile.h"

#include <fcntl.h>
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
    std::string path;     // the state folder; empty when none is known
    int fd = -1;          // the state folder, once opened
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

std::string StateFolderPath()
{
    // A relative XDG_STATE_HOME is no state folder: desktops ignore it too.
    const char* xdg = std::getenv("XDG_STATE_HOME");
    if (xdg != nullptr && xdg[0] == '/')
        return WithoutTrailingSlashes(xdg) + "/" + kStateFolderName;
    const std::string home = HomeFolder();
    if (home.empty())
        return "";
    return WithoutTrailingSlashes(home) + "/.local/state/" + kStateFolderName;
}

RunFolder& ChosenFolder()
{
    if (!folder.chosen) {
        folder.chosen = true;
        folder.current = !CurrentFolderRefusesFiles();
        if (!folder.current) {
            folder.path = StateFolderPath();
            if (folder.path.empty())
                folder.problem = "the current folder is not writable and HOME is not set";
        }
    }
    return folder;
}

bool IsFolder(const std::string& path)
{
    struct stat st{};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsLink(const std::string& path)
{
    struct stat st{};
    return lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

// mkdir -p: each missing folder on the way is made with the state folder's
// mode. Folders that are there already are taken as they are.
bool MakeFolders(const std::string& path, std::string& problem)
{
    for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        const std::string part = path.substr(0, slash);
        if (mkdir(part.c_str(), kStateFolderMode) != 0 && errno != EEXIST && !IsFolder(part)) {
            problem = std::strerror(errno);
            return false;
        }
        if (slash == std::string::npos)
            return true;
    }
}

// The state folder's descriptor, the folder made first when create is set;
// -1 when it is missing or unusable. A symbolic link planted in its place is
// not followed.
int StateFolderFd(RunFolder& f, bool create)
{
    if (f.fd >= 0 || f.path.empty() || !f.problem.empty())
        return f.fd;
    if (create && !MakeFolders(f.path, f.problem))
        return -1;
    f.fd = open(f.path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (f.fd < 0 && create)
        f.problem = IsLink(f.path) ? "it is a symbolic link" : std::strerror(errno);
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
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        why = kNotAFile;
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

void LogFileRemove(const char* name)
{
    // A state folder that is not there holds nothing to delete.
    const int dirFd = FolderFd(name, false);
    if (dirFd != -1)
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
