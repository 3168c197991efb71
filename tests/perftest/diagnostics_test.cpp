/*
 * Checks the performance diagnostics page that OptPerfDiagnostics draws into the back buffer. It
 * compares the drawn frame pixel by pixel with one that ExpectedPage renders from a Page
 * description. Each case writes the CPU word and the driver caps the page reads, clears the back
 * buffer and draws the page again, so no case sees another's pixels. The fixture resets program
 * state, installs a MemoryBackend on a virtual clock and starts the platform with the command line
 * "debug" before each test. Further tests cover the video row's driver lookup, showing and timing
 * the page, the EnumPrimaryDriver callback and how DrawWarning splits warnings into lines.
 */
#include "diagnostics.h"

#include "program_test_support.h"

#include "pack/respack_data.h"
#include "respack.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace {

using progtest::BoxDiffers;
using progtest::DrawnAlone;
using progtest::Frame;

// Every test starts from reset globals, a fresh MemoryBackend and a new back buffer; a fatal
// failure in SetUp makes gtest skip the test body.
class DiagnosticsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        progtest::ResetProgramState();
        backend.Install();
        // Timing in these tests then follows the virtual clock started at kClockStartMs, not wall
        // time.
        backend.UseVirtualClock(progtest::kClockStartMs);
        MemInit(0xFFFFFFFF);
        // Installs the built-in resource pack; the warning test later swaps in its own, and
        // TearDown puts this one back.
        ResPackInstall(ResPackData, ResPackSize);
        // The command line "debug" is passed as a writable, NUL-terminated buffer, and the test
        // stops here unless PlatformInit returns 1.
        std::vector<char> line = {'d', 'e', 'b', 'u', 'g', '\0'};
        ASSERT_EQ(PlatformInit(GetModuleHandleA(nullptr), nullptr, line.data(), 10), 1);
        BackBufferCreate();
        LoadSystemPalette();
    }
    void TearDown() override
    {
        // Reinstalls the built-in pack because a test may have installed a pack that lives in a
        // local vector, which is gone once the test body returns.
        ResPackInstall(ResPackData, ResPackSize);
        BackBufferDestroy();
        PlatformShutdown();
    }

    // Members are built in declaration order, so the temp directory exists before ScopedCwd enters
    // it; on destruction the working directory is restored before the directory is removed.
    coretest::TempDir dir;
    coretest::ScopedCwd cwd{dir.path()};
    MemoryBackend backend;
};

// The values shown in the page's value column, plus any centred warning lines with their y and the
// big summary line; an empty warnings list draws no warning line.
struct Page {
    std::string processor;
    std::string mmx;
    std::string fpu;
    std::string video;
    std::string memory;
    std::string buffer;
    std::vector<std::pair<int, std::string>> warnings; // baseline, text
    std::string summary;
};

// The page as it should look, drawn row by row from its description.
Frame ExpectedPage(const Page& p)
{
    return DrawnAlone([&p] {
        DrawTextSmallCentred(0, 16, "Following Information is not reliable");
        DrawTextSmallCentred(0, 32, "with DirectX under Windows 95");
        // Labels sit at x 80, or at x 100 for indented rows, and every value sits at x 200 on its
        // label's y.
        const struct {
            int x;
            int y;
            const char* label;
            std::string value;
        } rows[] = {
            {80, 64, "Version:", "Windows 95 v1.4"}, {80, 87, "Processor:", p.processor}, {100, 105, "MMX:", p.mmx},
            {100, 123, "FPU:", p.fpu},                {80, 146, "Video:", p.video},         {100, 164, "Memory:", p.memory},
            {100, 182, "Driver:", "Direct X"},        {100, 200, "Buffer:", p.buffer},
        };
        for (const auto& r : rows) {
            DrawTextSmall(0, r.x, r.y, r.label);
            DrawTextSmall(0, 200, r.y, r.value.c_str());
        }
        // Warnings are centred at their own y, and the summary is drawn big and centred at y 240.
        for (const auto& [y, text] : p.warnings)
            DrawTextSmallCentred(0, y, text.c_str());
        DrawTextBigCentred(0, 240, p.summary.c_str());
    });
}

