// For a test program that makes the file system's files without a name
// (O_TMPFILE) go away: included once, it puts its own open in front of the C
// library's, for the program and every library in it. While noUnnamedFiles
// is set, such an open fails with EOPNOTSUPP, as on a file system that has
// none (a FUSE mount); any other open goes through.
#pragma once

#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>

inline bool noUnnamedFiles = false;

extern "C" int open(const char* path, int flags, ...)
{
    const bool unnamed = (flags & O_TMPFILE) == O_TMPFILE;
    mode_t mode = 0;
    if ((flags & O_CREAT) || unnamed) {
        va_list rest;
        va_start(rest, flags);
        mode = va_arg(rest, mode_t);
        va_end(rest);
    }
    if (noUnnamedFiles && unnamed) {
        errno = EOPNOTSUPP;
        return -1;
    }
    return static_cast<int>(syscall(SYS_openat, AT_FDCWD, path, flags, mode));
}
