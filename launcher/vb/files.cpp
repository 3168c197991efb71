#include "vb/files.h"

#include "vb/app.h"
#include "vb/error.h"
#include "vb/file_descriptor.h"
#include "vb/package_file.h"
#include "vb/paths.h"
#include "vb/toolkit.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <limits>
#include <memory>
#include <random>

namespace vb {

namespace {

constexpr int64_t kMaxWholeFile = int64_t{1} << 30;
// How often a whole-file read starts again when the file grew meanwhile.
constexpr int kReadAttempts = 3;

int32_t ErrorNumberFor(int error, int32_t whenMissing)
{
    switch (error) {
    case ENOENT:
    case ENOTDIR: return whenMissing;
    case ENOSPC:
    case EDQUOT: return err::DiskFull;
    case ENOMEM: return err::OutOfMemory;
    case EIO: return err::DeviceIO;
    case ENAMETOOLONG: return err::BadFileName;
    default: return err::PathFileAccess;
    }
}

[[noreturn]] void RaiseForErrno(int error, int32_t whenMissing)
{
    Raise(ErrorNumberFor(error, whenMissing));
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

// The names of copies on their way: the destination's, this, and six of
// the letters below.
constexpr std::string_view kCopySuffix = ".copy-";
constexpr std::string_view kCopyLetters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
constexpr size_t kCopyNameLetters = 6;

// Hands `make` names beside `path` ("PATH.copy-" and six random letters)
// until it makes something of one that was free, and returns that name.
// `make` fails with errno EEXIST for a name that is taken; any other failure
// raises as the folder's open would.
template <typename Make>
std::string NameBeside(const std::string& path, Make make)
{
    std::random_device entropy;
    std::minstd_rand pick(entropy());
    std::uniform_int_distribution<size_t> letter(0, kCopyLetters.size() - 1);
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = path + std::string(kCopySuffix);
        for (size_t i = 0; i < kCopyNameLetters; ++i)
            name += kCopyLetters[letter(pick)];
        if (make(name))
            return name;
        if (errno != EEXIST)
            RaiseForErrno(errno, err::PathNotFound);
    }
    Raise(err::PathFileAccess);
}

bool SameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// A copy on its way to its destination: a file without a name, which no
// crash can leave behind, or, where the file system cannot make one, a file
// of a name of its own beside the destination. Either holds a lock (flock)
// on its file from the start until the copy has its destination's name, so
// that the clean-up after crashed copies (RemoveAbandonedCopies) leaves it
// alone.
struct PendingCopy {
    FileDescriptor fd;
    FileDescriptor lock;  // the same open file: its lock outlives fd's close
    std::string name;     // empty while the file has none
};

// Locks a new copy's file as on its way. False when a clean-up took the file
// for a crashed copy's in the instant before (it is removing it); a file
// system without locks leaves every copy alone, so the copy goes on.
bool MarkOnItsWay(PendingCopy& copy, const std::string& name)
{
    copy.lock = FileDescriptor(fcntl(copy.fd.get(), F_DUPFD_CLOEXEC, 0));
    if (flock(copy.fd.get(), LOCK_EX | LOCK_NB) != 0)
        return errno != EWOULDBLOCK;
    struct stat held;
    struct stat named;
    return name.empty() || (fstat(copy.fd.get(), &held) == 0 && lstat(name.c_str(), &named) == 0 && SameFile(held, named));
}

// Opens a file without a name in `folder`. Not valid when the file system
// (or the kernel) has no such files, or when /proc, through which it gets its
// name, is missing; raises as the folder's open would for anything else.
FileDescriptor CreateUnnamed(const std::string& folder, mode_t mode)
{
    FileDescriptor fd(open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode));
    if (!fd.valid()) {
        if (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)
            return fd;
        RaiseForErrno(errno, err::PathNotFound);
    }
    struct stat st;
    if (lstat(DescriptorPath(fd.get()).c_str(), &st) != 0)
        fd.close();
    return fd;
}

// The new file that a copy is written to, with the given permission bits:
// the kernel takes the user's umask off them, as for any file a program
// creates.
PendingCopy CreateCopyBeside(const std::string& path, const std::string& folder, mode_t mode)
{
    PendingCopy copy;
    copy.fd = CreateUnnamed(folder, mode);
    if (copy.fd.valid()) {
        MarkOnItsWay(copy, "");
        return copy;
    }
    copy.name = NameBeside(path, [&](const std::string& name) {
        copy.fd = FileDescriptor(open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, mode));
        if (!copy.fd.valid())
            return false;
        if (MarkOnItsWay(copy, name))
            return true;
        copy.fd.close();
        errno = EEXIST;  // try another name
        return false;
    });
    return copy;
}

