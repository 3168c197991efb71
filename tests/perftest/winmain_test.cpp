/*
 * These tests exercise the performance test's entry point and its helpers: fatal exit, the
 * settings calls, command-line parsing, start-up and shut-down of the window and drawing platform,
 * and the main loop's key handling and waiting. Tests that must watch the process end use
 * EXPECT_EXIT, which runs the block in a child process. The child first enters a temporary
 * directory, so the parent can read back the files the child leaves there, such as stdout.txt,
 * stderr.txt and atexit.txt. The WinMain and loop fixtures derive from ProgramTest. Its session
 * feeds scripted keys and window messages by pass or by millisecond, and it records platform
 * calls, shown frames, pump times and waits for the assertions.
 */
#include "winmain.h"

#include "errlog.h"
#include "gfwrite.h"
#include "memory.h"
#include "raster/ripple.h"
#include "raster/spans.h"
#include "respack.h"

#include "core_test_support.h"
#include "program_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using coretest::ReadFile;
using coretest::TempDir;

// The shell sees only the low eight bits of the exit status, so 999 arrives as 999 - 3 * 256 =
// 231, while 0 and 1 pass through unchanged.
TEST(FatalExitDeathTest, ExitCodeReachesTheShellModulo256)
{
    // Ties the 231 expected below to the constant FatalExit is normally given.
    static_assert(kFatalExitCode == 999);
    struct Case {
        int code;
        int status;
    };
    // errorCount is cleared in each child so that the hint stays out of stdout.txt.
    for (const Case c : {Case{999, 231}, Case{1, 1}, Case{0, 0}}) {
        SCOPED_TRACE(c.code);
        TempDir dir;
        EXPECT_EXIT(
            {
                coretest::EnterChildDir(dir.path());
                errorCount = 0;
                FatalExit(c.code);
            },
            ::testing::ExitedWithCode(c.status), "");
        // Nothing was logged: no hint.
        EXPECT_EQ(ReadFile(dir.File("stdout.txt")), "");
    }
}

TEST(FatalExitDeathTest, HintIsPrintedWhenSomethingWasLogged)
{
    TempDir dir;
    // One LogError call is enough for FatalExit to print the hint line to stdout.
    EXPECT_EXIT(
        {
            coretest::EnterChildDir(dir.path());
            LogError("init_dd failed");
            FatalExit(kFatalExitCode);
        },
        ::testing::ExitedWithCode(231), "");
    EXPECT_EQ(ReadFile(dir.File("stdout.txt")), "Debug error messages in debug.err file\n");
}

// Runs at exit() inside the child, after FatalExit has done its part.
void RecordStateAtExit()
{
    if (std::FILE* f = std::fopen("atexit.txt", "w")) {
        // allocs is the count of blocks still listed after FatalExit, and backbuffer shows whether
        // the global was set back to null.
        std::fprintf(f, "allocs=%u backbuffer=%s", MemState.currentAllocs,
                     BackBuffer == nullptr ? "null" : "set");
        std::fclose(f);
    }
}

// The texture block stays listed and the back buffer is freed, yet stderr stays empty, so
// FatalExit prints no leak report.
TEST(FatalExitDeathTest, FreesTheBackBufferButWritesNoLeakReport)
{
    TempDir dir;
    // stderr goes to a file so a leak report would reach the parent. Exit code 2 keeps a failed
    // redirect apart from the expected 231.
    EXPECT_EXIT(
        {
            coretest::EnterChildDir(dir.path());
            if (std::freopen("stderr.txt", "w", stderr) == nullptr)
                std::_Exit(2);
            MemInit(0xFFFFFFFF);
            void* texture = MemAlloc(65536, "wibble", "..\\zarn\\optperf", 98);
            (void)texture; // stays allocated: the leak report must not list it
            BackBufferCreate();
            std::atexit(RecordStateAtExit);
            FatalExit(kFatalExitCode);
        },
        ::testing::ExitedWithCode(231), "");
    // One allocation is still counted, which proves the empty stderr is not just the result of
    // there being nothing to report.
    EXPECT_EQ(ReadFile(dir.File("atexit.txt")), "allocs=1 backbuffer=null");
    EXPECT_EQ(ReadFile(dir.File("stderr.txt")), "");
}

TEST(Settings, NothingIsLoadedAndTheDestinationIsLeftAlone)
{
    // Packs four characters into one word, with the first character in the lowest byte.
    const std::uint32_t rate = 'R' | ('A' << 8) | ('T' << 16) | (static_cast<std::uint32_t>('E') << 24);
    std::int32_t value = 1234;
    // A result of 0 means nothing was loaded, and value keeps its sentinel 1234, so the
    // destination is not written.
    EXPECT_EQ(SettingLoad(rate, &value), 0);
    EXPECT_EQ(value, 1234);
    SettingSave(rate, &value);
    EXPECT_EQ(SettingLoad(rate, &value), 0); // a save does not make a later load succeed
    EXPECT_EQ(value, 1234);
}

