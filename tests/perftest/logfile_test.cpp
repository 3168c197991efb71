// The program's own files, debug.err and the memory report: written only as
// regular files, never through a link or into a FIFO, and kept in the user's
// state folder when the current folder takes no files.
#include "platform/logfile.h"

#include "errlog.h"
#include "memory.h"

#include "core_test_support.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

using coretest::FileExists;
using coretest::ReadFile;
using coretest::TempDir;
using coretest::WriteFile;

constexpr char kLogName[] = "debug.err";
constexpr char kReportName[] = "report.txt";
constexpr char kVictimText[] = "someone else's file\n";
constexpr char kPackageCopy[] = "left in the package folder\n";
// A child still running after this long is stuck in an open or a write; the
// alarm only ends a hang, a passing run never waits for it.
constexpr unsigned kHangLimitSeconds = 10;
constexpr uid_t kNobody = 65534;
constexpr gid_t kNoGroup = 65534;

mode_t FileType(const std::string& path)
{
    struct stat st{};
    if (lstat(path.c_str(), &st) != 0)
        return 0;
    return st.st_mode & S_IFMT;
}

// The memory manager in tracked mode with one live block, in a forked child
// whatever the parent left behind.
void OneLiveBlock()
{
    MemState.initialised = 0;
    MemInit(0xFFFFFFFF);
    MemAlloc(64, "t", "..\\zarn\\optperf", 98);
}

// A fresh choice of folder and no messages counted yet: what a run starts with.
void StartRun()
{
    LogFileReset();
    errorCount = 0;
}

// What a run does with each of its files.
void WriteTheLog()
{
    LogError("init_instance failed");
    LogError("init_dd failed");
    ReportErrorLog();
}

void WriteTheReport()
{
    OneLiveBlock();
    MemDump(kReportName);
}

// ---------------------------------------------------------------------------
// Something other than a regular file in the file's place

struct Plant {
    const char* label;
    // Makes the thing at path; false when this system cannot (then skipped).
    bool (*make)(const std::string& path);
    // The FIFO gets a reader for the child's lifetime, so that an open that
    // does not wait would still succeed and a write would go into it.
    bool reader;
};

