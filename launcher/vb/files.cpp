#include "vb/files.h"

#include "vb/error.h"
#include "vb/file_descriptor.h"
#include "vb/paths.h"
#include "vb/toolkit.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <random>

namespace vb {

namespace {

constexpr int64_t kMaxWholeFile = int64_t{1} << 30;
// How often a whole-file read starts again when the file grew meanwhile.
constexpr int kReadAttempts = 3;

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

int32_t WriteErrorNumber(int error)
{
    return error == ENOSPC || error == EDQUOT ? err::DiskFull : err::DeviceIO;
}

// Creates a new file of a name of its own beside `path`, with the given
// permission bits: the kernel takes the user's umask off them, as for any
// file a program creates. Fills `name`; raises as the folder's open would.
FileDescriptor CreateBeside(const std::string& path, mode_t mode, std::string& name)
{
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::random_device entropy;
    std::minstd_rand pick(entropy());
    std::uniform_int_distribution<size_t> letter(0, sizeof kLetters - 2);
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = path + ".copy-";
        for (int i = 0; i < 6; ++i)
            name += kLetters[letter(pick)];
        FileDescriptor fd(open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, mode));
        if (fd.valid())
            return fd;
        if (errno != EEXIST)
            RaiseForErrno(errno, err::PathNotFound);
    }
    Raise(err::PathFileAccess);
}

// Writes a folder's entries to disk, so that a rename in it outlives a
// crash. A file system that cannot sync folders (EINVAL) keeps its entries
// as it always does.
bool SyncFolder(const std::string& folder)
{
    FileDescriptor fd(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd.valid())
        return false;
    return fsync(fd.get()) == 0 || errno == EINVAL;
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

    struct stat fromStat;
    FileDescriptor in = OpenRegularFileForReading(from, fromStat);
    if (!in.valid())
        RaiseForErrno(errno, err::FileNotFound);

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

    // The copy is written beside the destination and renamed over it only
    // once it is whole and on the disk, so that neither a failure nor a
    // crash leaves an empty or partial file under the destination's name.
    std::string temporary;
    FileDescriptor out = CreateBeside(to, fromStat.st_mode & 0777, temporary);
    auto discard = [&](int32_t number) {
        out.close();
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
            discard(WriteErrorNumber(errno));
    }
    if (fsync(out.get()) != 0)
        discard(WriteErrorNumber(errno));
    if (!out.close()) {
        const int error = errno;
        unlink(temporary.c_str());
        Raise(WriteErrorNumber(error));
    }
    if (rename(temporary.c_str(), to.c_str()) != 0) {
        const int error = errno;
        unlink(temporary.c_str());
        RaiseForErrno(error, err::PathNotFound);
    }
    if (!SyncFolder(folder))
        Raise(err::DeviceIO);
}

std::vector<uint8_t> ReadWholeFile(std::string_view path)
{
    BeforeService(Service::ReadFile);
    return detail::ReadFileContent(path);
}

std::vector<uint8_t> detail::ReadFileContent(std::string_view path)
{
    const std::string mapped = MapPath(path);
    struct stat st;
    FileDescriptor fd = OpenRegularFileForReading(mapped, st);
    if (!fd.valid())
        RaiseForErrno(errno, err::FileNotFound);

    // The buffer is exactly as large as the file, so a read never needs more
    // memory than the file's size. A file that grows while it is read (found
    // by a one-byte read past its end) is read again from its start, at its
    // new size; one that keeps growing is refused.
    for (int attempt = 0; attempt < kReadAttempts; ++attempt) {
        if (attempt > 0 && fstat(fd.get(), &st) != 0)
            RaiseForErrno(errno, err::FileNotFound);
        if (st.st_size > kMaxWholeFile)
            Raise(err::OutOfMemory);
        std::vector<uint8_t> content(static_cast<size_t>(st.st_size));
        size_t filled = 0;
        while (filled < content.size()) {
            const ssize_t n = pread(fd.get(), content.data() + filled, content.size() - filled, static_cast<off_t>(filled));
            if (n == 0)
                break;  // it shrank: what is there is the file
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                Raise(err::PathFileAccess);
            }
            filled += static_cast<size_t>(n);
        }
        uint8_t probe;
        ssize_t more;
        do {
            more = pread(fd.get(), &probe, 1, static_cast<off_t>(filled));
        } while (more < 0 && errno == EINTR);
        if (more < 0)
            Raise(err::PathFileAccess);
        if (more == 0) {
            content.resize(filled);
            return content;
        }
    }
    Raise(err::PathFileAccess);
}

}  // namespace vb
