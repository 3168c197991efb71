/*
 * Tests how Windows-style file names are mapped onto the Linux file system. Separators are turned
 * around, and each existing component is matched without regard to case and takes the spelling on
 * disk. Drive letters map to per-drive directories, and malformed names raise error 52. The
 * fixture builds a package tree and a drive C folder in a temporary directory, and environment
 * guards set or clear the drive and home variables for each test.
 */
#include "vb/error.h"
#include "vb/paths.h"

#include "vb_test_support.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using vbtest::MakeDir;
using vbtest::TempDir;
using vbtest::WriteFile;

// A package folder and a drive C beside it:
//   pkg/Demo1/vireo0.bmp   pkg/demo3/flip3d.exe   pkg/DEMO5/Orrin Rezezi Demo/rvdemo
//   pkg/twin/abc  pkg/twin/ABC   drive_c/program files/korrindemo/   drive_c/system/
class PathsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pkg = root / "pkg";
        driveC = root / "drive_c";
        WriteFile(pkg + "/Demo1/vireo0.bmp", "x");
        WriteFile(pkg + "/demo3/flip3d.exe", "x");
        WriteFile(pkg + "/DEMO5/Orrin Rezezi Demo/rvdemo", "x");
        MakeDir(pkg + "/twin/abc");
        MakeDir(pkg + "/twin/ABC");
        MakeDir(driveC + "/program files/korrindemo");
        MakeDir(driveC + "/system");
    }

    TempDir root;
    std::string pkg;
    std::string driveC;
    vbtest::CwdGuard cwd;
};

TEST_F(PathsTest, AbsoluteAndMixedPathsResolveEachComponentWithoutRegardToCase)
{
    vbtest::EnvGuard drive("KORRIN_DRIVE_C", driveC);
    const std::string appDir = pkg + "\\";  // App.Path + "\"
    // Existing components take the spelling on disk, while a missing component and everything
    // after it keep the given spelling. Doubled and trailing separators drop out, and '.' and '..'
    // stay as written rather than being folded. Where a directory holds both abc and ABC, an exact
    // spelling wins.
    const std::pair<std::string, std::string> cases[] = {
        {appDir + "Demo1", pkg + "/Demo1"},
        {appDir + "demo1", pkg + "/Demo1"},
        {appDir + "DEMO1\\VIREO0.BMP", pkg + "/Demo1/vireo0.bmp"},
        {appDir + "demo3\\flip3d.exe", pkg + "/demo3/flip3d.exe"},
        {appDir + "Demo3\\Flip3D.EXE", pkg + "/demo3/flip3d.exe"},
        {appDir + "demo5", pkg + "/DEMO5"},
        {appDir + "DEMO5\\Orrin Rezezi Demo", pkg + "/DEMO5/Orrin Rezezi Demo"},
        {appDir + "demo5\\orrin rezezi demo\\RVDEMO", pkg + "/DEMO5/Orrin Rezezi Demo/rvdemo"},
        {pkg + "/demo3/flip3d.exe", pkg + "/demo3/flip3d.exe"},
        {appDir + "demo1\\new file.txt", pkg + "/Demo1/new file.txt"},
        {appDir + "missing\\Deeper\\File.TXT", pkg + "/missing/Deeper/File.TXT"},
        {appDir + "demo4", pkg + "/demo4"},
        {appDir + "Demo1\\\\vireo0.bmp\\", pkg + "/Demo1/vireo0.bmp"},
        {appDir + "demo3\\.\\..\\Demo1", pkg + "/demo3/./../Demo1"},
        {appDir + "twin\\abc", pkg + "/twin/abc"},
        {appDir + "twin\\ABC", pkg + "/twin/ABC"},
        {appDir + "twin\\Abc", pkg + "/twin/ABC"},
        {"/", "/"},
        {appDir, pkg},
    };
    for (const auto& [windows, linux] : cases)
        EXPECT_EQ(vb::MapPath(windows), linux) << windows;
}