const Plant kPlants[] = {
    {"FIFO without a reader", [](const std::string& p) { return mkfifo(p.c_str(), 0666) == 0; }, false},
    {"FIFO with a reader", [](const std::string& p) { return mkfifo(p.c_str(), 0666) == 0; }, true},
    {"link to a file", [](const std::string& p) { return symlink("../victim", p.c_str()) == 0; }, false},
    {"link to no file yet", [](const std::string& p) { return symlink("../newvictim", p.c_str()) == 0; }, false},
    {"link to /dev/null", [](const std::string& p) { return symlink("/dev/null", p.c_str()) == 0; }, false},
    {"device", [](const std::string& p) { return mknod(p.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0; }, false},
    {"folder", [](const std::string& p) { return mkdir(p.c_str(), 0777) == 0; }, false},
};

struct Target {
    const char* name;
    void (*write)();
};

const Target kTargets[] = {
    {kLogName, WriteTheLog},
    {kReportName, WriteTheReport},
};

TEST(OwnFilesDeathTest, SomethingOtherThanARegularFileIsLeftAloneAndTheRunGoesOn)
{
    for (const Target& target : kTargets) {
        for (const Plant& plant : kPlants) {
            SCOPED_TRACE(std::string(target.name) + " as " + plant.label);
            TempDir dir;
            const std::string run = dir.File("run");
            std::filesystem::create_directory(run);
            WriteFile(dir.File("victim"), kVictimText);
            const std::string planted = run + "/" + target.name;
            if (!plant.make(planted)) {
                std::printf("  (%s: cannot be made here, skipped)\n", plant.label);
                continue;
            }
            const mode_t type = FileType(planted);
            int reader = -1;
            if (plant.reader)
                reader = open(planted.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);

            const std::string line =
                std::string("^KEST_W95: ") + target.name + " is not written: it is not a regular file\n$";
            EXPECT_EXIT(
                {
                    alarm(kHangLimitSeconds);
                    coretest::EnterChildDir(run);
                    StartRun();
                    target.write();
                    std::exit(errorCount);
                },
                ::testing::ExitedWithCode(0), line);

            if (reader >= 0) {
                char buffer[64];
                EXPECT_LE(read(reader, buffer, sizeof buffer), 0) << "written into the FIFO";
                close(reader);
            }
            EXPECT_EQ(ReadFile(dir.File("victim")), kVictimText);
            EXPECT_FALSE(FileExists(dir.File("newvictim")));
            EXPECT_EQ(FileType(planted), type) << "the planted thing was replaced";
            EXPECT_EQ(ReadFile(run + "/stdout.txt"), "") << "a hint for a log that was not kept";
        }
    }
}

class OwnFilesTest : public ::testing::Test {
protected:
    void SetUp() override { StartRun(); }
    void TearDown() override
    {
        StartRun();
        MemState.initialised = 0;
    }

    TempDir dir_;
    coretest::ScopedCwd cwd_{dir_.path()};
};

TEST_F(OwnFilesTest, TheLossIsToldOnceWhileTheLogStaysUnwritable)
{
    std::filesystem::create_directory(kLogName);
    coretest::StreamCapture err(stderr);
    for (int i = 0; i < 3; ++i)
        LogError("lost");
    EXPECT_EQ(err.Finish(), "KEST_W95: debug.err is not written: it is not a regular file\n");
    EXPECT_EQ(errorCount, 0);
}

TEST_F(OwnFilesTest, AnOlderReportIsReplacedWhole)
{
    WriteFile(kReportName, std::string(4096, 'x'));
    OneLiveBlock();
    MemDump(kReportName);
    const std::string report = ReadFile(kReportName);
    EXPECT_EQ(coretest::SplitLines(report).size(), 1u) << report;
    EXPECT_NE(report.find(" :      64 : optperf:98 : Mem\n"), std::string::npos) << report;
}

TEST_F(OwnFilesTest, ClearingDeletesALinkButNotWhatItPointsAt)
{
    WriteFile("victim", kVictimText);
    ASSERT_EQ(symlink("victim", kLogName), 0);
    ClearErrorLog();
    EXPECT_EQ(FileType(kLogName), 0u);
    EXPECT_EQ(ReadFile("victim"), kVictimText);
}

// ---------------------------------------------------------------------------
// The folder: the current one where it takes files, else the state folder

struct FolderCase {
    const char* label;
    bool currentWritable;
    const char* xdgStateHome; // below the open folder; null: unset
    bool xdgRelative;         // given as it stands, a relative path
    const char* expected;     // below the open folder; empty: the current folder
};

const FolderCase kFolderCases[] = {
    {"XDG_STATE_HOME set", false, "xdg", false, "xdg/korrindemo"},
    {"XDG_STATE_HOME with a trailing slash", false, "xdg/", false, "xdg/korrindemo"},
    {"XDG_STATE_HOME unset", false, nullptr, false, "home/.local/state/korrindemo"},
    {"XDG_STATE_HOME relative", false, "xdg", true, "home/.local/state/korrindemo"},
    {"current folder writable", true, "xdg", false, ""},
};

// The folders of one run: "pkg", the current folder, which the run may not
// write to unless told; "open", where anyone may make folders, holding the
// state folders and the child's standard output.
class RunFolders {
public:
    explicit RunFolders(bool currentWritable)
    {
        // Searchable by the unprivileged child.
        chmod(dir_.path().c_str(), 0755);
        std::filesystem::create_directory(pkg());
        std::filesystem::create_directory(open());
        chmod(open().c_str(), 0777);
        if (!currentWritable)
            WriteFile(pkg() + "/" + kLogName, kPackageCopy);
        chmod(pkg().c_str(), currentWritable ? 0777 : 0555);
    }
    ~RunFolders() { chmod(pkg().c_str(), 0755); }
    RunFolders(const RunFolders&) = delete;
    RunFolders& operator=(const RunFolders&) = delete;

    std::string pkg() const { return dir_.File("pkg"); }
    std::string open() const { return dir_.File("open"); }

private:
    TempDir dir_;
};

// In a child: standard output into out, then, when started as root, the
// rights of an ordinary user (root may write to any folder), then the run's
// current folder.
void EnterAsOrdinaryUser(const std::string& cwd, const std::string& out)
{
    if (std::freopen(out.c_str(), "w", stdout) == nullptr)
        std::_Exit(78);
    if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setresgid(kNoGroup, kNoGroup, kNoGroup) != 0 ||
                           setresuid(kNobody, kNobody, kNobody) != 0))
        std::_Exit(80);
    if (chdir(cwd.c_str()) != 0)
        std::_Exit(77);
}

