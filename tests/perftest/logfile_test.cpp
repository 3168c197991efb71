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
#include <pwd.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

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
    const char* why;  // as standard error gives it
};

constexpr char kNotAFile[] = "it is not a regular file";

const Plant kPlants[] = {
    {"FIFO without a reader", [](const std::string& p) { return mkfifo(p.c_str(), 0666) == 0; }, false, kNotAFile},
    {"FIFO with a reader", [](const std::string& p) { return mkfifo(p.c_str(), 0666) == 0; }, true, kNotAFile},
    {"link to a file", [](const std::string& p) { return symlink("../victim", p.c_str()) == 0; }, false, kNotAFile},
    {"link to no file yet", [](const std::string& p) { return symlink("../newvictim", p.c_str()) == 0; }, false,
     kNotAFile},
    {"link to /dev/null", [](const std::string& p) { return symlink("/dev/null", p.c_str()) == 0; }, false, kNotAFile},
    {"device", [](const std::string& p) { return mknod(p.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0; }, false,
     kNotAFile},
    {"folder", [](const std::string& p) { return mkdir(p.c_str(), 0777) == 0; }, false, kNotAFile},
    // Another name of the victim, of the same user: writing it writes the victim.
    {"hard link to a file",
     [](const std::string& p) {
         return link((std::filesystem::path(p).parent_path().parent_path() / "victim").c_str(), p.c_str()) == 0;
     },
     false, "it is a hard link"},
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

            const std::string line = std::string("^KEST_W95: ") + target.name + " is not written: " + plant.why + "\n$";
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

// The start-up clean-up deletes the user's own log and nothing else of that
// name.
TEST_F(OwnFilesTest, ClearingDeletesOnlyTheUsersOwnLog)
{
    struct Case {
        const char* what;
        void (*make)();
        bool deleted;
    };
    std::vector<Case> cases = {
        {"the user's log", [] { WriteFile(kLogName, "old line\n"); }, true},
        {"a link", [] { EXPECT_EQ(symlink("victim", kLogName), 0); }, false},
        {"a FIFO", [] { EXPECT_EQ(mkfifo(kLogName, 0666), 0); }, false},
        {"a folder", [] { EXPECT_EQ(mkdir(kLogName, 0777), 0); }, false},
        {"a hard link", [] { EXPECT_EQ(link("victim", kLogName), 0); }, false},
    };
    if (geteuid() == 0) {
        // Only root can give a file to another user.
        cases.push_back({"another user's file", [] {
                             WriteFile(kLogName, "old line\n");
                             EXPECT_EQ(chown(kLogName, kNobody, kNoGroup), 0);
                         },
                         false});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFile("victim", kVictimText);
        c.make();
        const mode_t type = FileType(kLogName);
        ASSERT_NE(type, 0u);
        ClearErrorLog();
        EXPECT_EQ(FileType(kLogName), c.deleted ? 0u : type);
        EXPECT_EQ(ReadFile("victim"), kVictimText);
        std::filesystem::remove(kLogName);
    }
}

// What a child process wrote to standard error, and how it ended.
struct ChildRun {
    int status = 0;
    std::string err;
};

// Writes the log and the memory report in a child whose files may grow to
// `limit` bytes at most (RLIMIT_FSIZE: the write that crosses the limit is
// cut short, those after it fail with EFBIG, as on a full disk). Its
// standard error goes through a pipe, which no limit cuts.
ChildRun WriteBothUnderAFileSizeLimit(const std::string& dir, rlim_t limit)
{
    int ends[2];
    if (pipe(ends) != 0)
        return {-1, "no pipe"};
    const pid_t child = fork();
    if (child == 0) {
        dup2(ends[1], STDERR_FILENO);
        close(ends[0]);
        close(ends[1]);
        coretest::EnterChildDir(dir);
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit size;
        size.rlim_cur = size.rlim_max = limit;
        if (setrlimit(RLIMIT_FSIZE, &size) != 0)
            std::_Exit(79);
        StartRun();
        WriteTheLog();
        WriteTheReport();
        std::exit(errorCount);
    }
    close(ends[1]);
    ChildRun run;
    char buffer[256];
    for (ssize_t n; (n = read(ends[0], buffer, sizeof buffer)) > 0;)
        run.err.append(buffer, static_cast<size_t>(n));
    close(ends[0]);
    waitpid(child, &run.status, 0);
    return run;
}

// A write that fails loses the line, which is not counted, and standard
// error says so once a file.
TEST(OwnFilesDeathTest, AWriteThatFailsIsToldOnce)
{
    struct Case {
        const char* what;
        rlim_t limit;
    };
    const Case cases[] = {
        {"no byte fits", 0},
        {"a short write", 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        WriteFile(dir.File(kLogName), "0123456789");
        const ChildRun run = WriteBothUnderAFileSizeLimit(dir.path(), c.limit);
        EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0) << "status " << run.status;
        EXPECT_EQ(run.err, "KEST_W95: debug.err is not written: File too large\n"
                           "KEST_W95: report.txt is not written: File too large\n");
        EXPECT_EQ(ReadFile(dir.File("stdout.txt")), "") << "a hint for lines that were lost";
    }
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
// rights of an ordinary user (root may write to any folder; nobody unless
// another user is named), then the run's current folder.
void EnterAsOrdinaryUser(const std::string& cwd, const std::string& out, uid_t uid = kNobody, gid_t gid = kNoGroup)
{
    if (std::freopen(out.c_str(), "w", stdout) == nullptr)
        std::_Exit(78);
    if (geteuid() == 0 &&
        (setgroups(0, nullptr) != 0 || setresgid(gid, gid, gid) != 0 || setresuid(uid, uid, uid) != 0))
        std::_Exit(80);
    if (chdir(cwd.c_str()) != 0)
        std::_Exit(77);
}

// Gives something the test made to the ordinary user of EnterAsOrdinaryUser
// (nobody when the test runs as root; else it is the test's own already).
bool GiveToOrdinaryUser(const std::string& path)
{
    return geteuid() != 0 || chown(path.c_str(), kNobody, kNoGroup) == 0;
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
    ASSERT_TRUE(GiveToOrdinaryUser(xdg));
    // Whatever the umask: only the link is at stake here.
    chmod(xdg.c_str(), 0755);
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

// A state folder that is not the user's, or that others may write to (the
// korrindemo folder or the folder it is in), is not used: someone else could
// have put a file or a link in it. One line a file says why; the log is lost.
TEST(OwnFilesDeathTest, AStateFolderThatOthersMayChangeIsNotUsed)
{
    const bool root = geteuid() == 0;
    struct Case {
        const char* what;
        mode_t baseMode;
        bool baseTheUsers;
        mode_t stateMode;  // 0: not there yet
        bool stateTheUsers;
        bool xdg;             // the base is XDG_STATE_HOME, else ~/.local/state
        bool stateFolderWhy;  // the line names the korrindemo folder, else the base
        bool othersMayWrite;  // the line's reason, else: another user's
    };
    std::vector<Case> cases = {
        {"XDG_STATE_HOME anyone may write to", 0777, true, 0, true, true, false, true},
        {"~/.local/state anyone may write to", 0777, true, 0, true, false, false, true},
        {"korrindemo anyone may write to", 0700, true, 0777, true, true, true, true},
    };
    if (root) {
        // Only root can make folders of another user's.
        cases.push_back({"XDG_STATE_HOME of another user's", 0755, false, 0755, true, true, false, false});
        cases.push_back({"korrindemo of another user's, with a log anyone may write", 0700, true, 0777, false, true,
                         true, false});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RunFolders folders(false);
        const std::string home = folders.open() + "/home";
        const std::string base = c.xdg ? folders.open() + "/xdg" : home + "/.local/state";
        const std::string state = base + "/korrindemo";
        std::filesystem::create_directories(base);
        for (std::string folder = base; folder != folders.open(); folder = std::filesystem::path(folder).parent_path()) {
            ASSERT_TRUE(GiveToOrdinaryUser(folder));
        }
        if (c.stateMode != 0) {
            std::filesystem::create_directory(state);
            WriteFile(state + "/" + kLogName, kVictimText);
            chmod((state + "/" + kLogName).c_str(), 0666);
            if (c.stateTheUsers) {
                ASSERT_TRUE(GiveToOrdinaryUser(state));
            }
            chmod(state.c_str(), c.stateMode);
        }
        if (!c.baseTheUsers) {
            ASSERT_EQ(chown(base.c_str(), 0, 0), 0);
        }
        chmod(base.c_str(), c.baseMode);

        const std::string named = c.stateFolderWhy ? state : base;
        const std::string why = c.othersMayWrite ? "others may write to the folder " + named
                                                 : "the folder " + named + " belongs to another user";
        EXPECT_EXIT(
            {
                EnterAsOrdinaryUser(folders.pkg(), folders.open() + "/stdout.txt");
                setenv("HOME", home.c_str(), 1);
                if (c.xdg)
                    setenv("XDG_STATE_HOME", base.c_str(), 1);
                else
                    unsetenv("XDG_STATE_HOME");
                StartRun();
                ClearErrorLog();
                WriteTheLog();
                WriteTheReport();
                std::exit(errorCount);
            },
            ::testing::ExitedWithCode(0),
            "^KEST_W95: " + state + "/debug.err is not written: " + why + "\n" + "KEST_W95: " + state +
                "/report.txt is not written: " + why + "\n$");
        EXPECT_EQ(ReadFile(folders.open() + "/stdout.txt"), "");
        if (c.stateMode != 0) {
            EXPECT_EQ(ReadFile(state + "/" + kLogName), kVictimText) << "the log in it was changed";
        } else {
            EXPECT_FALSE(FileExists(state)) << "a state folder made where others may write";
        }
        EXPECT_FALSE(FileExists(state + "/" + kReportName));
        chmod(base.c_str(), 0755);
    }
}

TEST(LogFile, AGroupHoldsTheUserAloneOnlyWhenNamedAfterThemWithNoOtherMember)
{
    struct Case {
        const char* what;
        const char* group;
        std::vector<std::string> members;
        std::vector<std::string> primaryUsers;
        bool alone;
    };
    const std::vector<Case> cases = {
        {"the user's own group, as adduser makes it", "alice", {}, {"alice"}, true},
        {"the user's own group, the user listed as its member too", "alice", {"alice"}, {"alice"}, true},
        {"the user's own group, the user only listed", "alice", {"alice"}, {}, true},
        {"named after the user, another member listed", "alice", {"alice", "bob"}, {"alice"}, false},
        {"named after the user, another user's primary group too", "alice", {}, {"alice", "bob"}, false},
        {"named after the user, holding no one", "alice", {}, {}, false},
        {"a shared group holding the user alone", "staff", {}, {"alice"}, false},
        {"a shared group", "users", {"alice", "bob"}, {}, false},
        {"a group named after another user", "bob", {}, {"alice"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(GroupHoldsTheUserAlone("alice", c.group, c.members, c.primaryUsers), c.alone);
    }
    EXPECT_FALSE(GroupHoldsTheUserAlone("", "", {}, {""}));
}

// A user, and the groups a folder of theirs may have, as the system has them.
struct GroupsOfAUser {
    uid_t uid = 0;
    gid_t primary = 0;
    std::vector<gid_t> own;     // the user's own group, when the system gives them one
    std::vector<gid_t> shared;  // groups that hold others too
};

// As root, the system user daemon, whose group of the same name Debian gives
// to it alone, and nobody's group "nogroup", which other system users have
// too; else the user running the test, with their own group when it is named
// after them and no one else lists it, and their other groups.
GroupsOfAUser GroupsToTry()
{
    GroupsOfAUser user;
    const passwd* entry = getpwnam("daemon");
    if (geteuid() != 0)
        entry = getpwuid(geteuid());
    if (entry == nullptr) {
        ADD_FAILURE() << "the running user or daemon is not in the user database";
        return user;
    }
    user.uid = entry->pw_uid;
    user.primary = entry->pw_gid;
    const std::string name = entry->pw_name;
    const group* primary = getgrgid(user.primary);
    if (primary != nullptr && name == primary->gr_name &&
        (primary->gr_mem[0] == nullptr || (name == primary->gr_mem[0] && primary->gr_mem[1] == nullptr)))
        user.own.push_back(user.primary);
    if (geteuid() == 0) {
        user.shared.push_back(kNoGroup);
    } else {
        std::vector<gid_t> groups(static_cast<std::size_t>(std::max(getgroups(0, nullptr), 0)));
        groups.resize(static_cast<std::size_t>(std::max(getgroups(static_cast<int>(groups.size()), groups.data()), 0)));
        for (gid_t g : groups) {
            if (g != user.primary)
                user.shared.push_back(g);
        }
        if (user.own.empty())
            user.shared.push_back(user.primary);
    }
    return user;
}

// A state base folder made under Debian's umask 0002 is group-writable: it is
// used when its group is the user's own, and refused, with the log lost,
// when that group holds others too. Under umask 0022 the group cannot write,
// and any group will do.
TEST(OwnFilesDeathTest, AGroupWritableStateFolderIsUsedOnlyWhenTheGroupIsTheUsersOwn)
{
    const GroupsOfAUser user = GroupsToTry();
    ASSERT_FALSE(user.own.empty() && user.shared.empty());
    for (const mode_t mask : {mode_t{0002}, mode_t{0022}}) {
        for (const bool own : {true, false}) {
            for (const gid_t gid : own ? user.own : user.shared) {
                SCOPED_TRACE(std::string(own ? "the user's own group " : "a shared group ") + std::to_string(gid) +
                             ", umask " + (mask == 0002 ? "0002" : "0022"));
                RunFolders folders(false);
                const std::string xdg = folders.open() + "/xdg";
                const mode_t before = umask(mask);
                ASSERT_EQ(mkdir(xdg.c_str(), 0777), 0);
                umask(before);
                ASSERT_EQ(chown(xdg.c_str(), geteuid() == 0 ? user.uid : static_cast<uid_t>(-1), gid), 0);
                const bool used = own || mask == 0022;
                const std::string state = xdg + "/korrindemo";
                const std::string lost = "KEST_W95: " + state + "/debug.err is not written: others may write to the folder " +
                                         xdg + ": its group is not the user's own\n";
                EXPECT_EXIT(
                    {
                        EnterAsOrdinaryUser(folders.pkg(), folders.open() + "/stdout.txt", user.uid, user.primary);
                        umask(mask);
                        setenv("XDG_STATE_HOME", xdg.c_str(), 1);
                        StartRun();
                        ClearErrorLog();
                        WriteTheLog();
                        std::exit(0);
                    },
                    ::testing::ExitedWithCode(0), used ? "^$" : "^" + lost + "$");
                if (used) {
                    EXPECT_EQ(ReadFile(state + "/" + kLogName), "init_instance failed\ninit_dd failed\n");
                    EXPECT_EQ(std::filesystem::status(state).permissions(), std::filesystem::perms::owner_all);
                } else {
                    EXPECT_FALSE(FileExists(state)) << "a state folder made where others may write";
                }
            }
        }
    }
}

// The line names what went wrong where the state folder was to be made, not
// what a later check of it found.
TEST(OwnFilesDeathTest, TheLineNamesWhyTheStateFolderCannotBeMade)
{
    RunFolders folders(false);
    const std::string readOnlyHome = folders.open() + "/readonly";
    std::filesystem::create_directory(readOnlyHome);
    chmod(readOnlyHome.c_str(), 0555);
    for (const std::string& home : {std::string("/nonexistent"), readOnlyHome}) {
        SCOPED_TRACE(home);
        EXPECT_EXIT(
            {
                EnterAsOrdinaryUser(folders.pkg(), folders.open() + "/stdout.txt");
                setenv("HOME", home.c_str(), 1);
                unsetenv("XDG_STATE_HOME");
                StartRun();
                LogError("init_instance failed");
                std::exit(errorCount);
            },
            ::testing::ExitedWithCode(0),
            "^KEST_W95: " + home + "/.local/state/korrindemo/debug.err is not written: Permission denied\n$");
    }
}

} // namespace