// The texts that the real pack's DGW_FPU and DGW_BANK entries are expected to render as.
const char kFpuWarning[] = "Onboard FPU required for optimal speed.";
const char kBankWarning[] = "Bank switching will reduce overall performance";

TEST_F(DiagnosticsTest, PageListsTheMachineWithWarningsAndSummary)
{
    // Each case sets the CPU word, the total video memory and whether the driver is bank switched,
    // then gives the page expected; for example, 0x606 expects "Intel Pentium Pro or better" with
    // the FPU present and no warnings.
    struct Case {
        const char* what;
        std::uint32_t cpuWord;
        std::uint32_t videoMemory;
        bool bankSwitched;
        Page page;
    };
    const std::string video = "Memory display driver";
    // One warning sits at y 270, and when there are two the bank warning follows at 293. Memory
    // shows whole megabytes and a truncated tenth: 1048575 bytes gives 0 and (1023*10)>>10 = 9, so
    // "0.9Mb", and 0xFFFFFFFF gives "4095.9Mb".
    const Case cases[] = {
        {"Pentium Pro, linear frame buffer", 0x606, 2621440, false,
         {"Intel Pentium Pro or better", "Not present", "Present", video, "2.5Mb", "Linear framebuffer", {},
          "No performance warnings"}},
        {"MMX present", 0x705, 2031616, false,
         {"Intel Pentium", "Present", "Present", video, "1.9Mb", "Linear framebuffer", {}, "No performance warnings"}},
        {"no identification: 486, no FPU", 4, 4194304, false,
         {"486 or unknown", "Not present", "Not present", video, "4.0Mb", "Linear framebuffer", {{270, kFpuWarning}},
          "Warnings:"}},
        {"bank switched only", 0x20605, 8u << 20, true,
         {"AMD/NexGen 586", "Not present", "Present", video, "8.0Mb", "Bank switched", {{270, kBankWarning}},
          "Warnings:"}},
        {"both warnings", 0x10005, 1572864, true,
         {"Cyrix 586", "Not present", "Not present", video, "1.5Mb", "Bank switched",
          {{270, kFpuWarning}, {293, kBankWarning}}, "Warnings:"}},
        {"Cyrix 686", 0x10206, 0, false,
         {"Cyrix 686 or better", "Not present", "Present", video, "0.0Mb", "Linear framebuffer", {},
          "No performance warnings"}},
        {"Cyrix 486", 0x10004, 1048575, false,
         {"486 or unknown", "Not present", "Not present", video, "0.9Mb", "Linear framebuffer", {{270, kFpuWarning}},
          "Warnings:"}},
        {"AMD 686", 0x20706, 4194303, false,
         {"AMD/NexGen 686 or better", "Present", "Present", video, "3.9Mb", "Linear framebuffer", {},
          "No performance warnings"}},
        {"other vendor, family 5", 0xFF0205, 2u << 20, false,
         {"586 or better", "Not present", "Present", video, "2.0Mb", "Linear framebuffer", {},
          "No performance warnings"}},
        {"other vendor, family 6", 0xFF0206, 2u << 20, false,
         {"686 or better", "Not present", "Present", video, "2.0Mb", "Linear framebuffer", {},
          "No performance warnings"}},
        {"other vendor, family 4", 0xFF0204, 2u << 20, false,
         {"486 or unknown", "Not present", "Present", video, "2.0Mb", "Linear framebuffer", {},
          "No performance warnings"}},
        {"Intel family 15", 0x60F, 0xFFFFFFFF, false,
         {"Intel Pentium Pro or better", "Not present", "Present", video, "4095.9Mb", "Linear framebuffer", {},
          "No performance warnings"}},
        {"Intel family 0", 0x200, 2u << 20, false,
         {"486 or unknown", "Not present", "Present", video, "2.0Mb", "Linear framebuffer", {},
          "No performance warnings"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CpuWord = c.cpuWord;
        ScreenObjects.driverCaps.dwVidMemTotal = c.videoMemory;
        // Bank-switched cases add DDCAPS_BANKSWITCHED to DDCAPS_BLT; the other cases report
        // DDCAPS_BLT alone.
        ScreenObjects.driverCaps.dwCaps = c.bankSwitched ? DDCAPS_BANKSWITCHED | DDCAPS_BLT : DDCAPS_BLT;
        // Clears the previous case's page so only this one is compared.
        BackBufferClear();
        OptPerfDiagnostics();
        // The whole frame is compared, and the test expects an empty report from BoxDiffers.
        EXPECT_EQ(BoxDiffers(progtest::CurrentFrame(), ExpectedPage(c.page), 0, 0, kFrameWidth - 1, kFrameHeight - 1),
                  "");
    }
}

// The video row must show the description of the first driver reported with a null GUID, or
// nothing if there is none, and each page must enumerate the drivers exactly once.
TEST_F(DiagnosticsTest, VideoRowShowsThePrimaryDriverFreshOnEveryPage)
{
    const GUID secondGuid = {0x12345678, 0x1234, 0x5678, {1, 2, 3, 4, 5, 6, 7, 8}};
    struct Case {
        const char* what;
        std::vector<DisplayDriverInfo> drivers;
        std::string shown;
    };
    const Case cases[] = {
        {"primary alone", {{false, GUID{}, "Primary card", "display"}}, "Primary card"},
        {"primary after another driver",
         {{true, secondGuid, "Second card", "disp2"}, {false, GUID{}, "Main card", "display"}}, "Main card"},
        {"first null GUID wins",
         {{false, GUID{}, "First", "a"}, {false, GUID{}, "Second", "b"}}, "First"},
        {"no primary driver", {{true, secondGuid, "Second card", "disp2"}}, ""},
        {"no driver at all", {}, ""},
    };
    // The CPU word stays fixed so only the video row changes from case to case.
    CpuWord = 0x605;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Sets the driver list the backend reports; mark records the trace length so only this
        // page's calls are counted.
        backend.drivers = c.drivers;
        const std::size_t mark = backend.trace.size();
        BackBufferClear();
        OptPerfDiagnostics();
        Page page = {"Intel Pentium", "Not present", "Present", c.shown, "0.0Mb", "Linear framebuffer", {},
                     "No performance warnings"};
        // Memory is recomputed from whatever total the caps hold, in the same whole-megabyte and
        // truncated-tenth format, although only rows 130 to 150, around the video row at y 146,
        // are compared.
        page.memory = std::to_string(ScreenObjects.driverCaps.dwVidMemTotal >> 20) + "." +
                      std::to_string((((ScreenObjects.driverCaps.dwVidMemTotal >> 10) & 1023) * 10) >> 10) + "Mb";
        EXPECT_EQ(BoxDiffers(progtest::CurrentFrame(), ExpectedPage(page), 0, 130, kFrameWidth - 1, 150), "");
        int enumerations = 0;
        // Counts the DirectDrawEnumerateA calls made by this page alone.
        for (std::size_t i = mark; i < backend.trace.size(); ++i)
            enumerations += backend.trace[i] == "DirectDrawEnumerateA" ? 1 : 0;
        EXPECT_EQ(enumerations, 1);
    }
}

TEST_F(DiagnosticsTest, PageIsPresentedAndTimed)
{
    CpuWord = 0x605;
    BackBufferClear();
    // The page is shown once per call, and the screen holds the back buffer offset by (20, 60):
    // screen pixel (320, 71) must match back-buffer row 11, column 300.
    const int shows = backend.showCount;
    OptPerfDiagnostics(); // starts the clock
    EXPECT_EQ(backend.showCount, shows + 1);
    EXPECT_EQ(backend.screen().At(20 + 300, 60 + 16 - 5), BackBuffer[(16 - 5) * kFrameWidth + 300]);
    // After 100 ms of virtual time, a second call finds liveClock at 12 ticks and shows the page
    // again.
    TimerAdvance(100);
    OptPerfDiagnostics();
    EXPECT_EQ(liveClock.ticks, 12);
    EXPECT_EQ(backend.showCount, shows + 2);
}

// With a non-null GUID the callback returns 1 and leaves info alone. With a null GUID it stores
// the description and name pointers themselves (compared by address below) and returns 0.
TEST(EnumPrimaryDriver, KeepsTheNullGuidDriverAndStops)
{
    GUID guid = {1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}};
    char description[] = "Card";
    char name[] = "display";
    PrimaryDriverInfo info = {"", nullptr};
    EXPECT_EQ(EnumPrimaryDriver(&guid, description, name, &info), 1);
    EXPECT_STREQ(info.description, "");
    EXPECT_EQ(info.name, nullptr);
    EXPECT_EQ(EnumPrimaryDriver(nullptr, description, name, &info), 0);
    EXPECT_EQ(info.description, description);
    EXPECT_EQ(info.name, name);
}

