// The install copy's way to the disk. This test program puts its own open,
// write, fsync, linkat and rename in front of the C library's, so that it
// sees the order of the calls, can make a flush fail, can take away the file
// system's unnamed files, and can make the process die in the middle of a
// copy: the copy must be on the disk before it gets a name, the folder is
// flushed after the rename, a flush that fails leaves the destination as it
// was, and a crash leaves no file behind.
#include "vb/vb.h"

#include "vb_test_support.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace {

std::vector<std::string> g_calls;
bool g_failFlush = false;
// Makes an O_TMPFILE open fail as on a file system without unnamed files.
bool g_noUnnamedFiles = false;
// The process dies by SIGKILL once this many bytes went to regular files
// (never when negative), or at the copy's flush.
int64_t g_crashAfterBytes = -1;
bool g_crashAtFlush = false;
int64_t g_bytesWritten = 0;

// A name as the calls are recorded: the copy's own random name shows as
// "NAME.copy-*", a file without a name (which /proc shows as "#INODE
// (deleted)") as "(unnamed)".
std::string Shown(const std::string& path)
{
    std::string name = std::filesystem::path(path).filename().string();
    if (name.rfind('#', 0) == 0 && name.find(" (deleted)") != std::string::npos)
        return "(unnamed)";
    const size_t copy = name.find(".copy-");
    if (copy != std::string::npos)
        name = name.substr(0, copy) + ".copy-*";
    return name;
}

std::string Target(const std::string& link)
{
    std::error_code error;
    return std::filesystem::read_symlink(link, error).string();
}

[[noreturn]] void Crash()
{
    kill(getpid(), SIGKILL);
    std::_Exit(99);
}

}  // namespace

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
    if (g_noUnnamedFiles && unnamed) {
        errno = EOPNOTSUPP;
        return -1;
    }
    return static_cast<int>(syscall(SYS_openat, AT_FDCWD, path, flags, mode));
}

extern "C" ssize_t write(int fd, const void* data, size_t size)
{
    const ssize_t n = syscall(SYS_write, fd, data, size);
    struct stat st;
    if (g_crashAfterBytes >= 0 && n > 0 && fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        g_bytesWritten += n;
        if (g_bytesWritten >= g_crashAfterBytes)
            Crash();
    }
    return n;
}

extern "C" int fsync(int fd)
{
    const std::string target = Target("/proc/self/fd/" + std::to_string(fd));
    g_calls.push_back("fsync " + Shown(target));
    if (g_crashAtFlush)
        Crash();
    if (g_failFlush) {
        errno = EIO;
        return -1;
    }
    return static_cast<int>(syscall(SYS_fsync, fd));
}

extern "C" int linkat(int fromFolder, const char* from, int toFolder, const char* to, int flags)
{
    const std::string source = std::string(from).rfind("/proc/", 0) == 0 ? Target(from) : from;
    const int result = static_cast<int>(syscall(SYS_linkat, fromFolder, from, toFolder, to, flags));
    const int error = errno;
    g_calls.push_back("link " + Shown(source) + " " + Shown(to) + (result != 0 && error == EEXIST ? " (taken)" : ""));
    errno = error;
    return result;
}

extern "C" int rename(const char* from, const char* to)
{
    g_calls.push_back("rename " + Shown(from) + " " + Shown(to));
    return static_cast<int>(syscall(SYS_renameat, AT_FDCWD, from, AT_FDCWD, to));
}

namespace {

using Calls = std::vector<std::string>;

class CopyToDiskTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        vbtest::WriteFile(dir / "directx/directx.cpl", "applet");
        vbtest::WriteFile(dir / "drive_c/system/directx.cpl", "");
        g_calls.clear();
        g_failFlush = false;
        g_noUnnamedFiles = false;
    }
    void TearDown() override
    {
        g_failFlush = false;
        g_noUnnamedFiles = false;
    }

    std::set<std::string> Entries(const std::string& folder)
    {
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            names.insert(entry.path().filename().string());
        return names;
    }

    void Copy() { vb::FileCopy(app + "directx\\directx.cpl", app + "drive_c\\system\\directx.cpl"); }

    vbtest::TempDir dir;
    std::string app = dir.path() + "\\";
    std::string system = dir / "drive_c/system";
};

