#include "vb/file_descriptor.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace vb {

FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept
{
    if (this != &other) {
        close();
        fd_ = other.release();
    }
    return *this;
}

FileDescriptor::~FileDescriptor()
{
    close();
}

int FileDescriptor::release()
{
    const int fd = fd_;
    fd_ = -1;
    return fd;
}

bool FileDescriptor::close()
{
    if (fd_ < 0)
        return true;
    // Linux releases the descriptor even when close fails: never retry it.
    return ::close(release()) == 0;
}

FileDescriptor OpenRegularFileForReading(const std::string& path, struct stat& info)
{
    FileDescriptor fd(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (!fd.valid())
        return fd;
    auto fail = [&fd](int error) {
        fd.close();
        errno = error;
        return FileDescriptor();
    };
    if (fstat(fd.get(), &info) != 0)
        return fail(errno);
    if (!S_ISREG(info.st_mode))
        return fail(EINVAL);
    // A regular file never blocks, but the flag would be passed on to
    // anything that inherits or duplicates the descriptor.
    const int flags = fcntl(fd.get(), F_GETFL);
    if (flags < 0 || fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK) != 0)
        return fail(errno);
    return fd;
}

std::string DescriptorPath(int fd)
{
    return "/proc/self/fd/" + std::to_string(fd);
}

}  // namespace vb
