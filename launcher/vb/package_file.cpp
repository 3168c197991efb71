#include "vb/package_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <deque>
#include <vector>

namespace vb {

namespace {

// As many links as the kernel follows in one path.
constexpr int kMaxLinks = 40;

struct Identity {
    dev_t device = 0;
    ino_t inode = 0;
    bool operator==(const Identity&) const = default;
};

bool IdentityOf(int fd, Identity& id)
{
    struct stat st;
    if (fstat(fd, &st) != 0)
        return false;
    id = {st.st_dev, st.st_ino};
    return true;
}

// One component still to be walked; `last` marks the given path's own last
// one, as opposed to the components of a link's target.
struct Step {
    std::string name;
    bool last = false;
};

std::deque<Step> Components(const std::string& path)
{
    std::deque<Step> steps;
    size_t start = 0;
    for (size_t i = 0; i <= path.size(); ++i) {
        if (i == path.size() || path[i] == '/') {
            if (i > start)
                steps.push_back({path.substr(start, i - start)});
            start = i + 1;
        }
    }
    return steps;
}

// The target of a symbolic link opened itself (O_PATH | O_NOFOLLOW), read
// from that descriptor. Empty when it cannot be read.
std::string LinkTarget(int link)
{
    std::string target(256, '\0');
    for (;;) {
        const ssize_t n = readlinkat(link, "", target.data(), target.size());
        if (n < 0)
            return {};
        if (static_cast<size_t>(n) < target.size()) {
            target.resize(static_cast<size_t>(n));
            return target;
        }
        target.resize(target.size() * 2);
    }
}

// The folders the walk went through, from the root down to where it stands,
// each held open, and where in that line the package folder is.
class Walk {
public:
    explicit Walk(Identity package) : package_(package) {}

    // From the root, for an absolute path.
    bool StartAtRoot()
    {
        FileDescriptor root(open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
        return root.valid() && Enter(std::move(root));
    }

    // From the current directory, with every folder above it up to the root
    // (the current directory itself, not a path naming it, so a folder
    // renamed or swapped since it was entered still counts where it is now).
    bool StartAtCurrentFolder()
    {
        std::vector<FileDescriptor> upwards;
        FileDescriptor folder(open(".", O_PATH | O_DIRECTORY | O_CLOEXEC));
        for (;;) {
            Identity id;
            if (!folder.valid() || !IdentityOf(folder.get(), id))
                return false;
            FileDescriptor parent(openat(folder.get(), "..", O_PATH | O_DIRECTORY | O_CLOEXEC));
            Identity parentId;
            if (!parent.valid() || !IdentityOf(parent.get(), parentId))
                return false;
            upwards.push_back(std::move(folder));
            if (parentId == id)
                break;  // the root is its own parent
            folder = std::move(parent);
        }
        for (auto it = upwards.rbegin(); it != upwards.rend(); ++it)
            if (!Enter(std::move(*it)))
                return false;
        return true;
    }

    bool Enter(FileDescriptor folder)
    {
        Identity id;
        if (!IdentityOf(folder.get(), id))
            return false;
        if (id == package_ && packageAt_ == kNone)
            packageAt_ = folders_.size();
        folders_.push_back(std::move(folder));
        return true;
    }

    // "..": back to the folder the walk came from; the root stays.
    void Up()
    {
        if (folders_.size() > 1)
            folders_.pop_back();
        if (packageAt_ != kNone && packageAt_ >= folders_.size())
            packageAt_ = kNone;
    }

    void BackToRoot()
    {
        while (folders_.size() > 1)
            Up();
    }

    int Here() const { return folders_.back().get(); }
    bool Inside() const { return packageAt_ != kNone; }

private:
    static constexpr size_t kNone = static_cast<size_t>(-1);
    Identity package_;
    std::vector<FileDescriptor> folders_;
    size_t packageAt_ = kNone;
};

std::optional<PackageFile> Fail(int error)
{
    errno = error;
    return std::nullopt;
}

// The path of an open file as the kernel knows it now; the path asked for
// when /proc is not there to say.
std::string ShownPath(int fd, const std::string& asked)
{
    std::string path(4096, '\0');
    const ssize_t n = readlink(DescriptorPath(fd).c_str(), path.data(), path.size());
    if (n <= 0 || static_cast<size_t>(n) >= path.size())
        return asked;
    path.resize(static_cast<size_t>(n));
    return path;
}

// The walk itself; `reading` asks for the found file open for reading.
std::optional<PackageFile> Open(const std::string& packageFolder, const std::string& path, bool reading)
{
    if (path.empty())
        return Fail(ENOENT);
    FileDescriptor package(open(packageFolder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    Identity packageId;
    if (!package.valid() || !IdentityOf(package.get(), packageId))
        return Fail(ENOENT);
    Walk walk(packageId);
    if (!(path.front() == '/' ? walk.StartAtRoot() : walk.StartAtCurrentFolder()))
        return Fail(ENOENT);

    std::deque<Step> steps = Components(path);
    if (!steps.empty())
        steps.back().last = true;
    int links = 0;
    while (!steps.empty()) {
        const Step step = std::move(steps.front());
        steps.pop_front();
        // The folder the path's own last component is looked up in.
        if (step.last && !walk.Inside())
            return Fail(ENOENT);
        if (step.name == ".")
            continue;
        if (step.name == "..") {
            walk.Up();
            continue;
        }
        FileDescriptor next(openat(walk.Here(), step.name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
        struct stat st;
        if (!next.valid() || fstat(next.get(), &st) != 0)
            return Fail(ENOENT);
        if (S_ISLNK(st.st_mode)) {
            const std::string target = LinkTarget(next.get());
            if (++links > kMaxLinks || target.empty())
                return Fail(ENOENT);
            if (target.front() == '/')
                walk.BackToRoot();
            std::deque<Step> targetSteps = Components(target);
            steps.insert(steps.begin(), targetSteps.begin(), targetSteps.end());
        } else if (S_ISDIR(st.st_mode)) {
            if (!walk.Enter(std::move(next)))
                return Fail(ENOENT);
        } else if (!steps.empty()) {
            return Fail(ENOENT);  // a file where a folder should be
        } else if (!walk.Inside()) {
            return Fail(ENOENT);  // the file lies outside the package
        } else if (!reading) {
            std::string shown = ShownPath(next.get(), path);
            return PackageFile{std::move(next), std::move(shown)};
        } else {
            // Opened again from the same folder, never following a link and
            // never waiting, and taken only when it is the file just checked.
            if (!S_ISREG(st.st_mode))
                return Fail(EINVAL);
            FileDescriptor file(openat(walk.Here(), step.name.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC));
            struct stat opened;
            if (!file.valid() || fstat(file.get(), &opened) != 0)
                return Fail(ENOENT);
            if (!S_ISREG(opened.st_mode) || opened.st_dev != st.st_dev || opened.st_ino != st.st_ino)
                return Fail(EINVAL);
            const int flags = fcntl(file.get(), F_GETFL);
            if (flags < 0 || fcntl(file.get(), F_SETFL, flags & ~O_NONBLOCK) != 0)
                return Fail(EINVAL);
            std::string shown = ShownPath(file.get(), path);
            return PackageFile{std::move(file), std::move(shown)};
        }
    }
    return Fail(EISDIR);
}

}  // namespace

std::optional<PackageFile> OpenInPackage(const std::string& packageFolder, const std::string& path)
{
    return Open(packageFolder, path, false);
}

std::optional<PackageFile> OpenInPackageForReading(const std::string& packageFolder, const std::string& path)
{
    return Open(packageFolder, path, true);
}

}  // namespace vb