// Whether a folder entry is named as a copy on its way to `name` is.
bool IsCopyName(std::string_view entry, std::string_view name)
{
    const size_t prefix = name.size() + kCopySuffix.size();
    return entry.size() == prefix + kCopyNameLetters && entry.substr(0, name.size()) == name &&
           entry.substr(name.size(), kCopySuffix.size()) == kCopySuffix &&
           entry.find_first_not_of(kCopyLetters, prefix) == std::string_view::npos;
}

// Removes a copy's file that no launcher holds locked: one whose copy
// crashed. Only a regular file of the user's; it stays locked while its name
// is checked and removed, so that no copy can take it up in between.
void RemoveIfAbandoned(int folder, const char* entry)
{
    struct stat named;
    if (fstatat(folder, entry, &named, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(named.st_mode) ||
        named.st_uid != geteuid())
        return;
    FileDescriptor fd(openat(folder, entry, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    struct stat held;
    if (!fd.valid() || fstat(fd.get(), &held) != 0 || !SameFile(held, named) ||
        flock(fd.get(), LOCK_EX | LOCK_NB) != 0)
        return;
    if (fstatat(folder, entry, &named, AT_SYMLINK_NOFOLLOW) == 0 && SameFile(held, named))
        unlinkat(folder, entry, 0);
}

// Removes what earlier copies to `path` that never got there (the launcher
// was killed, the machine went down) left beside it. A copy still on its way,
// another launcher's, holds its lock and stays.
void RemoveAbandonedCopies(const std::string& folder, const std::string& path)
{
    FileDescriptor dir(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dir.valid())
        return;
    FileDescriptor listed(fcntl(dir.get(), F_DUPFD_CLOEXEC, 0));
    DIR* listing = listed.valid() ? fdopendir(listed.get()) : nullptr;
    if (listing == nullptr)
        return;
    listed.release();  // closedir closes it
    const std::string name = path.substr(path.rfind('/') + 1);
    std::vector<std::string> copies;
    while (const dirent* entry = readdir(listing))
        if (IsCopyName(entry->d_name, name))
            copies.emplace_back(entry->d_name);
    closedir(listing);
    for (const std::string& copy : copies)
        RemoveIfAbandoned(dir.get(), copy.c_str());
}

// Gives a file without a name the name `path`; fails with EEXIST when that
// is taken. Through /proc, since linking the descriptor itself
// (AT_EMPTY_PATH) needs a privilege an ordinary user lacks.
bool GiveName(int fd, const std::string& path)
{
    return linkat(AT_FDCWD, DescriptorPath(fd).c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0;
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

namespace {

// The copy of an open regular source to a destination's mapped path; a
// source that turns out longer than `limit` while it is read is refused (75).
void CopyOpenFile(const FileDescriptor& in, const struct stat& fromStat, const std::string& to, int64_t limit)
{
    struct stat toStat;
    if (stat(to.c_str(), &toStat) == 0) {
        if (!S_ISREG(toStat.st_mode) || access(to.c_str(), W_OK) != 0)
            Raise(err::PathFileAccess);
        if (SameFile(toStat, fromStat))
            Raise(err::PathFileAccess);
    }
    const std::string folder = FolderOf(to);
    struct stat folderStat;
    if (stat(folder.c_str(), &folderStat) != 0 || !S_ISDIR(folderStat.st_mode))
        Raise(err::PathNotFound);

    // The copy gets the destination's name only once it is whole and on the
    // disk, so that neither a failure nor a crash leaves an empty or partial
    // file under the destination's name, nor a partial one under another
    // for longer than until the next copy.
    RemoveAbandonedCopies(folder, to);
    PendingCopy copy = CreateCopyBeside(to, folder, fromStat.st_mode & 0777);
    auto discard = [&](int32_t number) {
        copy.fd.close();
        if (!copy.name.empty())
            unlink(copy.name.c_str());
        Raise(number);
    };

    std::unique_ptr<uint8_t[]> buffer(new uint8_t[1 << 16]);
    int64_t copied = 0;
    for (;;) {
        const ssize_t n = read(in.get(), buffer.get(), 1 << 16);
        if (n == 0)
            break;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            discard(err::DeviceIO);
        }
        copied += n;
        if (copied > limit)
            discard(err::PathFileAccess);
        if (!WriteAll(copy.fd.get(), buffer.get(), static_cast<size_t>(n)))
            discard(WriteErrorNumber(errno));
    }
    if (fsync(copy.fd.get()) != 0)
        discard(WriteErrorNumber(errno));

    // A file without a name takes the destination's name when it is free.
    // Otherwise it takes one of its own and is renamed over the destination
    // as a named copy is: a crash in between leaves a whole copy only.
    if (copy.name.empty()) {
        if (GiveName(copy.fd.get(), to))
            copy.name = to;
        else if (errno != EEXIST)
            discard(ErrorNumberFor(errno, err::PathNotFound));
        else
            copy.name = NameBeside(to, [&](const std::string& name) { return GiveName(copy.fd.get(), name); });
    }
    const bool inPlace = copy.name == to;
    if (!copy.fd.close()) {
        const int error = errno;
        unlink(copy.name.c_str());
        Raise(WriteErrorNumber(error));
    }
    if (!inPlace && rename(copy.name.c_str(), to.c_str()) != 0) {
        const int error = errno;
        unlink(copy.name.c_str());
        RaiseForErrno(error, err::PathNotFound);
    }
    if (!SyncFolder(folder))
        Raise(err::DeviceIO);
}

}  // namespace

void FileCopy(std::string_view source, std::string_view destination)
{
    BeforeService(Service::FileCopy);
    const std::string from = MapPath(source);
    const std::string to = MapPath(destination);
    Await([&] {
        struct stat fromStat;
        const FileDescriptor in = OpenRegularFileForReading(from, fromStat);
        if (!in.valid())
            RaiseForErrno(errno, err::FileNotFound);
        CopyOpenFile(in, fromStat, to, std::numeric_limits<int64_t>::max());
    });
}

void FileCopyFromPackage(std::string_view source, std::string_view destination, int64_t maxBytes)
{
    BeforeService(Service::FileCopy);
    const std::string from = MapPath(source);
    const std::string to = MapPath(destination);
    const std::string package = App.Path;
    Await([&] {
        std::optional<PackageFile> in = OpenInPackageForReading(package, from);
        if (!in)
            RaiseForErrno(errno, err::FileNotFound);
        struct stat fromStat;
        if (fstat(in->File.get(), &fromStat) != 0)
            RaiseForErrno(errno, err::FileNotFound);
        if (fromStat.st_size > maxBytes)
            Raise(err::PathFileAccess);
        CopyOpenFile(in->File, fromStat, to, maxBytes);
    });
}

namespace {

// Reads into `content` from `filled` on until it is full or the file ends;
// the number of bytes it holds then.
size_t ReadOn(int fd, std::vector<uint8_t>& content, size_t filled)
{
    while (filled < content.size()) {
        const ssize_t n = pread(fd, content.data() + filled, content.size() - filled, static_cast<off_t>(filled));
        if (n == 0)
            break;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            Raise(err::PathFileAccess);
        }
        filled += static_cast<size_t>(n);
    }
    return filled;
}

}  // namespace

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
        const size_t filled = ReadOn(fd.get(), content, 0);  // less when it shrank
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

std::vector<uint8_t> ReadFileStart(std::string_view path, size_t head, const NeededBytes& needed)
{
    BeforeService(Service::ReadFile);
    return detail::ReadFileStart(path, head, needed);
}

std::vector<uint8_t> detail::ReadFileStart(std::string_view path, size_t head, const NeededBytes& needed)
{
    const std::string mapped = MapPath(path);
    struct stat st;
    FileDescriptor fd = OpenRegularFileForReading(mapped, st);
    if (!fd.valid())
        RaiseForErrno(errno, err::FileNotFound);
    // The buffers follow what is wanted and what the file holds, never what
    // its size claims: a sparse or growing file costs only what is read.
    std::vector<uint8_t> content(head);
    content.resize(ReadOn(fd.get(), content, 0));
    if (content.size() < head)
        return content;  // the whole file
    const uint64_t size = static_cast<uint64_t>(std::max<int64_t>(st.st_size, 0));
    const uint64_t wanted = needed(content, size);
    if (wanted > static_cast<uint64_t>(kMaxWholeFile))
        Raise(err::OutOfMemory);
    if (wanted <= content.size()) {
        content.resize(static_cast<size_t>(wanted));
        return content;
    }
    const size_t filled = content.size();
    content.resize(static_cast<size_t>(std::min<uint64_t>(wanted, std::max<uint64_t>(size, filled))));
    content.resize(ReadOn(fd.get(), content, filled));
    return content;
}

}  // namespace vb
