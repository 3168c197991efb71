// A file descriptor that closes itself, and the one way the layer opens a
// file it is going to read.
//
// open() of a FIFO waits until some other program opens it for writing, and
// open() of some devices waits for a medium: a planted FIFO in place of a
// picture would freeze the launcher for good. So a file to be read is opened
// with O_NONBLOCK, which never waits; the descriptor itself is then checked to
// be a regular file (so nothing can be swapped in between the check and the
// read), and only a regular file is handed on, back in blocking mode.
#pragma once

#include <sys/stat.h>

#include <string>

namespace vb {

class FileDescriptor {
public:
    FileDescriptor() = default;
    explicit FileDescriptor(int fd) : fd_(fd) {}
    FileDescriptor(FileDescriptor&& other) noexcept : fd_(other.release()) {}
    FileDescriptor& operator=(FileDescriptor&& other) noexcept;
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor();

    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    // Gives the descriptor up without closing it.
    int release();
    // Closes it now; false (errno set) when close reports an error, such as
    // a write the disk could not take after all.
    bool close();

private:
    int fd_ = -1;
};

// Opens a regular file for reading without ever waiting, and fills `info`
// from the open descriptor. On failure the result is not valid and errno says
// why: the open's own error (ENOENT for a missing file), or EINVAL for
// something that is not a regular file (a folder, a FIFO, a device).
FileDescriptor OpenRegularFileForReading(const std::string& path, struct stat& info);

// The name under /proc that stands for an open descriptor ("/proc/self/fd/N"):
// a way to name a file that has no name, or whose name may have changed.
std::string DescriptorPath(int fd);

}  // namespace vb