// ---------------------------------------------------------------------------
// The command line

const char kUsage[] =
    "Orlek/Zarn CPU & Video Performance Test v1.0\n\n"
    "The test attempts to show relative performance of various\n"
    "machine configurations when used for a graphically intensive\n"
    "game such as Zarn.  The test is heavily optimized for Pentium\n"
    "processors as are many games being developed.  The benchmarks\n"
    "shown in the test are standard Pentiums generally using a\n"
    "Matrox Millenium graphics card.  None of the 3D features of\n"
    "the graphics card are used.  The interface to the graphics\n"
    "is through VESA standard.  If your graphics card does not support\n"
    "VESA then you will have to install a VESA driver to run the test.\n"
    "This performance test is for DOS.  A separate performance test is\n"
    "available for Windows 95 using the DirectDraw interface.\n";

// Words are split on any whitespace, including newline, and only ASCII letters fold case. "debug"
// is accepted but sets nothing. Of -pprotx and -nopprotx, the later one wins (1 or -1). An unknown
// word sets usageRequested but does not undo earlier words: "-raw -x" gives raw 1 and usage 1.
TEST(ParseCommandLine, WordsSetTheOptionsAndTheLineIsRestored)
{
    struct Case {
        const char* line;
        int raw;
        int pproMode;
        int usage;
    };
    const Case cases[] = {
        {"", 0, 0, 0},
        {" \t\n\v\f\r ", 0, 0, 0},
        {"-raw", 1, 0, 0},
        {"-RAW", 1, 0, 0},
        {"-rAw -PProTX", 1, 1, 0},
        {"  -raw\t\t-pprotx  ", 1, 1, 0},
        {"-raw,", 0, 0, 1},
        {"\"-raw\"", 0, 0, 1},
        {"-nopprotx -pprotx", 0, 1, 0},
        {"-pprotx -nopprotx", 0, -1, 0},
        {"-NOPPROTX", 0, -1, 0},
        {"-raw -raw -raw", 1, 0, 0},
        {"debug", 0, 0, 0},
        {"DEBUG -raw", 1, 0, 0},
        {"-raw debug", 1, 0, 0},
        {"debugger", 0, 0, 1},
        {"debug debugger", 0, 0, 1},
        {"-raw -x", 1, 0, 1},
        {"-", 0, 0, 1},
        {"raw", 0, 0, 1},
        {"-pprotx\n-raw", 1, 1, 0},
        {"-r\xC1W", 0, 0, 1}, // only A to Z fold: a byte of 0xC1 is not 'a'
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::string(c.line)));
        // Options are reset for each case because ParseCommandLine only sets the fields its words
        // name.
        CmdOptions = CmdOptionsState{};
        // ParseCommandLine takes a writable buffer, including the terminator. The final check
        // requires that the buffer holds the original text afterwards, so any splitting it does in
        // place must be undone.
        std::vector<char> line(c.line, c.line + std::strlen(c.line) + 1);
        ParseCommandLine(line.data());
        EXPECT_EQ(CmdOptions.raw, c.raw);
        EXPECT_EQ(CmdOptions.pproMode, c.pproMode);
        EXPECT_EQ(CmdOptions.usageRequested, c.usage);
        EXPECT_STREQ(line.data(), c.line);
    }
}

TEST(ParseCommandLine, ANullLineHasNoWords)
{
    CmdOptions = CmdOptionsState{};
    // A null line is treated like an empty one: no words, so no usage request.
    ParseCommandLine(nullptr);
    EXPECT_EQ(CmdOptions.usageRequested, 0);
}

// Global because the atexit handler is a plain function and cannot capture the backend.
MemoryBackend* g_childBackend = nullptr;

void RecordWindowsAtExit()
{
    if (std::FILE* f = std::fopen("atexit.txt", "w")) {
        // Counts the windows the backend holds at the moment the child exits.
        std::fprintf(f, "windows=%zu", g_childBackend->windows.size());
        std::fclose(f);
    }
}

