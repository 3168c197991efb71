#include "vb/headless.h"
#include "vb/vb.h"

#include "vb_test_support.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <functional>
#include <mutex>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using vbtest::MakeDir;
using vbtest::ReadText;
using vbtest::TempDir;
using vbtest::WriteFile;
using vbtest::WriteProgram;
using Args = std::vector<std::string>;

int32_t ErrorNumberOf(const std::function<void()>& call)
{
    try {
        call();
    } catch (const vb::Error& e) {
        return e.Number;
    }
    return 0;
}

TEST(SplitArguments, FollowsTheCRuntimesRules)
{
    const std::pair<std::string, Args> cases[] = {
        {"", {}},
        {"   ", {}},
        {"/s rvdemo.reg", {"/s", "rvdemo.reg"}},
        {"  /s   rvdemo.reg  ", {"/s", "rvdemo.reg"}},
        {"\"a b\" c", {"a b", "c"}},
        {"a\"b c\"d", {"ab cd"}},
        {"\"\"", {""}},
        {"C:\\dir\\file.reg", {"C:\\dir\\file.reg"}},
        {"a\\\\\"b c\"", {"a\\b c"}},
        {"a\\\"b", {"a\"b"}},
        {"\"x\"\"y\"", {"x\"y"}},
        {"one;two", {"one;two"}},
        {"$(touch pwned) `id` | cat > f & && ||", {"$(touch", "pwned)", "`id`", "|", "cat", ">", "f", "&", "&&", "||"}},
        {"'single quoted'", {"'single", "quoted'"}},
        {"tab\tseparated", {"tab", "separated"}},
        {"trailing\\", {"trailing\\"}},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(vb::SplitArguments(text), expected) << text;
}

// A package folder with tiny programs that write down how they were started,
// a folder on PATH with programs of the same names, and a folder outside the
// package with more of them.
class ShellTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        out = outside / "out";
        MakeDir(out);
        WriteRecorder(dir / "demo3/KEST_W95");
        WriteRecorder(dir / "demo3/flip3d.exe");
        WriteRecorder(dir / "demo3/regedit");
        WriteRecorder(dir / "tools/tool.exe");
        WriteRecorder(dir / "my programs/the tool");
        WriteFile(dir / "demo3/readme", "not a program");
        MakeDir(dir / "demo3/folder");
        for (const char* name : {"regedit", "KEST_W95", "setup", "tool.exe"}) {
            WriteRecorder(outside / "bin" + "/" + name);
            WriteRecorder(outside / name);
        }
        std::filesystem::create_directory_symlink(outside.path(), dir / "demo3/link");
        ASSERT_EQ(chdir((dir / "demo3").c_str()), 0);
    }

    // A program that records its arguments (one per line), directory and
    // window state in files named after it. The name is written into it: a
    // script started from its open file sees itself as /dev/fd/N in $0.
    void WriteRecorder(const std::string& path)
    {
        const std::string f = out + "/" + std::filesystem::path(path).filename().string();
        WriteProgram(path, "#!/bin/sh\n"
                           "printf '%s\\n' \"$@\" > \"" + f + ".args\"\n"
                           "pwd > \"" + f + ".cwd\"\n"
                           "printf '%s' \"$KORRIN_WINDOW_STATE\" > \"" + f + ".state\"\n");
    }

    // Waits for a started program's record file to be written.
    std::string Await(const std::string& file)
    {
        std::string text;
        for (int i = 0; i < 500 && text.empty(); ++i) {
            text = ReadText(file);
            if (text.empty())
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return text;
    }

    TempDir dir;      // the package folder
    TempDir outside;  // anywhere else
    std::string out;
    vbtest::CwdGuard cwd;
    vbtest::AppPathGuard package{dir.path()};
    vbtest::EnvGuard path{"PATH", outside / "bin" + ":" + dir / "tools" + ":/usr/bin:/bin"};
};