TEST(OwnFilesDeathTest, AFolderThatTakesNoFilesSendsBothFilesToTheStateFolder)
{
    for (const FolderCase& c : kFolderCases) {
        SCOPED_TRACE(c.label);
        RunFolders folders(c.currentWritable);
        const std::string open = folders.open();
        const std::string xdg = c.xdgStateHome == nullptr ? ""
                                : c.xdgRelative            ? std::string(c.xdgStateHome)
                                                           : open + "/" + c.xdgStateHome;
        const std::string home = open + "/home";
        const std::string stateFolder = *c.expected ? open + "/" + c.expected : folders.pkg();
        EXPECT_EXIT(
            {
                EnterAsOrdinaryUser(folders.pkg(), open + "/stdout.txt");
                setenv("HOME", home.c_str(), 1);
                if (c.xdgStateHome != nullptr)
                    setenv("XDG_STATE_HOME", xdg.c_str(), 1);
                else
                    unsetenv("XDG_STATE_HOME");
                StartRun();
                LogError("an earlier line");
                ClearErrorLog();
                WriteTheLog();
                WriteTheReport();
                std::exit(errorCount);
            },
            ::testing::ExitedWithCode(3), "^$");

        EXPECT_EQ(ReadFile(stateFolder + "/" + kLogName), "init_instance failed\ninit_dd failed\n");
        EXPECT_NE(ReadFile(stateFolder + "/" + kReportName).find("optperf:98"), std::string::npos);
        const std::string hintName = *c.expected ? stateFolder + "/" + kLogName : kLogName;
        EXPECT_EQ(ReadFile(open + "/stdout.txt"), "Debug error messages in " + hintName + " file\n");
        if (*c.expected) {
            EXPECT_EQ(ReadFile(folders.pkg() + "/" + kLogName), kPackageCopy);
            EXPECT_EQ(std::filesystem::status(stateFolder).permissions(), std::filesystem::perms::owner_all);
        } else {
            EXPECT_FALSE(FileExists(open + "/xdg")) << "a state folder made for nothing";
        }
    }
}

TEST(OwnFilesDeathTest, ClearingAloneMakesNoStateFolder)
{
    RunFolders folders(false);
    const std::string xdg = folders.open() + "/xdg";
    EXPECT_EXIT(
        {
            EnterAsOrdinaryUser(folders.pkg(), folders.open() + "/stdout.txt");
            setenv("XDG_STATE_HOME", xdg.c_str(), 1);
            StartRun();
            ClearErrorLog();
            ReportErrorLog();
            std::exit(errorCount);
        },
        ::testing::ExitedWithCode(0), "^$");
    EXPECT_FALSE(FileExists(xdg));
    EXPECT_EQ(ReadFile(folders.pkg() + "/" + kLogName), kPackageCopy);
}

TEST(OwnFilesDeathTest, AStateFolderThatIsALinkIsNotFollowed)
{
    RunFolders folders(false);
    const std::string xdg = folders.open() + "/xdg";
    const std::string elsewhere = folders.open() + "/elsewhere";
    std::filesystem::create_directories(xdg);
    std::filesystem::create_directories(elsewhere);
    chmod(elsewhere.c_str(), 0777);
    ASSERT_EQ(symlink(elsewhere.c_str(), (xdg + "/korrindemo").c_str()), 0);
    EXPECT_EXIT(
        {
            EnterAsOrdinaryUser(folders.pkg(), folders.open() + "/stdout.txt");
            setenv("XDG_STATE_HOME", xdg.c_str(), 1);
            StartRun();
            WriteTheLog();
            std::exit(errorCount);
        },
        ::testing::ExitedWithCode(0),
        "^KEST_W95: " + xdg + "/korrindemo/debug.err is not written: it is a symbolic link\n$");
    EXPECT_TRUE(std::filesystem::is_empty(elsewhere));
    EXPECT_EQ(ReadFile(folders.open() + "/stdout.txt"), "");
}

} // namespace
