// The install copy's way to the disk. This test program puts its own fsync
// and rename in front of the C library's, so that it sees the order of the
// calls and can make a flush fail: the copy must be on the disk before it
// is renamed over the destination, the folder is flushed after the rename,
// and a flush that fails leaves the destination as it was.
#include "vb/vb.h"

#include "vb_test_support.h"

#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

namespace {

std::vector<std::string> g_calls;
bool g_failFlush = false;

// A name as the calls are recorded: the copy's own random name shows as
// "NAME.copy-*".
std::string Shown(const std::string& path)
{
    std::string name = std::filesystem::path(path).filename().string();
    const size_t copy = name.find(".copy-");
    if (copy != std::string::npos)
        name = name.substr(0, copy) + ".copy-*";
    return name;
}

}  // namespace

extern "C" int fsync(int fd)
{
    std::error_code error;
    const std::string target = std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(fd), error).string();
    g_calls.push_back("fsync " + Shown(target));
    if (g_failFlush) {
        errno = EIO;
        return -1;
    }
    return static_cast<int>(syscall(SYS_fsync, fd));
}

extern "C" int rename(const char* from, const char* to)
{
    g_calls.push_back("rename " + Shown(from) + " " + Shown(to));
    return static_cast<int>(syscall(SYS_renameat, AT_FDCWD, from, AT_FDCWD, to));
}

namespace {

class CopyToDiskTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        vbtest::WriteFile(dir / "directx/directx.cpl", "applet");
        vbtest::WriteFile(dir / "drive_c/system/directx.cpl", "");
        g_calls.clear();
        g_failFlush = false;
    }
    void TearDown() override { g_failFlush = false; }

    size_t Entries(const std::string& folder)
    {
        size_t n = 0;
        for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder))
            ++n;
        return n;
    }

    vbtest::TempDir dir;
    std::string app = dir.path() + "\\";
};

TEST_F(CopyToDiskTest, TheCopyIsFlushedBeforeTheRenameAndTheFolderAfterIt)
{
    vb::FileCopy(app + "directx\\directx.cpl", app + "drive_c\\system\\directx.cpl");
    EXPECT_EQ(g_calls, (std::vector<std::string>{"fsync directx.cpl.copy-*",
                                                 "rename directx.cpl.copy-* directx.cpl", "fsync system"}));
    EXPECT_EQ(vbtest::ReadText(dir / "drive_c/system/directx.cpl"), "applet");
}

TEST_F(CopyToDiskTest, AFlushThatFailsLeavesTheDestinationAsItWas)
{
    g_failFlush = true;
    int32_t number = 0;
    try {
        vb::FileCopy(app + "directx\\directx.cpl", app + "drive_c\\system\\directx.cpl");
    } catch (const vb::Error& e) {
        number = e.Number;
    }
    EXPECT_EQ(number, vb::err::DeviceIO);
    EXPECT_EQ(g_calls, std::vector<std::string>{"fsync directx.cpl.copy-*"}) << "never renamed";
    EXPECT_EQ(vbtest::ReadText(dir / "drive_c/system/directx.cpl"), "");
    EXPECT_EQ(Entries(dir / "drive_c/system"), 1u) << "the unfinished copy is removed";
}

}  // namespace