TEST_F(ShellTest, FindProgramLooksInTheCurrentDirectoryOfThePackageOnly)
{
    const std::pair<std::string, std::string> cases[] = {
        {"KEST_W95", dir / "demo3/KEST_W95"},
        {"kest_w95", dir / "demo3/KEST_W95"},
        {"flip3d", dir / "demo3/flip3d.exe"},
        {"FLIP3D.EXE", dir / "demo3/flip3d.exe"},
        {"regedit.exe", dir / "demo3/regedit"},
        {"..\\tools\\tool", dir / "tools/tool.exe"},
        {dir.path() + "\\demo3\\flip3d", dir / "demo3/flip3d.exe"},
    };
    for (const auto& [name, program] : cases)
        EXPECT_EQ(vb::FindProgram(name), program) << name;
}

TEST_F(ShellTest, FindProgramRefusesWhatIsNotAProgramOfThePackage)
{
    vbtest::fs::create_symlink("loop", dir / "demo3/loop");
    const std::pair<std::string, int32_t> cases[] = {
        {"dxsetup", 53},
        {"readme", 5},
        {"folder", 53},
        {"loop", 53},
        {"..\\demo3\\missing", 53},
        {"", 53},
        // On PATH only, in a folder of the package or outside it: never looked at.
        {"tool", 53},
        {"setup", 53},
        // Outside the package, by a path or through a link that leads out.
        {outside / "setup", 53},
        {"..\\..\\" + std::filesystem::path(outside.path()).filename().string() + "\\setup", 53},
        {"link\\setup", 53},
    };
    for (const auto& [name, number] : cases)
        EXPECT_EQ(ErrorNumberOf([&] { vb::FindProgram(name); }), number) << name;
}

// A program file that is a symbolic link is started only when the file it
// leads to lies in the package, and then that very file is started. The
// planted programs write down that they ran; none of them may.
TEST_F(ShellTest, AProgramLinkedFromOutsideThePackageIsNeverStarted)
{
    auto planted = [&](const std::string& path, const std::string& tag) {
        WriteProgram(path, "#!/bin/sh\ntouch \"" + out + "/ran-" + tag + "\"\n");
    };
    MakeDir(dir / "demo4");
    planted(outside / "evil", "outside-evil");
    planted(outside / "evil_kest", "outside-evil_kest");
    planted(dir / "demo4/evil", "package-evil");
    vbtest::fs::create_symlink(outside / "evil", dir / "demo4/daruzad");
    vbtest::fs::create_symlink(vbtest::fs::relative(outside / "evil_kest", dir / "demo4"), dir / "demo4/KEST_W95");
    MakeDir(outside / "sub");
    vbtest::fs::create_directory_symlink(outside / "sub", dir / "demo4/link");
    ASSERT_EQ(chdir((dir / "demo4").c_str()), 0);

    const std::string refused[] = {
        "daruzad",                           // an absolute link to outside
        "KEST_W95",                          // ../../OUTSIDE/evil_kest
        "link\\..\\evil",                    // OUTSIDE/sub/../evil, whatever demo4/evil is
        dir.path() + "\\demo4\\daruzad.exe",  // by a full path, through the ".exe" variant
    };
    for (const std::string& name : refused) {
        EXPECT_EQ(ErrorNumberOf([&] { vb::FindProgram(name); }), 53) << name;
        EXPECT_EQ(ErrorNumberOf([&] { vb::Shell(name, vb::vbNormalFocus); }), 53) << name;
    }

    // A link inside the package to a program inside it: the program itself starts.
    vbtest::fs::create_symlink(dir / "demo3/flip3d.exe", dir / "demo4/rvdemo");
    vbtest::fs::create_symlink("../demo3", dir / "demo4/games");
    EXPECT_EQ(vb::FindProgram("rvdemo"), dir / "demo3/flip3d.exe");
    EXPECT_EQ(vb::FindProgram("games\\KEST_W95"), dir / "demo3/KEST_W95");
    vb::Shell("rvdemo x", vb::vbNormalFocus);
    EXPECT_EQ(Await(out + "/flip3d.exe.args"), "x\n");

    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    for (const char* tag : {"outside-evil", "outside-evil_kest", "package-evil"})
        EXPECT_FALSE(vbtest::fs::exists(out + "/ran-" + tag)) << tag << " ran";
}

