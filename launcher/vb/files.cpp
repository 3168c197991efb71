#include "vb/files.h"

#include "vb/error.h"
#include "vb/paths.h"
#include "vb/toolkit.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <memory>

namespace vb {

namespace {

constexpr int64_t kMaxWholeFile = int64_t{1} << 30;

// Closes a descriptor when it goes out of scope.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor()
    {
        if (fd_ >= 0)
            close(fd_);
    }
    int get() const { return fd_; }
    int release()
    {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }

private:
    int fd_;
};

[[noreturn]] void RaiseForErrno(int error, int32_t whenMissing)
{
    switch (error) {
    case ENOENT:
    case ENOTDIR: Raise(whenMissing);
    case ENOSPC:
    case EDQUOT: Raise(err::DiskFull);
    case ENOMEM: Raise(err::OutOfMemory);
    case EIO: Raise(err::DeviceIO);
    case ENAMETOOLONG: Raise(err::BadFileName);
    default: Raise(err::PathFileAccess);
    }
}

std::string FolderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

bool WriteAll(int fd, const uint8_t* data, size_t size)
{
    while (size > 0) {
        const ssize_t n = write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

void ChDir(std::string_view path)
{
    BeforeService(Service::ChDir);
    const std::string mapped = MapPath(path);
    if (chdir(mapped.c_str()) != 0)
        RaiseForErrno(errno, err::PathNotFound);
}

std::string CurDir()
{
    char* cwd = getcwd(nullptr, 0);
    if (!cwd)
        RaiseForErrno(errno, err::PathNotFound);
    std::string result(cwd);
    std::free(cwd);
    return result;
}

int32_t GetAttr(std::string_view path)
{
    BeforeService(Service::GetAttr);
    const std::string mapped = MapPath(path);
    struct stat st;
    if (stat(mapped.c_str(), &st) != 0)
        RaiseForErrno(errno, err::FileNotFound);
    if (S_ISDIR(st.st_mode))
        return vbDirectory;
    int32_t attributes = vbArchive;
    if (access(mapped.c_str(), W_OK) != 0)
        attributes |= vbReadOnly;
    return attributes;
}

int64_t FileLen(std::string_view path)
{
    BeforeService(Service::FileLen);
    const std::string mapped = MapPath(path);
    struct stat st;
    if (stat(mapped.c_str(), &st) != 0)
        RaiseForErrno(errno, err::FileNotFound);
    if (S_ISDIR(st.st_mode))
        return 0;
    return static_cast<int64_t>(st.st_size);
}

void FileCopy(std::string_view source, std::string_view destination)
{
    BeforeService(Service::FileCopy);
    const std::string from = MapPath(source);
    const std::string to = MapPath(destination);

    FileDescriptor in(open(from.c_str(), O_RDONLY | O_CLOEXEC));
    if (in.get() < 0)
        RaiseForErrno(errno, err::FileNotFound);
    struct stat fromStat;
    if (fstat(in.get(), &fromStat) != 0 || !S_ISREG(fromStat.st_mode))
        Raise(err::PathFileAccess);

    struct stat toStat;
    if (stat(to.c_str(), &toStat) == 0) {
        if (!S_ISREG(toStat.st_mode) || access(to.c_str(), W_OK) != 0)
            Raise(err::PathFileAccess);
        if (toStat.st_dev == fromStat.st_dev && toStat.st_ino == fromStat.st_ino)
            Raise(err::PathFileAccess);
    }
    const std::string folder = FolderOf(to);
    struct stat folderStat;
    if (stat(folder.c_str(), &folderStat) != 0 || !S_ISDIR(folderStat.st_mode))
        Raise(err::PathNotFound);

    std::string temporary = to + ".copy-XXXXXX";
    FileDescriptor out(mkstemp(temporary.data()));
    if (out.get() < 0)
        RaiseForErrno(errno, err::PathNotFound);
    auto discard = [&](int32_t number) {
        close(out.release());
        unlink(temporary.c_str());
        Raise(number);
    };

    std::unique_ptr<uint8_t[]> buffer(new uint8_t[1 << 16]);
    for (;;) {
        const ssize_t n = read(in.get(), buffer.get(), 1 << 16);
        if (n == 0)
            break;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            discard(err::DeviceIO);
        }
        if (!WriteAll(out.get(), buffer.get(), static_cast<size_t>(n)))
            discard(errno == ENOSPC || errno == EDQUOT ? err::DiskFull : err::DeviceIO);
    }
    fchmod(out.get(), fromStat.st_mode & 0777);
    if (close(out.release()) != 0) {
        unlink(temporary.c_str());
        Raise(err::DeviceIO);
    }
    if (rename(temporary.c_str(), to.c_str()) != 0) {
        const int error = errno;
        unlink(temporary.c_str());
        RaiseForErrno(error, err::PathNotFound);
    }
}

std::vector<uint8_t> ReadWholeFile(std::string_view path)
{
    BeforeService(Service::ReadFile);
    return detail::ReadFileContent(path);
}

std::vector<uint8_t> detail::ReadFileContent(std::string_view path)
{
    const std::string mapped = MapPath(path);
    FileDescriptor fd(open(mapped.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0)
        RaiseForErrno(errno, err::FileNotFound);
    struct stat st;
    if (fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode))
        Raise(err::PathFileAccess);
    if (st.st_size > kMaxWholeFile)
        Raise(err::OutOfMemory);

    std::vector<uint8_t> content(static_cast<size_t>(st.st_size));
    size_t filled = 0;
    for (;;) {
        if (filled == content.size()) {
            // The file may have grown since fstat; read on to its end.
            if (content.size() >= static_cast<size_t>(kMaxWholeFile))
                Raise(err::OutOfMemory);
            content.resize(content.size() + 4096);
        }
        const ssize_t n = read(fd.get(), content.data() + filled, content.size() - filled);
        if (n == 0)
            break;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            Raise(err::PathFileAccess);
        }
        filled += static_cast<size_t>(n);
    }
    content.resize(filled);
    return content;
}

}  // namespace vb
