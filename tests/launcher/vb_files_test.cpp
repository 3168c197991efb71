/*
 * Tests the vb file services (GetAttr, FileLen, FileCopy, ChDir and CurDir, ReadWholeFile),
 * Environ, the App facts and the headless toolkit's injected failures, all against a temporary
 * tree that SetUp lays out. Paths are given in the program's form, the fixture's `app` folder plus
 * backslash-separated parts, and many cases spell a name in a case other than the disk's (DEMO1
 * for Demo1) to show that it is still found. Failures arrive as vb::Error, whose Number
 * ErrorNumberOf pulls out so that one table can check many calls.
 */
#include "vb/headless.h"
#include "vb/vb.h"

#include "vb/clip.h"
#include "vb_test_support.h"
#include "../perftest/core_test_support.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <string>

namespace {

using vbtest::MakeDir;
using vbtest::ReadText;
using vbtest::TempDir;
using vbtest::WriteFile;

// Returns the Number of a vb::Error thrown by `call`, or 0 when the call returns normally; any
// other exception passes through to the test.
int32_t ErrorNumberOf(const std::function<void()>& call)
{
    try {
        call();
    } catch (const vb::Error& e) {
        return e.Number;
    }
    return 0;
}

class FilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // 1234 bytes, the size FileLenIsTheSizeInBytes and the regular-file check at the end of
        // OnlyRegularFilesAreRead expect.
        WriteFile(dir / "Demo1/vireo0.bmp", std::string(1234, 'b'));
        WriteFile(dir / "directx/directx.cpl", "applet");
        WriteFile(dir / "empty.wav", "");
        // An empty folder: the target of the ChDir tests and the folder cases of GetAttr, FileLen
        // and FileCopy.
        MakeDir(dir / "demo4");
        // Ends in a backslash, so that app + "Demo1\\vireo0.bmp" forms a whole program path.
        app = dir.path() + "\\";
    }
    TempDir dir;
    std::string app;
    vbtest::CwdGuard cwd;
};

TEST_F(FilesTest, GetAttrTellsFoldersFromFiles)
{
    const std::pair<std::string, int32_t> cases[] = {
        {app + "demo4", vb::vbDirectory},
        {app + "DEMO1", vb::vbDirectory},
        {app + "Demo1\\vireo0.bmp", vb::vbArchive},
        {app + "demo1\\VIREO0.BMP", vb::vbArchive},
        {dir.path(), vb::vbDirectory},
    };
    for (const auto& [path, attributes] : cases)
        EXPECT_EQ(vb::GetAttr(path), attributes) << path;
    EXPECT_EQ(vb::GetAttr(app + "demo4") & vb::vbDirectory, vb::vbDirectory);
    // A file has no vbDirectory bit, so `GetAttr(x) & vbDirectory` can tell files from folders.
    EXPECT_EQ(vb::GetAttr(app + "Demo1\\vireo0.bmp") & vb::vbDirectory, 0) << "a file is no folder";
}

TEST_F(FilesTest, GetAttrMarksFilesTheProgramMayNotWrite)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "root may write every file";
    // With the write bits taken away, a non-root owner may not write, which adds vbReadOnly to
    // vbArchive.
    chmod((dir / "Demo1/vireo0.bmp").c_str(), 0444);
    EXPECT_EQ(vb::GetAttr(app + "Demo1\\vireo0.bmp"), vb::vbArchive | vb::vbReadOnly);
}

