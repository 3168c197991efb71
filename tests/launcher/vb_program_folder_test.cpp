// Finding the package folder from the program's own file: names that lead to
// the running program count, by whatever links; names that lead to another
// file, a deleted one or nowhere do not, and then there is no folder at all.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "vb/file_descriptor.h"
#include "vb/program_folder.h"
#include "vb_test_support.h"

namespace {

namespace fs = std::filesystem;
using vbtest::CwdGuard;
using vbtest::MakeDir;
using vbtest::TempDir;
using vbtest::WriteFile;

std::string OwnFile()
{
    return fs::read_symlink("/proc/self/exe").string();
}

std::string FolderOf(const std::string& path)
{
    return path.substr(0, path.rfind('/'));
}

TEST(ProgramFolder, NamesLeadingToTheRunningProgramGiveTheFolderItLiesIn)
{
    TempDir dir;
    const std::string own = OwnFile();
    fs::copy_file(own, dir / "copy");
    fs::create_symlink(own, dir / "absolute link");
    fs::create_symlink("absolute link", dir / "relative link to a link");
    MakeDir(dir / "sub");
    fs::create_symlink("../copy", dir / "sub/up");
    const vb::FileDescriptor open(::open(own.c_str(), O_RDONLY | O_CLOEXEC));
    ASSERT_TRUE(open.valid());

    struct Case {
        const char* what;
        std::string name;
        std::string folder;
    } cases[] = {
        {"its own name", own, FolderOf(own)},
        {"a link: the file's folder, not the link's", dir / "absolute link", FolderOf(own)},
        {"a relative link to a link", dir / "relative link to a link", FolderOf(own)},
        {"a link up a folder, from the folder it leads to", dir / "sub/up", dir / "sub/.."},
        {"a copy of the same program is that program", dir / "copy", dir.path()},
        {"a descriptor's name (/dev/fd/N)", vb::DescriptorPath(open.get()), FolderOf(own)},
    };
    for (const Case& c : cases) {
        const std::vector<std::string> candidates{c.name};
        const vb::ProgramFolderSearch found = vb::FindProgramFolder(candidates);
        EXPECT_EQ(found.Folder.value_or("(none)"), c.folder) << c.what;
        EXPECT_EQ(found.Problem, "") << c.what;
    }
}

TEST(ProgramFolder, ARelativeNameIsTakenInTheCurrentFolder)
{
    const std::string own = OwnFile();
    CwdGuard cwd;
    fs::current_path(FolderOf(own));
    const std::vector<std::string> candidates{"./" + own.substr(own.rfind('/') + 1)};
    EXPECT_EQ(vb::FindProgramFolder(candidates).Folder.value_or("(none)"), FolderOf(own));
}

TEST(ProgramFolder, NamesOfAnythingElseDoNotCountAndTheNextIsTried)
{
    TempDir dir;
    const std::string own = OwnFile();
    // Another program, and the loader-like case of a file shorter than ours.
    fs::copy_file("/bin/sh", dir / "other program");
    WriteFile(dir / "short", std::string("\x7f" "ELF", 4));
    WriteFile(dir / "empty", "");
    ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
    MakeDir(dir / "folder");
    fs::create_symlink("loop", dir / "loop");
    fs::create_symlink("missing", dir / "dangling");
    // A deleted copy, named through the descriptor that still holds it: the
    // name leads to "... (deleted)", which is not it.
    fs::copy_file(own, dir / "deleted");
    const vb::FileDescriptor deleted(::open((dir / "deleted").c_str(), O_RDONLY | O_CLOEXEC));
    ASSERT_TRUE(deleted.valid());
    fs::remove(dir / "deleted");
    // A name longer than a path may be, though it leads to a copy of the
    // program.
    fs::copy_file(own, dir / "copy");
    MakeDir(dir / "sub");
    std::string tooLong = dir.path();
    while (tooLong.size() < PATH_MAX)
        tooLong += "/sub/..";
    tooLong += "/copy";

    const std::string names[] = {
        dir / "other program", dir / "short", dir / "empty", dir / "fifo", dir / "folder", dir / "loop",
        dir / "dangling", vb::DescriptorPath(deleted.get()), tooLong, "", dir / "nothing here",
    };
    for (const std::string& name : names) {
        const std::vector<std::string> alone{name};
        const vb::ProgramFolderSearch none = vb::FindProgramFolder(alone);
        EXPECT_FALSE(none.Folder) << name.substr(0, 200) << " gave " << none.Folder.value_or("");
        EXPECT_NE(none.Problem, "") << name.substr(0, 200);
        const std::vector<std::string> thenOwn{name, own};
        EXPECT_EQ(vb::FindProgramFolder(thenOwn).Folder.value_or("(none)"), FolderOf(own)) << name.substr(0, 200);
    }
}

TEST(ProgramFolder, NoCandidateMeansNoFolderWithAReason)
{
    const vb::ProgramFolderSearch none = vb::FindProgramFolder(std::vector<std::string>{});
    EXPECT_FALSE(none.Folder);
    EXPECT_NE(none.Problem.find("cannot find its own file"), std::string::npos) << none.Problem;
}

}  // namespace
