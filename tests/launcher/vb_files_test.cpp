#include "vb/headless.h"
#include "vb/vb.h"

#include "vb_test_support.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using vbtest::MakeDir;
using vbtest::ReadText;
using vbtest::TempDir;
using vbtest::WriteFile;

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
        WriteFile(dir / "Demo1/vireo0.bmp", std::string(1234, 'b'));
        WriteFile(dir / "directx/directx.cpl", "applet");
        WriteFile(dir / "empty.wav", "");
        MakeDir(dir / "demo4");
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
    EXPECT_EQ(vb::GetAttr(app + "Demo1\\vireo0.bmp") & vb::vbDirectory, 0) << "a file is no folder";
}

TEST_F(FilesTest, GetAttrMarksFilesTheProgramMayNotWrite)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "root may write every file";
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
    EXPECT_EQ(ReadText(dir / "directx/directx.cpl"), "applet") << "copying onto itself keeps the file";
}

TEST_F(FilesTest, FileLenIsTheSizeInBytes)
{
    EXPECT_EQ(vb::FileLen(app + "Demo1\\vireo0.bmp"), 1234);
    EXPECT_EQ(vb::FileLen(app + "empty.wav"), 0);
    EXPECT_EQ(vb::FileLen(app + "demo4"), 0) << "a folder has no length";
}

TEST_F(FilesTest, FileCopyCopiesAndReplaces)
{
    MakeDir(dir / "drive_c/system");
    vb::FileCopy(app + "directx\\directx.cpl", app + "drive_c\\SYSTEM\\directx.cpl");
    EXPECT_EQ(ReadText(dir / "drive_c/system/directx.cpl"), "applet");

    WriteFile(dir / "drive_c/system/old.cpl", std::string(5000, 'o'));
    vb::FileCopy(app + "directx\\directx.cpl", app + "drive_c\\system\\OLD.CPL");
    EXPECT_EQ(ReadText(dir / "drive_c/system/old.cpl"), "applet") << "the existing name is replaced, not doubled";
    EXPECT_FALSE(vbtest::fs::exists(dir / "drive_c/system/OLD.CPL"));

    size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : vbtest::fs::directory_iterator(dir / "drive_c/system"))
        ++entries;
    EXPECT_EQ(entries, 2u) << "no temporary file is left behind";
}

TEST_F(FilesTest, FileCopyKeepsTheExecutableBit)
{
    vbtest::WriteProgram(dir / "setup/setup", "#!/bin/sh\n");
    vb::FileCopy(app + "setup\\setup", app + "setup\\setup2");
    struct stat st;
    ASSERT_EQ(stat((dir / "setup/setup2").c_str(), &st), 0);
    EXPECT_NE(st.st_mode & S_IXUSR, 0u);
}

TEST_F(FilesTest, ChDirAndCurDir)
{
    vb::ChDir(app + "DEMO1");
    EXPECT_EQ(vb::CurDir(), dir / "Demo1");
    vb::ChDir("..");
    EXPECT_EQ(vb::CurDir(), dir.path());
    vb::ChDir("demo4");
    EXPECT_EQ(vb::CurDir(), dir / "demo4");
    EXPECT_EQ(ErrorNumberOf([] { vb::ChDir("demo5"); }), 76);
    EXPECT_EQ(vb::CurDir(), dir / "demo4") << "a failed change leaves the directory as it was";
}

TEST_F(FilesTest, ReadWholeFileReadsEveryByte)
{
    std::vector<uint8_t> bytes(70000);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>(i * 7);
    WriteFile(dir / "demo3/demo3a.wav", bytes);
    EXPECT_EQ(vb::ReadWholeFile(app + "Demo3\\Demo3A.wav"), bytes);
    EXPECT_TRUE(vb::ReadWholeFile(app + "empty.wav").empty());
}

TEST(Environ, ValuesOrEmpty)
{
    vbtest::EnvGuard set("KORRIN_TEST_VALUE", "C:\\WINDOWS");
    vbtest::EnvGuard unset("KORRIN_TEST_UNSET", std::nullopt);
    vbtest::EnvGuard upper("KORRIN_TEST_WINDIR", "/srv/windows");
    EXPECT_EQ(vb::Environ("KORRIN_TEST_VALUE"), "C:\\WINDOWS");
    EXPECT_EQ(vb::Environ("KORRIN_TEST_UNSET"), "");
    EXPECT_EQ(vb::Environ("korrin_test_windir"), "/srv/windows") << "a name in other case is found";
}

TEST(App, TheProgramsFactsAndFolder)
{
    EXPECT_EQ(vb::App.Title, "korrindemo");
    EXPECT_EQ(vb::App.Major, 3);
    EXPECT_EQ(vb::App.Minor, 1);
    EXPECT_EQ(vb::App.Revision, 4);
    EXPECT_EQ(vb::App.FileVersion, "3.01.0004");
    const std::string exe = vbtest::fs::read_symlink("/proc/self/exe").string();
    EXPECT_EQ(vb::App.Path, exe.substr(0, exe.rfind('/')));
    EXPECT_NE(vb::App.Path.back(), '/');
    EXPECT_EQ(vb::GetAttr(vb::App.Path + "\\"), vb::vbDirectory) << "AppDir works with the file services";
}

TEST_F(FilesTest, TheHeadlessToolkitCanMakeTheNextCallFail)
{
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
    EXPECT_NE(vb::CurDir(), dir / "demo4");
    // Each failure is used once.
    vb::ChDir(app + "demo4");
    EXPECT_EQ(vb::CurDir(), dir / "demo4");
    EXPECT_EQ(vb::GetAttr(app + "demo4"), vb::vbDirectory);
    EXPECT_EQ(vb::FileLen(app + "Demo1\\vireo0.bmp"), 1234);
}

}  // namespace