TEST_F(FilesTest, MissingThingsRaiseTheirErrors)
{
    struct Case {
        const char* what;
        std::function<void()> call;
        int32_t number;
    };
    // 53 when the name is missing, even when a folder part is missing or a file stands in the
    // path; 76 when ChDir's target is no folder or a copy's destination folder is missing; 75 when
    // a folder stands where a file is read or written, or a file is copied onto itself under
    // another case.
    const Case cases[] = {
        {"GetAttr missing", [&] { vb::GetAttr(app + "demo5"); }, 53},
        {"GetAttr missing folder part", [&] { vb::GetAttr(app + "nowhere\\file"); }, 53},
        {"GetAttr through a file", [&] { vb::GetAttr(app + "Demo1\\vireo0.bmp\\x"); }, 53},
        {"FileLen missing", [&] { vb::FileLen(app + "directx\\none.cpl"); }, 53},
        {"ChDir missing", [&] { vb::ChDir(app + "demo5"); }, 76},
        {"ChDir to a file", [&] { vb::ChDir(app + "Demo1\\vireo0.bmp"); }, 76},
        {"ReadWholeFile missing", [&] { vb::ReadWholeFile(app + "demo3\\demo3a.wav"); }, 53},
        {"ReadWholeFile of a folder", [&] { vb::ReadWholeFile(app + "demo4"); }, 75},
        {"FileCopy missing source", [&] { vb::FileCopy(app + "none.cpl", app + "copy.cpl"); }, 53},
        {"FileCopy of a folder", [&] { vb::FileCopy(app + "demo4", app + "copy"); }, 75},
        {"FileCopy into a missing folder", [&] { vb::FileCopy(app + "directx\\directx.cpl", app + "system\\directx.cpl"); }, 76},
        {"FileCopy onto a folder", [&] { vb::FileCopy(app + "directx\\directx.cpl", app + "demo4"); }, 75},
        {"FileCopy onto itself", [&] { vb::FileCopy(app + "directx\\directx.cpl", app + "DIRECTX\\DIRECTX.CPL"); }, 75},
        {"GetAttr empty name", [&] { vb::GetAttr(""); }, 52},
        {"Environ empty name", [&] { vb::Environ(""); }, 5},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ErrorNumberOf(c.call), c.number) << c.what;
    EXPECT_FALSE(vbtest::fs::exists(dir / "demo3")) << "reading never creates";
    // The copy onto itself, refused above, must not have emptied or removed the source.
    EXPECT_EQ(ReadText(dir / "directx/directx.cpl"), "applet") << "copying onto itself keeps the file";
}

TEST_F(FilesTest, FileLenIsTheSizeInBytes)
{
    EXPECT_EQ(vb::FileLen(app + "Demo1\\vireo0.bmp"), 1234);
    EXPECT_EQ(vb::FileLen(app + "empty.wav"), 0);
    // For a folder FileLen returns 0 rather than raising an error.
    EXPECT_EQ(vb::FileLen(app + "demo4"), 0) << "a folder has no length";
}

TEST_F(FilesTest, FileCopyCopiesAndReplaces)
{
    // The folder is lowercase on disk while the destination below names it SYSTEM.
    MakeDir(dir / "drive_c/system");
    vb::FileCopy(app + "directx\\directx.cpl", app + "drive_c\\SYSTEM\\directx.cpl");
    EXPECT_EQ(ReadText(dir / "drive_c/system/directx.cpl"), "applet");

    WriteFile(dir / "drive_c/system/old.cpl", std::string(5000, 'o'));
    vb::FileCopy(app + "directx\\directx.cpl", app + "drive_c\\system\\OLD.CPL");
    // OLD.CPL resolves to the old.cpl already there: its 5000 bytes give way to the 6 of "applet".
    EXPECT_EQ(ReadText(dir / "drive_c/system/old.cpl"), "applet") << "the existing name is replaced, not doubled";
    EXPECT_FALSE(vbtest::fs::exists(dir / "drive_c/system/OLD.CPL"));

    size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : vbtest::fs::directory_iterator(dir / "drive_c/system"))
        ++entries;
    // Only directx.cpl and old.cpl.
    EXPECT_EQ(entries, 2u) << "no temporary file is left behind";
}

TEST_F(FilesTest, FileCopyKeepsTheExecutableBit)
{
    vbtest::WriteProgram(dir / "setup/setup", "#!/bin/sh\n");
    vb::FileCopy(app + "setup\\setup", app + "setup\\setup2");
    struct stat st;
    ASSERT_EQ(stat((dir / "setup/setup2").c_str(), &st), 0);
    // The copy's owner execute bit follows the source's.
    EXPECT_NE(st.st_mode & S_IXUSR, 0u);
}

TEST_F(FilesTest, ChDirAndCurDir)
{
    vb::ChDir(app + "DEMO1");
    EXPECT_EQ(vb::CurDir(), dir / "Demo1");
    // Relative names resolve against the current folder that the last ChDir set.
    vb::ChDir("..");
    EXPECT_EQ(vb::CurDir(), dir.path());
    vb::ChDir("demo4");
    EXPECT_EQ(vb::CurDir(), dir / "demo4");
    EXPECT_EQ(ErrorNumberOf([] { vb::ChDir("demo5"); }), 76);
    EXPECT_EQ(vb::CurDir(), dir / "demo4") << "a failed change leaves the directory as it was";
}

TEST_F(FilesTest, ReadWholeFileReadsEveryByte)
{
    // 70000 bytes whose value i*7 wraps every 256 bytes, so a byte read at the wrong offset would
    // show.
    std::vector<uint8_t> bytes(70000);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>(i * 7);
    WriteFile(dir / "demo3/demo3a.wav", bytes);
    EXPECT_EQ(vb::ReadWholeFile(app + "Demo3\\Demo3A.wav"), bytes);
    EXPECT_TRUE(vb::ReadWholeFile(app + "empty.wav").empty());
}