// Swaps two names over and over, as someone with write access to the
// package folder can (renameat2 with RENAME_EXCHANGE), until it goes; then
// puts them back as they were.
class NameSwapper {
public:
    NameSwapper(std::string a, std::string b) : a_(std::move(a)), b_(std::move(b))
    {
        thread_ = std::thread([this] {
            while (!stop_)
                if (renameat2(AT_FDCWD, a_.c_str(), AT_FDCWD, b_.c_str(), RENAME_EXCHANGE) == 0)
                    swapped_ = !swapped_;
        });
    }
    ~NameSwapper()
    {
        stop_ = true;
        thread_.join();
        if (swapped_)
            renameat2(AT_FDCWD, a_.c_str(), AT_FDCWD, b_.c_str(), RENAME_EXCHANGE);
    }
    NameSwapper(const NameSwapper&) = delete;
    NameSwapper& operator=(const NameSwapper&) = delete;

private:
    std::string a_;
    std::string b_;
    std::atomic<bool> stop_ = false;
    bool swapped_ = false;
    std::thread thread_;
};

size_t LineCount(const std::string& path)
{
    const std::string text = ReadText(path);
    return static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
}

// The program is found and started as one file: while a loop swaps the
// program, or a folder on its way, with a link to a program or folder
// outside the package, a start runs the package's program or nothing, never
// the outside one.
TEST_F(ShellTest, ALinkSwappedInWhileAProgramStartsNeverStartsAProgramOutsideThePackage)
{
    constexpr int kStarts = 200;
    const std::string inside = out + "/inside";
    const std::string outsideRuns = out + "/outside";
    MakeDir(dir / "demo4");
    WriteProgram(dir / "demo4/daruzad", "#!/bin/sh\necho started >> \"" + inside + "\"\n");
    WriteProgram(outside / "folder/daruzad", "#!/bin/sh\necho started >> \"" + outsideRuns + "\"\n");
    vbtest::fs::create_symlink(outside / "folder/daruzad", dir / "demo4/swap");
    vbtest::fs::create_directory_symlink(outside / "folder", dir / "swap4");

    struct Case {
        const char* what;
        std::string swapped;  // exchanged with a link of the same folder
        std::string link;
        std::string currentDirectory;
        std::string name;
    };
    const Case cases[] = {
        {"the program", dir / "demo4/daruzad", dir / "demo4/swap", dir / "demo4", "daruzad"},
        {"its folder, the current one", dir / "demo4", dir / "swap4", dir / "demo4", "daruzad"},
        {"its folder, on the path", dir / "demo4", dir / "swap4", dir.path(), dir.path() + "\\demo4\\daruzad"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(inside);
        std::filesystem::remove(outsideRuns);
        ASSERT_EQ(chdir(c.currentDirectory.c_str()), 0);
        std::atomic<int> ended = 0;
        int started = 0;
        auto start = [&] {
            vb::SpawnProgram(vb::PrepareProgramStart(c.name, vb::vbNormalFocus), [&ended](int64_t) { ++ended; });
            ++started;
        };
        {
            NameSwapper swapper(c.swapped, c.link);
            for (int i = 0; i < kStarts; ++i) {
                try {
                    start();
                } catch (const vb::Error& e) {
                    // Refused while a link stood in the program's place.
                    EXPECT_EQ(e.Number, 53);
                }
            }
        }
        // With the names back in their places the program starts as ever.
        ASSERT_NO_THROW(start());
        for (int i = 0; i < 3000 && ended < started; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ASSERT_EQ(ended, started) << "programs still running";
        EXPECT_EQ(LineCount(outsideRuns), 0u) << "starts of the outside program, of " << started;
        EXPECT_EQ(LineCount(inside), static_cast<size_t>(started)) << "every start ran the package's program";
    }
}

TEST_F(ShellTest, ABareNameFindsNothingWhileTheCurrentDirectoryIsOutsideThePackage)
{
    // A failed folder change leaves the launcher wherever the user started it.
    ASSERT_EQ(chdir(outside.path().c_str()), 0);
    for (const char* name : {"setup", "KEST_W95", "regedit"})
        EXPECT_EQ(ErrorNumberOf([&] { vb::FindProgram(name); }), 53) << name;
    EXPECT_EQ(vb::FindProgram(dir.path() + "\\demo3\\KEST_W95"), dir / "demo3/KEST_W95")
        << "a path into the package still works";

    // The package folder itself counts as inside.
    ASSERT_EQ(chdir(dir.path().c_str()), 0);
    EXPECT_EQ(vb::FindProgram("demo3\\regedit"), dir / "demo3/regedit");
}

// Only what lies beneath the package folder is held to it: the folder itself
// may be reached through links, as through the command's link in /usr/games.
TEST_F(ShellTest, APackageFolderReachedThroughALinkIsThePackage)
{
    const std::string alias = outside / "alias";
    vbtest::fs::create_directory_symlink(dir.path(), alias);
    vbtest::AppPathGuard aliased(alias);
    EXPECT_EQ(vb::FindProgram("KEST_W95"), dir / "demo3/KEST_W95");
    EXPECT_EQ(vb::FindProgram(alias + "\\demo3\\flip3d"), dir / "demo3/flip3d.exe");
    vbtest::fs::create_symlink(alias + "/demo3/regedit", dir / "demo3/by-alias");
    EXPECT_EQ(vb::FindProgram("by-alias"), dir / "demo3/regedit");
    EXPECT_EQ(ErrorNumberOf([] { vb::FindProgram("link\\setup"); }), 53);
}

TEST_F(ShellTest, ARemovedCurrentDirectoryIsAPathNotFound)
{
    MakeDir(dir / "demo3/gone");
    ASSERT_EQ(chdir((dir / "demo3/gone").c_str()), 0);
    std::filesystem::remove(dir / "demo3/gone");
    for (const std::string& name : {std::string("KEST_W95"), dir.path() + "\\demo3\\KEST_W95"})
        EXPECT_EQ(ErrorNumberOf([&] { vb::Shell(name, vb::vbNormalFocus); }), 76) << name;
}

TEST_F(ShellTest, PrepareTakesTheFirstWordAsTheProgramWithoutAShell)
{
    struct Case {
        std::string commandLine;
        std::string program;
        Args arguments;
    };
    const Case cases[] = {
        {"KEST_W95", dir / "demo3/KEST_W95", {}},
        {"regedit /s rvdemo1.reg", dir / "demo3/regedit", {"/s", "rvdemo1.reg"}},
        {"  flip3d  ", dir / "demo3/flip3d.exe", {}},
        {"\"" + dir.path() + "/my programs/the tool\" a \"b c\"", dir / "my programs/the tool", {"a", "b c"}},
        {"\"" + dir.path() + "\\my programs\\the tool\" x;y", dir / "my programs/the tool", {"x;y"}},
        {"regedit $(touch pwned);rm -rf x", dir / "demo3/regedit", {"$(touch", "pwned);rm", "-rf", "x"}},
        {"regedit\t/s", dir / "demo3/regedit", {"/s"}},
    };
    for (const Case& c : cases) {
        const vb::ProgramStart start = vb::PrepareProgramStart(c.commandLine, vb::vbNormalFocus);
        EXPECT_EQ(start.Program, c.program) << c.commandLine;
        EXPECT_EQ(start.Arguments, c.arguments) << c.commandLine;
        EXPECT_EQ(start.CommandLine, c.commandLine);
        EXPECT_EQ(start.CurrentDirectory, dir / "demo3");
    }
    EXPECT_EQ(ErrorNumberOf([] { vb::PrepareProgramStart("", 1); }), 5);
    EXPECT_EQ(ErrorNumberOf([] { vb::PrepareProgramStart("KEST_W95", 7); }), 5);
    EXPECT_EQ(ErrorNumberOf([] { vb::PrepareProgramStart("KEST_W95", 5); }), 5);
    EXPECT_EQ(ErrorNumberOf([] { vb::PrepareProgramStart("rvdemo", 1); }), 53);
}

TEST_F(ShellTest, ABlankEndsAnUnquotedProgramNameWhateverFollows)
{
    // Neither "my programs\the tool" unquoted nor a planted "regedit /s"
    // (a folder "regedit " holding a program "s") is ever taken for the program.
    WriteRecorder(dir / "demo5/regedit /s");
    ASSERT_EQ(chdir((dir / "demo5").c_str()), 0);
    EXPECT_EQ(ErrorNumberOf([] { vb::PrepareProgramStart("regedit /s rvdemo.reg", 2); }), 53);
    EXPECT_EQ(ErrorNumberOf([] { vb::Shell("regedit /s rvdemo.reg", 2); }), 53);
    EXPECT_EQ(ErrorNumberOf([&] { vb::PrepareProgramStart(dir.path() + "\\my programs\\the tool x", 1); }), 53);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(vbtest::fs::exists(out + "/s.args")) << "the planted program ran";
}

TEST_F(ShellTest, ShellStartsTheProgramWithItsArgumentsLiterally)
{
    const int64_t pid = vb::Shell("regedit /s \"rv demo.reg\" $(touch pwned) ;touch pwned2", vb::vbMinimizedFocus);
    EXPECT_GT(pid, 0);
    EXPECT_EQ(Await(out + "/regedit.state"), "2");
    EXPECT_EQ(ReadText(out + "/regedit.args"), "/s\nrv demo.reg\n$(touch\npwned)\n;touch\npwned2\n");
    EXPECT_EQ(ReadText(out + "/regedit.cwd"), dir / "demo3" + "\n") << "the current directory is inherited";
    EXPECT_FALSE(vbtest::fs::exists(dir / "demo3/pwned"));
    EXPECT_FALSE(vbtest::fs::exists(dir / "demo3/pwned2"));
}

TEST_F(ShellTest, TheWindowStateReachesTheProgram)
{
    vb::Shell("KEST_W95", vb::vbMaximizedFocus);
    EXPECT_EQ(Await(out + "/KEST_W95.state"), "3");
    EXPECT_EQ(ReadText(out + "/KEST_W95.args"), "\n") << "no arguments";
}

TEST_F(ShellTest, FinishedProgramsAreReaped)
{
    const pid_t pid = static_cast<pid_t>(vb::Shell("flip3d", vb::vbNormalFocus));
    Await(out + "/flip3d.exe.state");
    // The reaper waits for the program; once it has, the process is gone
    // rather than a zombie, and our own waitpid finds no such child.
    bool gone = false;
    for (int i = 0; i < 500 && !gone; ++i) {
        gone = !vbtest::fs::exists("/proc/" + std::to_string(pid));
        if (!gone)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(gone);
    int status = 0;
    EXPECT_EQ(waitpid(pid, &status, WNOHANG), -1);
}

// What the end of a started program reported, filled in on the reaping
// thread.
struct EndReport {
    std::mutex mutex;
    std::condition_variable changed;
    int calls = 0;
    int64_t processId = 0;
    std::thread::id thread;
    bool processWasGone = false;

    bool AwaitCall(std::chrono::seconds limit)
    {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, limit, [&] { return calls > 0; });
    }
    int Calls()
    {
        std::lock_guard lock(mutex);
        return calls;
    }
};

TEST_F(ShellTest, TheEndOfAStartedProgramIsReportedOnTheReapingThreadOnceItIsGone)
{
    // The program says it runs, then waits until the test opens its gate.
    WriteProgram(dir / "demo3/gated",
                 "#!/bin/sh\n"
                 "printf running > \"" + out + "/gated.running\"\n"
                 "while [ ! -e \"" + out + "/gate\" ]; do sleep 0.01; done\n"
                 "exit 3\n");
    EndReport report;
    const int64_t pid = vb::SpawnProgram(vb::PrepareProgramStart("gated", vb::vbNormalFocus), [&report](int64_t ended) {
        std::lock_guard lock(report.mutex);
        ++report.calls;
        report.processId = ended;
        report.thread = std::this_thread::get_id();
        // Reaped, not a zombie: no process of that id is left.
        report.processWasGone = kill(static_cast<pid_t>(ended), 0) != 0 && errno == ESRCH;
        report.changed.notify_all();
    });
    ASSERT_GT(pid, 0);
    // Start returned while the program still waits at its gate.
    EXPECT_FALSE(vbtest::fs::exists(out + "/gate"));
    ASSERT_EQ(Await(out + "/gated.running"), "running");
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(report.Calls(), 0) << "reported while the program still runs";
    EXPECT_TRUE(vbtest::fs::exists("/proc/" + std::to_string(pid)));

    WriteFile(out + "/gate", "");
    ASSERT_TRUE(report.AwaitCall(std::chrono::seconds(10))) << "the end was never reported";
    std::lock_guard lock(report.mutex);
    EXPECT_EQ(report.calls, 1);
    EXPECT_EQ(report.processId, pid);
    EXPECT_NE(report.thread, std::this_thread::get_id());
    EXPECT_TRUE(report.processWasGone) << "reported before the program was reaped";
}

TEST_F(ShellTest, AFailingEndListenerDoesNotEndTheLauncher)
{
    std::atomic<bool> called = false;
    vb::SpawnProgram(vb::PrepareProgramStart("flip3d", vb::vbNormalFocus), [&called](int64_t) {
        called = true;
        throw std::runtime_error("listener failed");
    });
    for (int i = 0; i < 500 && !called; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(called);
    // Still here: the exception stayed on the reaping thread.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
}

TEST_F(ShellTest, AProgramThatCannotStartRaises)
{
    // Found and executable, but the exec itself fails: its error comes back
    // from the new process.
    WriteProgram(dir / "demo3/garbage", std::string("\x7f" "ELF not really", 15));
    WriteProgram(dir / "demo3/orphan", "#!/nonexistent/interpreter\n");
    const std::pair<std::string, int32_t> cases[] = {
        {"dxsetup", 53},
        {"readme", 5},
        {"garbage", 5},
        {"orphan", 53},
    };
    for (const auto& [name, number] : cases)
        EXPECT_EQ(ErrorNumberOf([&] { vb::Shell(name, vb::vbNormalFocus); }), number) << name;
}

// A compiled program starts from its open file as a script does, and
// inherits no descriptor of the launcher's beyond the standard streams.
TEST_F(ShellTest, AProgramGetsItsArgumentsButNoDescriptorOfTheLaunchers)
{
    vbtest::fs::copy_file("/bin/sh", dir / "demo3/shell");
    chmod((dir / "demo3/shell").c_str(), 0755);
    WriteFile(dir / "demo3/list", "ls /proc/$$/fd > \"$1.part\" && mv \"$1.part\" \"$1\"\n");
    constexpr int kOurs = 200;
    ASSERT_EQ(dup2(STDERR_FILENO, kOurs), kOurs);  // not closed at exec
    vb::Shell("shell list \"" + out + "/compiled.fds\"", vb::vbNormalFocus);
    const std::string listed = Await(out + "/compiled.fds");
    close(kOurs);
    std::set<std::string> descriptors;
    std::istringstream lines(listed);
    for (std::string line; std::getline(lines, line);)
        descriptors.insert(line);
    for (const char* stream : {"0", "1", "2"})
        EXPECT_EQ(descriptors.count(stream), 1u) << listed;
    EXPECT_EQ(descriptors.count(std::to_string(kOurs)), 0u) << listed;
}

TEST_F(ShellTest, TheHeadlessToolkitRecordsInsteadOfStarting)
{
    vb::HeadlessToolkit tk;
    const int64_t task = vb::Shell("regedit /s rvdemo1.reg", vb::vbMinimizedFocus);
    EXPECT_GT(task, 0);
    vb::ChDir(dir.path() + "\\DEMO3\\..");
    vb::Shell("demo3\\KEST_W95", vb::vbMaximizedFocus);
    ASSERT_EQ(tk.ProgramStarts().size(), 2u);
    const vb::ProgramStart& first = tk.ProgramStarts()[0];
    EXPECT_EQ(first.CommandLine, "regedit /s rvdemo1.reg");
    EXPECT_EQ(first.WindowState, 2);
    EXPECT_EQ(first.CurrentDirectory, dir / "demo3");
    EXPECT_EQ(first.Program, dir / "demo3/regedit");
    EXPECT_EQ(first.Arguments, (Args{"/s", "rvdemo1.reg"}));
    EXPECT_EQ(tk.ProgramStarts()[1].CurrentDirectory, dir.path());
    EXPECT_EQ(tk.ProgramStarts()[1].WindowState, 3);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(vbtest::fs::exists(out + "/regedit.args")) << "nothing was started";

    EXPECT_EQ(ErrorNumberOf([] { vb::Shell("rvdemo", 1); }), 53) << "a missing program still fails";
    tk.FailNext(vb::Service::Shell, 53);
    EXPECT_EQ(ErrorNumberOf([] { vb::Shell("regedit", 1); }), 53);
    EXPECT_EQ(tk.ProgramStarts().size(), 2u);

    tk.StartProgramsForReal(true);
    vb::ChDir("demo3");
    vb::Shell("regedit real", 1);
    EXPECT_EQ(Await(out + "/regedit.args"), "real\n");
}

}  // namespace