// Each route to the disk, with the destination there (the empty applet the
// install copy overwrites) and missing.
TEST_F(CopyToDiskTest, TheCopyIsFlushedBeforeItIsNamedAndTheFolderAfterIt)
{
    struct Case {
        const char* what;
        bool unnamedFiles;
        bool destinationThere;
        Calls calls;
    };
    const Case cases[] = {
        {"an unnamed file replacing the destination", true, true,
         {"fsync (unnamed)", "link (unnamed) directx.cpl (taken)", "link (unnamed) directx.cpl.copy-*",
          "rename directx.cpl.copy-* directx.cpl", "fsync system"}},
        {"an unnamed file taking a free name", true, false, {"fsync (unnamed)", "link (unnamed) directx.cpl", "fsync system"}},
        {"a named copy replacing the destination", false, true,
         {"fsync directx.cpl.copy-*", "rename directx.cpl.copy-* directx.cpl", "fsync system"}},
        {"a named copy taking a free name", false, false,
         {"fsync directx.cpl.copy-*", "rename directx.cpl.copy-* directx.cpl", "fsync system"}},
    };
    chmod((dir / "directx/directx.cpl").c_str(), 0754);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(system + "/directx.cpl");
        if (c.destinationThere)
            vbtest::WriteFile(system + "/directx.cpl", "");
        g_calls.clear();
        g_noUnnamedFiles = !c.unnamedFiles;
        const mode_t saved = umask(027);
        Copy();
        umask(saved);
        EXPECT_EQ(g_calls, c.calls);
        EXPECT_EQ(vbtest::ReadText(system + "/directx.cpl"), "applet");
        EXPECT_EQ(Entries(system), std::set<std::string>{"directx.cpl"});
        struct stat st;
        ASSERT_EQ(stat((system + "/directx.cpl").c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0750u) << "the source's bits less the umask";
    }
}

TEST_F(CopyToDiskTest, AFlushThatFailsLeavesTheDestinationAsItWas)
{
    for (const bool unnamedFiles : {true, false}) {
        SCOPED_TRACE(unnamedFiles ? "unnamed file" : "named copy");
        g_calls.clear();
        g_noUnnamedFiles = !unnamedFiles;
        g_failFlush = true;
        int32_t number = 0;
        try {
            Copy();
        } catch (const vb::Error& e) {
            number = e.Number;
        }
        g_failFlush = false;
        EXPECT_EQ(number, vb::err::DeviceIO);
        EXPECT_EQ(g_calls, Calls{unnamedFiles ? "fsync (unnamed)" : "fsync directx.cpl.copy-*"}) << "never named";
        EXPECT_EQ(vbtest::ReadText(system + "/directx.cpl"), "");
        EXPECT_EQ(Entries(system), std::set<std::string>{"directx.cpl"}) << "the unfinished copy is removed";
    }
}

// A launcher killed in the middle of the install copy (here by SIGKILL from
// inside the write or the flush, in a child) leaves the system folder as it
// was: no partial copy under any name.
TEST_F(CopyToDiskTest, ACrashDuringTheCopyLeavesNoFileBehind)
{
    std::vector<uint8_t> source(size_t{1} << 20);
    for (size_t i = 0; i < source.size(); ++i)
        source[i] = static_cast<uint8_t>(i * 13 + i / 4096);
    vbtest::WriteFile(dir / "directx/directx.cpl", source);

    struct Case {
        const char* what;
        int64_t crashAfterBytes;
        bool crashAtFlush;
        bool destinationThere;
    };
    const Case cases[] = {
        {"a quarter written, over the empty applet", 256 << 10, false, true},
        {"a quarter written, no applet there", 256 << 10, false, false},
        {"all written, at the flush", -1, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(system + "/directx.cpl");
        if (c.destinationThere)
            vbtest::WriteFile(system + "/directx.cpl", "");
        const std::set<std::string> before = Entries(system);

        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            g_bytesWritten = 0;
            g_crashAfterBytes = c.crashAfterBytes;
            g_crashAtFlush = c.crashAtFlush;
            try {
                Copy();
            } catch (...) {
                std::_Exit(2);
            }
            std::_Exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the copy ran to its end: " << status;
        EXPECT_EQ(Entries(system), before);
        if (c.destinationThere) {
            EXPECT_EQ(vbtest::ReadText(system + "/directx.cpl"), "");
        }
    }
}

}  // namespace