// Each unknown word, and also "-?" and "/?", prints the usage to stdout and exits 0 before any
// window is made. The debug.err file from an earlier run is not touched.
TEST(UsageDeathTest, AnUnknownWordPrintsTheUsageAndEndsBeforeThePlatform)
{
    for (const char* word : {"-raw,", "\"-raw\"", "debugger", "debug debugger", "-raw -?", "/?"}) {
        SCOPED_TRACE(word);
        TempDir dir;
        coretest::WriteFile(dir.File("debug.err"), "an earlier run\n");
        EXPECT_EXIT(
            {
                coretest::EnterChildDir(dir.path());
                if (std::freopen("stderr.txt", "w", stderr) == nullptr)
                    std::_Exit(2);
                progtest::ResetProgramState();
                static MemoryBackend backend;
                backend.Install();
                g_childBackend = &backend;
                std::atexit(RecordWindowsAtExit);
                std::vector<char> line(word, word + std::strlen(word) + 1);
                WinMain(GetModuleHandleA(nullptr), nullptr, line.data(), 10);
                std::_Exit(3); // WinMain returned
            },
            ::testing::ExitedWithCode(0), "");
        EXPECT_EQ(ReadFile(dir.File("stdout.txt")), kUsage);
        EXPECT_EQ(ReadFile(dir.File("stderr.txt")), "");
        EXPECT_EQ(ReadFile(dir.File("atexit.txt")), "windows=0");
        EXPECT_EQ(ReadFile(dir.File("debug.err")), "an earlier run\n");
    }
}

// ---------------------------------------------------------------------------
// WinMain

using progtest::KeyDown;
using progtest::KeyUp;
using progtest::Msg;
using progtest::ProgramTest;

class WinMainTest : public ProgramTest {};