// A planted FIFO, a device and a folder where a file is read: each is refused
// at once. Should a call wait in the FIFO's open all the same, the test opens
// the FIFO for writing after a while, so that the call ends and the test
// fails instead of hanging.
TEST_F(FilesTest, OnlyRegularFilesAreReadAndNoneIsWaitedFor)
{
    const std::string fifo = dir / "Demo1/fifo.bmp";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // A device reached through a symbolic link, which must be refused like the device itself.
    vbtest::fs::create_symlink("/dev/zero", dir / "Demo1/zero.bmp");

    // Runs `call` on another thread; after 3 seconds a writer opens the FIFO, which ends a call
    // blocked in opening it for reading. get() then rethrows anything the call threw.
    auto withoutWaiting = [&](const std::function<void()>& call) {
        std::future<void> done = std::async(std::launch::async, call);
        if (done.wait_for(std::chrono::seconds(3)) == std::future_status::timeout) {
            ADD_FAILURE() << "the call waited for a writer";
            const int writer = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
            if (writer >= 0)
                close(writer);
        }
        done.get();
    };
    for (const char* special : {"Demo1\\fifo.bmp", "Demo1\\zero.bmp", "demo4"}) {
        SCOPED_TRACE(special);
        const std::string path = app + special;
        withoutWaiting([&] { EXPECT_EQ(ErrorNumberOf([&] { vb::ReadWholeFile(path); }), 75); });
        withoutWaiting([&] { EXPECT_EQ(ErrorNumberOf([&] { vb::LoadPicture(path); }), 75); });
        withoutWaiting([&] { EXPECT_EQ(ErrorNumberOf([&] { vb::FileCopy(path, app + "copy.cpl"); }), 75); });
        // The clip decoder reports the refusal with its own ClipError, not a vb::Error.
        withoutWaiting([&] { EXPECT_THROW(vb::ClipDecoder::OpenFile(vb::MapPath(path)), vb::ClipError); });
        // A refused copy creates no destination.
        EXPECT_FALSE(vbtest::fs::exists(dir / "copy.cpl"));
    }
    EXPECT_EQ(ReadText(dir / "directx/directx.cpl"), "applet");
    EXPECT_EQ(vb::ReadWholeFile(app + "Demo1\\vireo0.bmp").size(), 1234u) << "a regular file reads as before";
}

// The copy is a new file: it takes the source's permission bits less what the
// user's umask takes away, like any file a program creates.
TEST_F(FilesTest, TheCopyTakesTheSourcesPermissionsLessTheUmask)
{
    struct Case {
        mode_t source;
        mode_t umask;
        mode_t copy;
    };
    const Case cases[] = {
        {0644, 077, 0600}, {0755, 077, 0700}, {0755, 022, 0755}, {0666, 022, 0644}, {0640, 0, 0640}, {0444, 022, 0444},
    };
    // Each round replaces the previous round's copy, so the bits must come from the new source
    // rather than from the file being replaced.
    WriteFile(dir / "drive_c/system/directx.cpl", "old");
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::oct << "source " << c.source << ", umask " << c.umask);
        chmod((dir / "directx/directx.cpl").c_str(), c.source);
        const mode_t saved = umask(c.umask);
        vb::FileCopy(app + "directx\\directx.cpl", app + "drive_c\\system\\directx.cpl");
        umask(saved);
        struct stat st;
        ASSERT_EQ(stat((dir / "drive_c/system/directx.cpl").c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, c.copy);
        EXPECT_EQ(ReadText(dir / "drive_c/system/directx.cpl"), "applet");
    }
}