TEST_F(PathsTest, RelativePathsStartInTheCurrentDirectory)
{
    // MapPath resolves a relative name against the current directory but returns it still
    // relative.
    vbtest::fs::current_path(pkg);
    const std::pair<std::string, std::string> cases[] = {
        {"demo1", "Demo1"},
        {"Demo1\\vireo0.bmp", "Demo1/vireo0.bmp"},
        {"DEMO3/FLIP3D.EXE", "demo3/flip3d.exe"},
        {"nothing here", "nothing here"},
        {".", "."},
    };
    for (const auto& [windows, linux] : cases)
        EXPECT_EQ(vb::MapPath(windows), linux) << windows;
}

TEST_F(PathsTest, DriveRootsMapToTheDrivesDirectory)
{
    // The trailing slash on this value does not show in the results. The drive D variable is
    // cleared, so drive D falls back to .korrin/drive_d under HOME.
    vbtest::EnvGuard drive("KORRIN_DRIVE_C", driveC + "/");
    vbtest::EnvGuard home("HOME", root.path());
    vbtest::EnvGuard driveD("KORRIN_DRIVE_D", std::nullopt);
    // A name starting with a backslash is rooted on drive C. 'C:system', which has no separator,
    // is taken relative to the drive root.
    const std::pair<std::string, std::string> cases[] = {
        {"C:\\Program Files\\korrindemo", driveC + "/program files/korrindemo"},
        {"c:/PROGRAM FILES/KORRINDEMO", driveC + "/program files/korrindemo"},
        {"C:\\", driveC},
        {"C:", driveC},
        {"C:system", driveC + "/system"},
        {"\\system\\directx.cpl", driveC + "/system/directx.cpl"},
        {"\\", driveC},
        {"D:\\setup", root.path() + "/.korrin/drive_d/setup"},
    };
    for (const auto& [windows, linux] : cases)
        EXPECT_EQ(vb::MapPath(windows), linux) << windows;
    // Mapping only computes names; the drive directories are not created.
    EXPECT_FALSE(vbtest::fs::exists(root.path() + "/.korrin")) << "nothing is created for a drive";
}

TEST_F(PathsTest, WithoutItsVariableDriveCIsUnderHome)
{
    vbtest::EnvGuard drive("KORRIN_DRIVE_C", std::nullopt);
    vbtest::EnvGuard home("HOME", root.path());
    EXPECT_EQ(vb::DriveDirectory('c'), root.path() + "/.korrin/drive_c");
    EXPECT_EQ(vb::DriveDirectory('C'), root.path() + "/.korrin/drive_c");
    EXPECT_EQ(vb::MapPath("C:\\Program Files\\korrindemo"), root.path() + "/.korrin/drive_c/Program Files/korrindemo");
}

TEST_F(PathsTest, BadNamesRaise52)
{
    // Empty names, names with an embedded NUL, and UNC-style names starting with two separators of
    // either kind all raise 52.
    const std::string cases[] = {"", std::string("a\0b", 3), "\\\\server\\share\\file", "\\/server"};
    for (const std::string& name : cases) {
        try {
            vb::MapPath(name);
            ADD_FAILURE() << "accepted: " << name;
        } catch (const vb::Error& e) {
            EXPECT_EQ(e.Number, 52) << name;
        }
    }
}

TEST(Paths, DirectoryPartsAndCaseFreeComparison)
{
    // A name has a directory part when it holds a separator or begins with a letter and a colon. A
    // digit before the colon does not count.
    const std::pair<const char*, bool> parts[] = {
        {"KEST_W95", false}, {"flip3d.exe", false}, {"demo3\\flip3d.exe", true}, {"./x", true},
        {"C:x", true},       {"regedit", false},    {"a:", true},                {"1:", false},
    };
    for (const auto& [name, expected] : parts)
        EXPECT_EQ(vb::HasDirectoryPart(name), expected) << name;
    EXPECT_TRUE(vb::EqualsIgnoringCase("DEMO5", "demo5"));
    EXPECT_TRUE(vb::EqualsIgnoringCase("Orrin Rezezi Demo", "ORRIN REZEZI DEMO"));
    EXPECT_FALSE(vb::EqualsIgnoringCase("demo5", "demo51"));
    // '[' and '{' differ only in the 0x20 bit that separates upper-case from lower-case letters,
    // so case folding must be limited to letters.
    EXPECT_FALSE(vb::EqualsIgnoringCase("demo[", "demo{"));
}

}  // namespace
