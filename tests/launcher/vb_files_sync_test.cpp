// The install copy's way to the disk. This test program puts its own open,
// write, fsync, linkat and rename in front of the C library's, so that it
// sees the order of the calls, can make a flush fail, can take away the file
// system's unnamed files, and can make the process die in the middle of a
// copy: the copy must be on the disk before it gets a name, the folder is
// flushed after the rename, a flush that fails leaves the destination as it
// was, and a crash leaves no file behind.
#include "vb/vb.h"

#include "unnamed_files_switch.h"
#include "vb_test_support.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace {

std::vector<std::string> g_calls;
bool g_failFlush = false;
// The process dies by SIGKILL once this many bytes went to regular files
// (never when negative), at the copy's flush, or at its rename.
int64_t g_crashAfterBytes = -1;
bool g_crashAtFlush = false;
bool g_crashAtRename = false;
int64_t g_bytesWritten = 0;
// Once this many bytes went to regular files (never when negative), or at
// its rename, the copy says so on g_pausedSignal and waits until
// g_resumeGate can be read.
int64_t g_pauseAfterBytes = -1;
bool g_pauseAtRename = false;
int g_pausedSignal = -1;
int g_resumeGate = -1;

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

void Pause()
{
    char byte = 0;
    syscall(SYS_write, g_pausedSignal, &byte, 1);
    syscall(SYS_read, g_resumeGate, &byte, 1);
}

}  // namespace

extern "C" ssize_t write(int fd, const void* data, size_t size)
{
    const ssize_t n = syscall(SYS_write, fd, data, size);
    struct stat st;
    if ((g_crashAfterBytes >= 0 || g_pauseAfterBytes >= 0) && n > 0 && fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        g_bytesWritten += n;
        if (g_crashAfterBytes >= 0 && g_bytesWritten >= g_crashAfterBytes)
            Crash();
        if (g_pauseAfterBytes >= 0 && g_bytesWritten >= g_pauseAfterBytes) {
            g_pauseAfterBytes = -1;
            Pause();
        }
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
    if (g_crashAtRename)
        Crash();
    if (g_pauseAtRename)
        Pause();
    return static_cast<int>(syscall(SYS_renameat, AT_FDCWD, from, AT_FDCWD, to));
}

namespace {

using Calls = std::vector<std::string>;

// An applet of 1 MiB, large enough to stop a copy of it half way.
std::vector<uint8_t> BigApplet()
{
    std::vector<uint8_t> bytes(size_t{1} << 20);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>(i * 13 + i / 4096);
    return bytes;
}

class CopyToDiskTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        vbtest::WriteFile(dir / "directx/directx.cpl", "applet");
        vbtest::WriteFile(dir / "drive_c/system/directx.cpl", "");
        g_calls.clear();
        g_failFlush = false;
        noUnnamedFiles = false;
    }
    void TearDown() override
    {
        g_failFlush = false;
        noUnnamedFiles = false;
    }

    std::set<std::string> Entries(const std::string& folder)
    {
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            names.insert(entry.path().filename().string());
        return names;
    }

    void Copy() { vb::FileCopy(app + "directx\\directx.cpl", app + "drive_c\\system\\directx.cpl"); }

    // Copies in a child process, another launcher, after `prepare` has set
    // its faults there; the child ends with 0 when the copy succeeded.
    template <typename Prepare>
    pid_t CopyInChild(Prepare prepare)
    {
        const pid_t child = fork();
        if (child == 0) {
            g_bytesWritten = 0;
            prepare();
            try {
                Copy();
            } catch (...) {
                std::_Exit(2);
            }
            std::_Exit(0);
        }
        return child;
    }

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
        noUnnamedFiles = !c.unnamedFiles;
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
        noUnnamedFiles = !unnamedFiles;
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
    vbtest::WriteFile(dir / "directx/directx.cpl", BigApplet());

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

        const pid_t child = CopyInChild([&] {
            g_crashAfterBytes = c.crashAfterBytes;
            g_crashAtFlush = c.crashAtFlush;
        });
        ASSERT_GE(child, 0);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the copy ran to its end: " << status;
        EXPECT_EQ(Entries(system), before);
        if (c.destinationThere) {
            EXPECT_EQ(vbtest::ReadText(system + "/directx.cpl"), "");
        }
    }
}