// A 256 MiB file, read in a child whose address space allows only 48 MiB
// more than the child uses besides: a read that needed twice the file's size
// at its end (a buffer doubled to look for more) runs out of memory.
TEST_F(FilesTest, AWholeFileReadNeedsNoMoreMemoryThanTheFilesSize)
{
    if (coretest::kAddressSanitizer)
        GTEST_SKIP() << "AddressSanitizer reserves its shadow memory up front; no address-space cap fits";
    // The threadsafe style runs the death test in a fresh run of the test binary, so its SetUp
    // makes a TempDir of its own.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    constexpr size_t kSize = size_t{256} << 20;
    const std::string big = dir / "Demo1/big.bmp";
    {
        const int fd = open(big.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(ftruncate(fd, static_cast<off_t>(kSize)), 0);  // sparse: no disk taken
        // The last three bytes are "end", so the file's final byte must read 'd'.
        ASSERT_EQ(pwrite(fd, "end", 3, static_cast<off_t>(kSize - 3)), 3);
        close(fd);
    }
    auto readInChild = [&] {
        // 256 MiB for the file plus 48 MiB for everything else.
        coretest::LimitAddressSpace(kSize + (size_t{48} << 20));
        int status = 0;
        try {
            const std::vector<uint8_t> content = vb::ReadWholeFile(app + "Demo1\\big.bmp");
            // 2 for wrong content, 3 for any exception, including running out of memory.
            status = content.size() == kSize && content[kSize - 1] == 'd' ? 0 : 2;
        } catch (...) {
            status = 3;
        }
        std::error_code ignored;
        // _Exit runs no destructors, so the child removes its own temporary folder here.
        vbtest::fs::remove_all(dir.path(), ignored);
        std::_Exit(status);
    };
    // Both wrong content and a failed read end with a code other than 0 and fail the test.
    EXPECT_EXIT(readInChild(), ::testing::ExitedWithCode(0), "");
}

TEST(Environ, ValuesOrEmpty)
{
    vbtest::EnvGuard set("KORRIN_TEST_VALUE", "C:\\WINDOWS");
    // Unsets the variable for the test, so Environ must return an empty string, not raise an
    // error.
    vbtest::EnvGuard unset("KORRIN_TEST_UNSET", std::nullopt);
    vbtest::EnvGuard upper("KORRIN_TEST_WINDIR", "/srv/windows");
    EXPECT_EQ(vb::Environ("KORRIN_TEST_VALUE"), "C:\\WINDOWS");
    EXPECT_EQ(vb::Environ("KORRIN_TEST_UNSET"), "");
    // The variable was set in upper case and is asked for in lower case.
    EXPECT_EQ(vb::Environ("korrin_test_windir"), "/srv/windows") << "a name in other case is found";
}

TEST(App, TheProgramsFactsAndFolder)
{
    EXPECT_EQ(vb::App.Title, "korrindemo");
    EXPECT_EQ(vb::App.Major, 3);
    EXPECT_EQ(vb::App.Minor, 1);
    EXPECT_EQ(vb::App.Revision, 4);
    // The three numbers above formatted as major.two-digit minor.four-digit revision: 3, 1 and 4
    // give "3.01.0004".
    EXPECT_EQ(vb::App.FileVersion, "3.01.0004");
    const std::string exe = vbtest::fs::read_symlink("/proc/self/exe").string();
    // The folder of the running executable, without its trailing slash.
    EXPECT_EQ(vb::App.Path, exe.substr(0, exe.rfind('/')));
    EXPECT_NE(vb::App.Path.back(), '/');
    // A path ending in a backslash after App.Path must still resolve to the folder.
    EXPECT_EQ(vb::GetAttr(vb::App.Path + "\\"), vb::vbDirectory) << "AppDir works with the file services";
}

TEST_F(FilesTest, TheHeadlessToolkitCanMakeTheNextCallFail)
{
    // Each FailNext arms one failure for the next call to that service, with the given number and,
    // on FileLen, a message of its own.
    vb::HeadlessToolkit tk;
    tk.FailNext(vb::Service::ChDir, 76);
    tk.FailNext(vb::Service::GetAttr, 53);
    tk.FailNext(vb::Service::FileLen, 57, "Device I/O error");
    tk.FailNext(vb::Service::FileCopy, 61);
    tk.FailNext(vb::Service::ReadFile, 75);
    EXPECT_EQ(ErrorNumberOf([&] { vb::ChDir(app + "demo4"); }), 76);
    EXPECT_EQ(ErrorNumberOf([&] { vb::GetAttr(app + "demo4"); }), 53);
    EXPECT_EQ(ErrorNumberOf([&] { vb::FileLen(app + "Demo1\\vireo0.bmp"); }), 57);
    EXPECT_EQ(ErrorNumberOf([&] { vb::FileCopy(app + "directx\\directx.cpl", app + "x.cpl"); }), 61);
    EXPECT_EQ(ErrorNumberOf([&] { vb::ReadWholeFile(app + "empty.wav"); }), 75);
    // The failed ChDir left the current folder where it was.
    EXPECT_NE(vb::CurDir(), dir / "demo4");
    // Each failure is used once.
    vb::ChDir(app + "demo4");
    EXPECT_EQ(vb::CurDir(), dir / "demo4");
    // No failures are armed any longer, so the calls return their real results.
    EXPECT_EQ(vb::GetAttr(app + "demo4"), vb::vbDirectory);
    EXPECT_EQ(vb::FileLen(app + "Demo1\\vireo0.bmp"), 1234);
}

}  // namespace