// The P6 span routine is chosen automatically only for the GenuineIntel vendor (compared without
// case) with family 6, whatever the feature bits; that choice also sets pproMode to 1. -pprotx
// forces P6 on any processor, and -nopprotx forbids it unless a later -pprotx overrides.
TEST_F(WinMainTest, AutomaticRoutineSetFollowsTheProcessorAndTheCommandLine)
{
    using progtest::kEdxFpu;
    using progtest::kEdxMmx;
    using progtest::kEdxTsc;
    struct Case {
        const char* what;
        bool cpuid;
        const char* vendor;
        std::uint32_t family;
        std::uint32_t edx;
        const char* line;
        bool p6;
        int pproMode;
    };
    const Case cases[] = {
        {"Pentium Pro", true, "GenuineIntel", 6, kEdxFpu | kEdxTsc, "", true, 1},
        {"Pentium II with MMX", true, "GenuineIntel", 6, kEdxFpu | kEdxTsc | kEdxMmx, "", true, 1},
        {"family 6 without features", true, "GenuineIntel", 6, 0, "", true, 1},
        {"vendor in small letters", true, "genuineintel", 6, kEdxFpu, "", true, 1},
        {"family 6, forbidden", true, "GenuineIntel", 6, kEdxFpu, "-nopprotx", false, -1},
        {"family 6, forbidden then forced", true, "GenuineIntel", 6, kEdxFpu, "-nopprotx -pprotx", true, 1},
        {"Pentium", true, "GenuineIntel", 5, kEdxFpu | kEdxTsc, "", false, 0},
        {"Pentium, forced", true, "GenuineIntel", 5, kEdxFpu, "-PPROTX", true, 1},
        {"family 7", true, "GenuineIntel", 7, kEdxFpu, "", false, 0},
        {"family 15", true, "GenuineIntel", 15, kEdxFpu, "", false, 0},
        {"AMD family 6", true, "AuthenticAMD", 6, kEdxFpu | kEdxTsc | kEdxMmx, "", false, 0},
        {"AMD family 5, forced", true, "AuthenticAMD", 5, kEdxFpu, "-pprotx", true, 1},
        {"Cyrix family 6", true, "CyrixInstead", 6, kEdxFpu, "", false, 0},
        {"other vendor family 6", true, "GenuineTMx86", 6, kEdxFpu, "debug -raw", false, 0},
        {"no CPUID, division test failed", false, "", 0, 0, "", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NewSession();
        // Esc in pass 0 ends the run right after start-up, which is all this test needs.
        session->script = {{0, {KeyDown(kScanEsc)}}};
        cpu.hasCpuid = c.cpuid;
        cpu.vendor = c.vendor;
        // CPUID leaf 1 keeps the family in bits 8 to 11 of EAX, so family 6 becomes 0x600.
        cpu.leaf1Eax = c.family << 8;
        cpu.leaf1Edx = c.edx;
        cpu.divisionFlags = 0x46; // a division that sets flags: not a Cyrix
        ASSERT_EQ(Run(c.line), 0);
        EXPECT_EQ(CmdOptions.pproMode, c.pproMode);
        // The first routine-table entry shows which span routine start-up installed.
        EXPECT_EQ(TexRoutineTable[0], c.p6 ? TexSpan32P6 : TexSpan32P5);
    }
}

// Each case makes a different start-up step fail. WinMain returns 1, appends its lines to the
// existing debug.err, prints nothing, allocates nothing, and releases no platform objects.
TEST_F(WinMainTest, PlatformFailureReturnsOneAndKeepsTheOldLog)
{
    struct Case {
        const char* what;
        void (*fault)(MemoryBackend&);
        const char* line;
        const char* logged;
    };
    const Case cases[] = {
        {"class", [](MemoryBackend& m) { m.faults.registerClass = true; }, "", "init_application failed\n"},
        {"window", [](MemoryBackend& m) { m.faults.createWindow = true; }, "debug", "init_instance failed\n"},
        {"display mode", [](MemoryBackend& m) { m.faults.displayMode = DDERR_GENERIC; }, "-raw",
         "SetDisplayMode failed\ninit_dd failed\n"},
        {"cooperative level", [](MemoryBackend& m) { m.faults.refuseCooperativeLevelCall = 1; }, "debug",
         "SetCoop1 failed\ninit_dd failed\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NewSession();
        c.fault(session->mem);
        coretest::WriteFile(dir.File("debug.err"), "an earlier run\n");
        // Only the platform calls made after this mark, during the failing run, are checked for
        // releases and a shown cursor.
        const std::size_t traceMark = session->mem.trace.size();

        EXPECT_EQ(Run(c.line), 1);
        // Appended behind the earlier run's line, and nothing taken down.
        EXPECT_EQ(LogText(), std::string("an earlier run\n") + c.logged);
        EXPECT_EQ(stdoutText, "");
        EXPECT_EQ(stderrText, "");
        EXPECT_EQ(BackBuffer, nullptr);
        EXPECT_EQ(MemState.totalAllocs, 0u);
        for (std::size_t i = traceMark; i < session->mem.trace.size(); ++i) {
            EXPECT_EQ(session->mem.trace[i].find("Release"), std::string::npos) << session->mem.trace[i];
            EXPECT_NE(session->mem.trace[i], "ShowCursor 1");
        }
    }
    // A second failing run leaves its line behind the first one's.
    coretest::WriteFile(dir.File("debug.err"), "");
    // Two failing runs in a row, with the log emptied first: the second line follows the first, so
    // a failing run never deletes the log.
    for (int run = 0; run < 2; ++run) {
        NewSession();
        session->mem.faults.createWindow = true;
        EXPECT_EQ(Run("debug"), 1);
    }
    EXPECT_EQ(LogText(), "init_instance failed\ninit_instance failed\n");
}

// After a clean Esc exit the old log is gone, nothing is printed, every block is freed and the
// cursor is visible again.
TEST_F(WinMainTest, NormalRunDeletesTheOldLogAndTakesEverythingDown)
{
    coretest::WriteFile(dir.File("debug.err"), "an earlier run\n");
    session->script = {{3, {KeyDown(kScanEsc)}}};
    EXPECT_EQ(Run("debug"), 0);
    EXPECT_FALSE(LogExists());
    EXPECT_EQ(stdoutText, "");
    EXPECT_EQ(stderrText, "");
    EXPECT_EQ(BackBuffer, nullptr);
    EXPECT_EQ(MemState.currentAllocs, 0u);
    EXPECT_TRUE(session->mem.cursorVisible);

    // Start-up and shut-down in their order.
    const std::vector<std::string>& t = session->mem.trace;
    // rfind with position 0 can match only at the start, so this is a starts-with test. The lambda
    // returns the index of the first matching trace entry, or -1.
    auto first = [&t](const std::string& prefix) {
        for (std::size_t i = 0; i < t.size(); ++i)
            if (t[i].rfind(prefix, 0) == 0)
                return static_cast<int>(i);
        return -1;
    };
    auto last = [&t](const std::string& prefix) {
        // Counts down from size - 1 to 0; the post-decrement test stops before the unsigned index
        // wraps.
        for (std::size_t i = t.size(); i-- > 0;)
            if (t[i].rfind(prefix, 0) == 0)
                return static_cast<int>(i);
        return -1;
    };
    const std::vector<int> order = {
        first("RegisterClassA"), first("CreateWindowExA"), first("DirectDrawCreate"), first("CreateSurface"),
        first("CreatePalette"),  first("Blt"),             first("SetCursorPos"),     first("SetEntries"),
        first("Lock"),           last("Unlock"),           first("Surface.Release"),  first("DirectDraw.Release"),
        last("ShowCursor 1"),
    };
    // Every step must be present, and each must come strictly after the one before.
    for (std::size_t i = 0; i < order.size(); ++i) {
        ASSERT_GE(order[i], 0) << "step " << i << " missing";
        if (i > 0) {
            EXPECT_LT(order[i - 1], order[i]) << "step " << i;
        }
    }
    // Showing the cursor again is the very last platform call.
    EXPECT_EQ(t.back(), "ShowCursor 1");
    // Colour 0 is black on the screen whatever the pack holds.
    EXPECT_EQ(session->mem.screen().palette[0].peRed, 0);
    EXPECT_EQ(session->mem.screen().palette[0].peGreen, 0);
    EXPECT_EQ(session->mem.screen().palette[0].peBlue, 0);
}

// A GetCaps failure logs a line but the run still succeeds. The log is deleted at the normal end,
// yet the hint is still printed because something was logged.
TEST_F(WinMainTest, LineLoggedDuringSetUpIsDeletedButStillHinted)
{
    session->mem.faults.getCaps = DDERR_GENERIC;
    session->script = {{0, {KeyDown(kScanEsc)}}};
    EXPECT_EQ(Run(""), 0);
    EXPECT_FALSE(LogExists());
    EXPECT_EQ(stdoutText, "Debug error messages in debug.err file\n");
}

// Every global set here holds a leftover value from a previous run, and start-up must zero each of
// them.
TEST_F(WinMainTest, StartUpClearsTheSharedState)
{
    paletteBrightness = 3;
    TexAffineOff = 1;
    TexSpanEndsSwitch = 1;
    RipplePhase = 77;
    capFlag = 1;
    CpuWord = 0x12345;
    quitFlag = 1;
    ScreenObjects.flipping = 1;
    session->script = {{0, {KeyDown(kScanEsc)}}};
    EXPECT_EQ(Run("debug"), 0);
    EXPECT_EQ(paletteBrightness, 0);
    EXPECT_EQ(TexAffineOff, 0);
    EXPECT_EQ(TexSpanEndsSwitch, 0);
    EXPECT_EQ(RipplePhase, 0);
    EXPECT_EQ(capFlag, 0);
    EXPECT_EQ(CpuWord, 0x605u); // this run's processor, not the old word
    EXPECT_EQ(ScreenObjects.flipping, 0);
    // A palette brightness left over would have brightened the upload.
    const unsigned char* pack = ResPackFind("SYS_PAL");
    // With the brightness reset to 0, entry 1 reaches the screen holding the same value as the
    // pack's byte.
    EXPECT_EQ(session->mem.screen().palette[1].peRed, pack[3]);
}

// ---------------------------------------------------------------------------
// The main loop

KeyFlagsState Flags(int esc, int pause, int zero, int other)
{
    // Arguments follow KeyFlagsState's field order: esc, pause, zero, other.
    return KeyFlagsState{esc, pause, zero, other};
}

bool SameFlags(const KeyFlagsState& a, const KeyFlagsState& b)
{
    // Compares all four flags, for use in EXPECT_TRUE with a Describe message.
    return a.escKey == b.escKey && a.pauseKey == b.pauseKey && a.zeroKey == b.zeroKey && a.otherKey == b.otherKey;
}

std::string Describe(const KeyFlagsState& f)
{
    return "esc " + std::to_string(f.escKey) + " pause " + std::to_string(f.pauseKey) + " zero " +
           std::to_string(f.zeroKey) + " other " + std::to_string(f.otherKey);
}

class MainLoopTest : public ProgramTest {};

// Events arrive in pass 1 and Esc in pass 3, so the run has four passes. Passes 0 and 2 must show
// no flags, which proves flags do not carry into the next pass. Releases, scan code 0, extended
// keys and mouse messages set no flag and do not replace an earlier key of the same pass.
TEST_F(MainLoopTest, TheLastKeyDownOfAPassSetsOneFlag)
{
    const UINT wmLButtonDown = WM_LBUTTONDOWN;
    struct Case {
        const char* what;
        std::vector<progtest::UserEvent> events;
        KeyFlagsState flags;
    };
    const Case cases[] = {
        {"P", {KeyDown(0x19)}, Flags(0, 1, 0, 0)},
        {"0 of the main block", {KeyDown(0x0B)}, Flags(0, 0, 1, 0)},
        {"0 of the keypad", {KeyDown(0x52)}, Flags(0, 0, 0, 1)},
        {"A", {KeyDown(0x1E)}, Flags(0, 0, 0, 1)},
        {"space", {KeyDown(0x39)}, Flags(0, 0, 0, 1)},
        {"F1", {KeyDown(0x3B)}, Flags(0, 0, 0, 1)},
        {"scan code 0", {KeyDown(0x00)}, Flags(0, 0, 0, 0)},
        {"P released", {KeyUp(0x19)}, Flags(0, 0, 0, 0)},
        {"Esc released", {KeyUp(0x01)}, Flags(0, 0, 0, 0)},
        {"arrow up (extended)", {KeyDown(0x48, true)}, Flags(0, 0, 0, 0)},
        {"right Ctrl (extended)", {KeyDown(0x1D, true)}, Flags(0, 0, 0, 0)},
        {"keypad Enter (extended)", {KeyDown(0x1C, true)}, Flags(0, 0, 0, 0)},
        {"mouse", {Msg(WM_MOUSEMOVE, 0, 0x00100010), Msg(wmLButtonDown), Msg(WM_LBUTTONUP), Msg(WM_RBUTTONDOWN),
                   Msg(WM_RBUTTONUP)},
         Flags(0, 0, 0, 0)},
        {"P then A", {KeyDown(0x19), KeyDown(0x1E)}, Flags(0, 0, 0, 1)},
        {"A then P", {KeyDown(0x1E), KeyDown(0x19)}, Flags(0, 1, 0, 0)},
        {"0 then P released", {KeyDown(0x0B), KeyUp(0x19)}, Flags(0, 0, 1, 0)},
        {"P then an arrow", {KeyDown(0x19), KeyDown(0x50, true)}, Flags(0, 1, 0, 0)},
        {"P held (auto-repeat)", {KeyDown(0x19), KeyDown(0x19), KeyDown(0x19)}, Flags(0, 1, 0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NewSession();
        session->script = {{1, c.events}, {3, {KeyDown(kScanEsc)}}};
        ASSERT_EQ(Run("debug"), 0);
        // The Esc pass is the last one, so passes 0 to 3 make four.
        ASSERT_EQ(session->Passes(), 4);
        for (int pass = 0; pass < 4; ++pass) {
            // Pass 1 expects the case's flags, pass 3 only Esc, and every other pass nothing.
            const KeyFlagsState want = pass == 1 ? c.flags : pass == 3 ? Flags(1, 0, 0, 0) : Flags(0, 0, 0, 0);
            EXPECT_TRUE(SameFlags(session->KeysOf(pass), want))
                << "pass " << pass << ": " << Describe(session->KeysOf(pass)) << ", expected " << Describe(want);
        }
    }
}

// A pass reads at most seventeen messages, so P, as the eighteenth, is first seen in pass 2.
TEST_F(MainLoopTest, MessagesBeyondSeventeenWaitForTheNextPass)
{
    // Eighteen messages in pass 1: the P key is the eighteenth.
    std::vector<progtest::UserEvent> flood(17, progtest::Filler());
    flood.push_back(KeyDown(0x19));
    session->script = {{1, flood}, {4, {KeyDown(kScanEsc)}}};
    ASSERT_EQ(Run("debug"), 0);
    EXPECT_TRUE(SameFlags(session->KeysOf(1), Flags(0, 0, 0, 0)));
    EXPECT_TRUE(SameFlags(session->KeysOf(2), Flags(0, 1, 0, 0)));
    // Pass 2 is the paused one: passes 0, 1 and 3 drew, pass 2 did not.
    std::vector<int> drawn;
    for (const auto& s : session->shown)
        drawn.push_back(s.pass);
    EXPECT_EQ(drawn, (std::vector<int>{0, 1}));
    // No second P comes, so the run ends still paused.
    EXPECT_EQ(OptPerfState.paused, 1);
}

// Esc in the first pass ends the run after one pass, with no frame shown, no block left and the
// frame clock never advanced.
TEST_F(MainLoopTest, EscOnTheFirstPassEndsWithoutDrawingOrLeaking)
{
    session->script = {{0, {KeyDown(kScanEsc)}}};
    ASSERT_EQ(Run("debug"), 0);
    EXPECT_EQ(session->Passes(), 1);
    EXPECT_TRUE(session->shown.empty());
    EXPECT_EQ(MemState.currentAllocs, 0u);
    EXPECT_EQ(stderrText, "");
    // The clock was never ticked.
    EXPECT_EQ(FrameClockState.lastMs, 0u);
}

// A in pass 1 opens the diagnostics page. Keypad 0 in pass 3 counts as another key (see the flag
// table) and ends the run from that page.
TEST_F(MainLoopTest, SecondOtherKeyEndsFromTheDiagnosticsPage)
{
    session->script = {{1, {KeyDown(0x1E)}}, {3, {KeyDown(0x52)}}};
    ASSERT_EQ(Run("debug"), 0);
    EXPECT_EQ(session->Passes(), 4);
    std::vector<int> drawn;
    for (const auto& s : session->shown)
        drawn.push_back(s.pass);
    EXPECT_EQ(drawn, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(OptPerfState.sceneAngle, 3.0f); // only pass 0 drew the results page
    EXPECT_EQ(MemState.currentAllocs, 0u);
    EXPECT_EQ(stderrText, "");
}

// The passes of a quiet run that began after one time and before another
// (milliseconds after the clock's start): with no message waiting, a pass
// pumps the system's events once.
int PassesBetween(const progtest::SessionBackend& s, std::uint32_t after, std::uint32_t before)
{
    int passes = 0;
    for (std::uint32_t t : s.pumpTimes)
        passes += t > after && t < before;
    return passes;
}

TEST_F(MainLoopTest, PausedTheLoopWaitsForAKeyOrTheClocksNextTick)
{
    // Ten seconds paused. A loop that never waits makes a pass every
    // millisecond here; this one makes one when a tick is due and one right
    // after it. Counting one tick a pass, the clock counts one every 8 ms
    // (it moves on by the whole milliseconds of whole ticks), 1250 in all.
    session->timed = true;
    // The first P pauses at 20 ms, the second resumes at 10020 ms, and Esc ends the run at 10220
    // ms.
    session->timedScript = {{20, {KeyDown(0x19)}}, {10020, {KeyDown(0x19)}}, {10220, {KeyDown(kScanEsc)}}};
    ASSERT_EQ(Run("debug"), 0);
    // The window starts at 25 ms to skip the pass that took the first P. Two passes per tick over
    // 1250 ticks gives 2500, allowing two passes either way at the edges.
    EXPECT_LE(PassesBetween(*session, 25, 10020), 2 * 1250 + 2);
    EXPECT_GE(PassesBetween(*session, 25, 10020), 2 * 1250 - 2);
    // Running, it never waits: a pass a millisecond.
    EXPECT_GE(PassesBetween(*session, 10025, 10220), 190);
    EXPECT_EQ(MemState.currentAllocs, 0u);
}

TEST_F(MainLoopTest, AfterAPauseTheFiguresAreWhatALoopThatNeverWaitsShows)
{
    // A third of a second of running, three seconds paused, a fifth of a
    // second of running again: once on a system whose waits end at once (a
    // loop that spins, as the test always did), once waiting.
    struct Figures {
        float elapsed;
        std::int32_t frames;
        float unitSum;
        float frameUnits;
        float smoothUnits;
        std::vector<std::uint8_t> lastFrame;
        std::size_t waits;
    };
    // NewSession gives each run a fresh backend. neverWait makes every wait return at once, so
    // both runs see the same scripted keys and differ only in waiting.
    auto run = [&](bool neverWait) {
        NewSession();
        session->timed = true;
        session->neverWait = neverWait;
        session->timedScript = {{300, {KeyDown(0x19)}}, {3300, {KeyDown(0x19)}}, {3500, {KeyDown(kScanEsc)}}};
        EXPECT_EQ(Run("debug"), 0);
        EXPECT_FALSE(session->shown.empty());
        // An empty frame stands in when nothing was shown, so back() is never called on an empty
        // vector.
        return Figures{OptPerfState.elapsedSeconds,
                       OptPerfState.frameCount,
                       OptPerfState.unitSum,
                       liveClock.frameUnits,
                       liveClock.smoothUnits,
                       session->shown.empty() ? std::vector<std::uint8_t>{} : session->shown.back().frame,
                       session->waits.size()};
    };
    const Figures spinning = run(true);
    const Figures waiting = run(false);
    // More than 400 frames ensures both runs did enough drawing for the comparison to mean
    // something.
    EXPECT_GT(spinning.frames, 400);
    // The score's frames and their times are the same, and so is the
    // smoothed frame time. The elapsed time, summed from many more paused
    // passes in the spinning loop, differs only by their rounding, far below
    // the tenth of a second it is shown to.
    EXPECT_EQ(waiting.frames, spinning.frames);
    EXPECT_EQ(waiting.unitSum, spinning.unitSum);
    EXPECT_EQ(waiting.frameUnits, spinning.frameUnits);
    EXPECT_EQ(waiting.smoothUnits, spinning.smoothUnits);
    EXPECT_NEAR(waiting.elapsed, spinning.elapsed, 0.001);
    EXPECT_TRUE(waiting.lastFrame == spinning.lastFrame) << "the last frame drawn differs";
}

TEST_F(MainLoopTest, EveryKeyAndTheWindowsCloseEndAWaitAtOnce)
{
    // Paused at 20 ms, or on the diagnostics page; at 3000 ms the event
    // comes while the loop waits, and a pass takes it then. Esc at 3200 ms
    // ends what goes on.
    struct Case {
        const char* what;
        bool diagnostics;
        progtest::UserEvent event;
        bool ends;         // the event ends the test
        int paused;        // what the passes left
        int diagShown;
        bool textureFreed; // the test ended through its own keys
    } cases[] = {
        {"paused, Esc", false, KeyDown(kScanEsc), true, 1, 0, true},
        {"paused, P", false, KeyDown(0x19), false, 0, 0, true},
        {"paused, 0", false, KeyDown(0x0B), false, 0, 0, true},
        {"paused, another key", false, KeyDown(0x1E), false, 1, 1, true},
        {"paused, the window closed", false, Msg(WM_CLOSE), true, 1, 0, false},
        {"diagnostics, Esc", true, KeyDown(kScanEsc), true, 0, 1, true},
        {"diagnostics, another key", true, KeyDown(0x39), true, 0, 1, true},
        {"diagnostics, P", true, KeyDown(0x19), false, 1, 1, true},
        {"diagnostics, the window closed", true, Msg(WM_CLOSE), true, 0, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NewSession();
        session->timed = true;
        // A opens the diagnostics page for those cases; P pauses for the others.
        session->timedScript = {{20, {KeyDown(c.diagnostics ? 0x1E : 0x19)}},
                                {3000, {c.event}},
                                {3200, {KeyDown(kScanEsc)}}};
        ASSERT_EQ(Run("debug"), 0);
        const std::vector<std::uint32_t>& pumps = session->pumpTimes;
        // A pass at exactly 3000 ms shows that the event cut the wait short without delay.
        EXPECT_NE(std::find(pumps.begin(), pumps.end(), 3000u), pumps.end()) << "no pass when the event came";
        // Events that end the run leave no pass after 3010 ms. The others leave passes until the
        // Esc at 3200 ms.
        EXPECT_EQ(pumps.back() < 3010, c.ends);
        // Running again after P or 0: a pass a millisecond until Esc.
        EXPECT_EQ(PassesBetween(*session, 3010, 3200) > 180, !c.ends && c.paused == 0);
        EXPECT_EQ(OptPerfState.paused, c.paused);
        EXPECT_EQ(OptPerfState.diagShown, c.diagShown);
        // Ending through the test's own keys frees the texture; a closed window leaves it
        // allocated.
        EXPECT_EQ(OptPerfState.texture == nullptr, c.textureFreed);
        // Frees the block the closed window left behind, which the run itself does not free.
        if (!c.textureFreed)
            MemFree(OptPerfState.texture, "test", 0); // the process would end here
    }
}

TEST_F(MainLoopTest, OnTheDiagnosticsPageTheLoopWaitsForAKey)
{
    session->timed = true;
    // The first A opens the diagnostics page at 100 ms, and the second A, a minute later, ends the
    // run.
    session->timedScript = {{100, {KeyDown(0x1E)}}, {60000, {KeyDown(0x1E)}}};
    ASSERT_EQ(Run("debug"), 0);
    // The pass of the first key draws the page, then the loop waits a
    // minute for the second, which ends the test.
    EXPECT_LE(PassesBetween(*session, 105, 60000), 1);
    ASSERT_FALSE(session->shown.empty());
    EXPECT_EQ(OptPerfState.diagShown, 1);
    EXPECT_EQ(MemState.currentAllocs, 0u);
}

// WM_CLOSE comes sixth in pass 2. The pass still finishes and draws, and the run returns 0, but
// the texture is never freed, so the leak report lists it.
TEST_F(MainLoopTest, DestroyedWindowFinishesThePassAndLeavesTheTextureListed)
{
    std::vector<progtest::UserEvent> pass2(5, progtest::Filler());
    pass2.push_back(Msg(WM_CLOSE));
    session->script = {{2, pass2}};
    ASSERT_EQ(Run("debug"), 0);
    EXPECT_EQ(session->Passes(), 3);
    ASSERT_NE(session->ShownIn(2), nullptr) << "the pass of the destruction still draws";
    // Three results-page passes drew; the diagnostics test shows 3.0 for a single one.
    EXPECT_EQ(OptPerfState.sceneAngle, 9.0f);

    ASSERT_NE(OptPerfState.texture, nullptr);
    // Formatted as uppercase hex without a prefix, to match the address in the leak report.
    char address[32];
    std::snprintf(address, sizeof address, "%lX",
                  static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(OptPerfState.texture)));
    // The report gives the block size, its address, and the source name cut to its last path part
    // (optperf), together with the line given to MemAlloc.
    EXPECT_EQ(stderrText, std::string("Unfreed memory found...\n") + "Memory block size 65536 at " + address +
                              "\n" + "  from MemAlloc in optperf at line 98\n");
    EXPECT_EQ(MemState.currentAllocs, 1u);
    MemFree(OptPerfState.texture, "test", 0); // the process would end here
}

} // namespace