// A warning's first line goes at the current position and each further piece 18 pixels lower; the
// next warning begins 23 pixels after the previous line, giving for example 270, 288, then 311.
// Both counters add up warnings and lines across calls.
TEST_F(DiagnosticsTest, WarningsSplitAtTheirMarkersAndStepFivePixelsEach)
{
    FontInit();
    struct Case {
        const char* what;
        std::vector<std::string> entries;
        std::vector<std::pair<int, std::string>> lines;
        int warnings;
        int lineCount;
    };
    const std::string longText(100, 'W');
    // A marker at the end leaves a trailing empty line, a lone trailing backslash is dropped, and
    // a 100-character piece is cut to its first 79 characters before the next piece.
    const Case cases[] = {
        {"one line", {"DGW_FPU"}, {{270, kFpuWarning}}, 1, 1},
        {"two warnings", {"DGW_FPU", "DGW_BANK"}, {{270, kFpuWarning}, {293, kBankWarning}}, 2, 2},
        {"a marker in the text",
         {"DGW_REAL", "DGW_FPU"},
         {{270, "Real mode bank switching is very slow."}, {288, "Try installing a VESA 2.0 driver"}, {311, kFpuWarning}},
         2,
         3},
        {"three pieces", {"TEST3"}, {{270, "one"}, {288, "two"}, {306, "three"}}, 1, 3},
        {"a marker at the end", {"TESTEND"}, {{270, "end"}, {288, ""}}, 1, 2},
        {"a lone backslash at the end", {"TESTBSL"}, {{270, "cut"}}, 1, 1},
        {"a piece too long for the buffer", {"TESTLONG"}, {{270, longText.substr(0, 79)}, {288, "x"}}, 1, 2},
    };
    coretest::PackBuilder builder;
    // The real pack's warnings, and some of the tests' own.
    for (const char* name : {"DGW_FPU", "DGW_BANK", "DGW_REAL"})
        builder.AddText(name, reinterpret_cast<const char*>(ResPackFind(name)));
    // The doubled backslash puts a literal backslash followed by n into the text, which is the
    // marker DrawWarning splits at.
    builder.AddText("TEST3", "one\\ntwo\\nthree");
    builder.AddText("TESTEND", "end\\n");
    builder.AddText("TESTBSL", "cut\\");
    builder.AddText("TESTLONG", longText + "\\nx");
    std::vector<std::uint8_t> pack = builder.Build();
    // Replaces the installed pack with this one, which points into the local vector; TearDown
    // reinstalls the built-in pack.
    ResPackInstall(pack.data(), pack.size());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BackBufferClear();
        // The counters start at zero for each case, and DrawWarning adds to them through the
        // pointers for every entry.
        int warnings = 0;
        int lines = 0;
        for (const std::string& entry : c.entries)
            DrawWarning(entry.c_str(), &warnings, &lines);
        EXPECT_EQ(warnings, c.warnings);
        EXPECT_EQ(lines, c.lineCount);
        const Frame expected = DrawnAlone([&c] {
            for (const auto& [y, text] : c.lines)
                DrawTextSmallCentred(0, y, text.c_str());
        });
        EXPECT_EQ(BoxDiffers(progtest::CurrentFrame(), expected, 0, 0, kFrameWidth - 1, kFrameHeight - 1), "");
    }
}

} // namespace