// What a launcher killed in the middle of a copy left is removed by the next
// copy to the same place, on either route, so that the crash and the second
// copy leave the whole file and nothing else.
TEST_F(CopyToDiskTest, TheNextCopyRemovesWhatACrashedOneLeft)
{
    const std::vector<uint8_t> applet = BigApplet();
    vbtest::WriteFile(dir / "directx/directx.cpl", applet);
    struct Case {
        const char* what;
        bool unnamedFiles;
        int64_t crashAfterBytes;
        bool crashAtRename;
    };
    const Case cases[] = {
        {"a named copy, a quarter written", false, 256 << 10, false},
        {"a named copy, at its rename", false, -1, true},
        {"an unnamed file named beside the applet, at its rename", true, -1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        vbtest::WriteFile(system + "/directx.cpl", "");
        const pid_t child = CopyInChild([&] {
            noUnnamedFiles = !c.unnamedFiles;
            g_crashAfterBytes = c.crashAfterBytes;
            g_crashAtRename = c.crashAtRename;
        });
        ASSERT_GE(child, 0);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the copy ran to its end: " << status;
        ASSERT_EQ(Entries(system).size(), 2u) << "the crash left nothing to remove";

        noUnnamedFiles = !c.unnamedFiles;
        Copy();
        EXPECT_EQ(Entries(system), std::set<std::string>{"directx.cpl"});
        EXPECT_EQ(vbtest::ReadText(system + "/directx.cpl"), std::string(applet.begin(), applet.end()));
    }
}

// A copy that another launcher is still writing, or about to rename, is not
// taken for a crashed one: it stays while a second copy runs, and ends whole.
TEST_F(CopyToDiskTest, ACopyStillOnItsWayIsLeftToItsLauncher)
{
    const std::vector<uint8_t> applet = BigApplet();
    vbtest::WriteFile(dir / "directx/directx.cpl", applet);
    struct Case {
        const char* what;
        bool unnamedFiles;
        bool atRename;  // else a quarter written
    };
    const Case cases[] = {
        {"a named copy, a quarter written", false, false},
        {"a named copy, at its rename", false, true},
        {"an unnamed file named beside the applet, at its rename", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The other launcher's copy gets a name of its own when the
        // destination is there already (on the unnamed route too).
        vbtest::WriteFile(system + "/directx.cpl", "");
        int paused[2];
        int gate[2];
        ASSERT_EQ(pipe(paused), 0);
        ASSERT_EQ(pipe(gate), 0);
        const pid_t other = CopyInChild([&] {
            noUnnamedFiles = !c.unnamedFiles;
            g_pauseAfterBytes = c.atRename ? -1 : 256 << 10;
            g_pauseAtRename = c.atRename;
            g_pausedSignal = paused[1];
            g_resumeGate = gate[0];
        });
        ASSERT_GE(other, 0);
        close(paused[1]);
        close(gate[0]);
        char byte = 0;
        ASSERT_EQ(read(paused[0], &byte, 1), 1) << "the other copy never got going";
        const std::set<std::string> during = Entries(system);
        ASSERT_EQ(during.size(), 2u) << "the other copy has no name of its own";

        noUnnamedFiles = !c.unnamedFiles;
        Copy();
        EXPECT_EQ(Entries(system), during) << "the other launcher's copy was removed";
        ASSERT_EQ(write(gate[1], &byte, 1), 1);
        int status = 0;
        ASSERT_EQ(waitpid(other, &status, 0), other);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the other copy failed: " << status;
        close(paused[0]);
        close(gate[1]);
        EXPECT_EQ(Entries(system), std::set<std::string>{"directx.cpl"});
        EXPECT_EQ(vbtest::ReadText(system + "/directx.cpl"), std::string(applet.begin(), applet.end()));
    }
}

// The clean-up removes only what a crashed copy to the same destination
// leaves: a regular file of the user's, under a copy's name.
TEST_F(CopyToDiskTest, TheCleanUpLeavesEverythingElseAlone)
{
    vbtest::WriteFile(dir / "victim", "someone's file");
    std::vector<std::string> kept = {
        "directx.cpl.copy-link01",   // a symbolic link
        "directx.cpl.copy-fifo01",   // a FIFO
        "directx.cpl.copy-dir001",   // a folder
        "directx.cpl.copy-abc",      // not a copy's name
        "directx.cpl.copy-abcdef7",
        "directx.cpl.copy-ab.def",
        "other.cpl.copy-abcdef",     // a copy to another destination
    };
    ASSERT_EQ(symlink((dir / "victim").c_str(), (system + "/" + kept[0]).c_str()), 0);
    ASSERT_EQ(mkfifo((system + "/" + kept[1]).c_str(), 0600), 0);
    vbtest::MakeDir(system + "/" + kept[2]);
    for (size_t i = 3; i < kept.size(); ++i)
        vbtest::WriteFile(system + "/" + kept[i], "x");
    if (geteuid() == 0) {
        // Only root can give a file to another user.
        kept.push_back("directx.cpl.copy-other1");
        vbtest::WriteFile(system + "/" + kept.back(), "x");
        ASSERT_EQ(chown((system + "/" + kept.back()).c_str(), 65534, 65534), 0);
    }
    vbtest::WriteFile(system + "/directx.cpl.copy-Abc123", "left by a crash");

    for (const bool unnamedFiles : {true, false}) {
        SCOPED_TRACE(unnamedFiles ? "unnamed file" : "named copy");
        noUnnamedFiles = !unnamedFiles;
        Copy();
        std::set<std::string> expected(kept.begin(), kept.end());
        expected.insert("directx.cpl");
        EXPECT_EQ(Entries(system), expected);
        EXPECT_EQ(vbtest::ReadText(dir / "victim"), "someone's file");
        EXPECT_EQ(vbtest::ReadText(system + "/directx.cpl"), "applet");
    }
}

}  // namespace
