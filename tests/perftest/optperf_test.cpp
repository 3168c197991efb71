/*
 * Tests the benchmark's results page, its keys and its textured scene by running single passes of
 * OptPerfFrame against the memory backend with a virtual clock. SetUp resets the program globals,
 * installs memory, the resource pack and the platform as a debug window, selects routine set 0,
 * makes the back buffer and the system palette, then runs OptPerfInit. TearDown ends the benchmark
 * only while it still holds its texture. Expected pictures are built by handing the described
 * drawing calls to DrawnAlone, then compared with the back buffer whole, inside a box, or by ink
 * only.
 */
#include "optperf.h"

#include "program_test_support.h"

#include "pack/respack_data.h"
#include "raster/spans.h"
#include "respack.h"
#include "trig.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

using progtest::BoxDiffers;
using progtest::DrawnAlone;
using Frame = progtest::Frame;

Frame Current()
{
    return progtest::CurrentFrame();
}

// Every non-transparent pixel of expected is there in actual (for text drawn
// over the scene).
std::string InkMissing(const Frame& actual, const Frame& expected)
{
    // Zero pixels in expected are skipped as transparent, and the first other mismatch is reported
    // as "(x, y)" from its index, so index 3 * kFrameWidth + 5 gives "(5, 3)". An empty string
    // means every inked pixel matched, which lets EXPECT_EQ print the place of a failure.
    for (std::size_t i = 0; i < expected.size(); ++i)
        if (expected[i] != 0 && actual[i] != expected[i])
            return "(" + std::to_string(i % kFrameWidth) + ", " + std::to_string(i / kFrameWidth) + ")";
    return "";
}

// The program set up as WinMain leaves it before the main loop (debug window,
// Pentium set), with the benchmark initialised.
class OptPerfTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        progtest::ResetProgramState();
        backend.Install();
        backend.UseVirtualClock(progtest::kClockStartMs);
        MemInit(0xFFFFFFFF);
        ResPackInstall(ResPackData, ResPackSize);
        // Kept in a writable vector because PlatformInit is handed a non-const char pointer.
        std::vector<char> line = {'d', 'e', 'b', 'u', 'g', '\0'};
        ASSERT_EQ(PlatformInit(GetModuleHandleA(nullptr), nullptr, line.data(), 10), 1);
        TexSelectRoutineSet(0);
        BackBufferCreate();
        LoadSystemPalette();
        OptPerfInit();
    }
    void TearDown() override
    {
        // Tests that quit with Esc or a second page key have already released the texture and
        // nulled it, so OptPerfEnd runs only while the benchmark is still live.
        if (OptPerfState.texture != nullptr)
            OptPerfEnd();
        BackBufferDestroy();
        PlatformShutdown();
    }

    // Keys are set for this one pass; the default is all zero, so a plain Frame() is a pass with
    // no key down.
    void Frame(KeyFlagsState keys = {})
    {
        KeyFlags = keys;
        drawnFlag = 1;
        OptPerfFrame();
    }

    coretest::TempDir dir;
    coretest::ScopedCwd cwd{dir.path()};
    MemoryBackend backend;
};

// Each constant sets one of the four key flags in field order: Esc, P, 0 and any other key.
const KeyFlagsState kEsc = {1, 0, 0, 0};
const KeyFlagsState kPause = {0, 1, 0, 0};
const KeyFlagsState kZero = {0, 0, 1, 0};
const KeyFlagsState kOther = {0, 0, 0, 1};

// ---------------------------------------------------------------------------
// The results page

TEST_F(OptPerfTest, ChartShowsTheReferenceMachinesAndTheAverage)
{
    // The cases show the score as 125 divided by the frame units (1.0 gives 125, 0.5 gives 250,
    // 1.93 gives 65, 30 gives 4), units below 0.1 counted as 0.1 (0.0 and 0.05 give 1250 and "Raw:
    // 0.1000"), a score of 100 ending its bar at 356 like the P-Pro 200, and every score from 125
    // up stopping the bar at 410.
    struct Case {
        float frameUnits;
        int raw;
        int xEnd;
        const char* score;
        const char* rawLine;
    };
    const Case cases[] = {
        {1.25f, 1, 356, "100", "Raw: 1.2500"},
        {0.0f, 1, 410, "1250", "Raw: 0.1000"},
        {0.05f, 0, 410, "1250", nullptr},
        {0.1f, 1, 410, "1250", "Raw: 0.1000"},
        {1.0f, 1, 410, "125", "Raw: 1.0000"},
        {0.5f, 0, 410, "250", nullptr},
        {2.83f, 0, 235, "44", nullptr},
        {1.93f, 1, 279, "65", "Raw: 1.9300"},
        {5.0f, 1, 194, "25", "Raw: 5.0000"},
        {30.0f, 0, 149, "4", nullptr},
    };
    const char* const labels[4] = {"Pentium 90", "Pentium 166", "P-Pro 200", "This Machine"};
    const int referenceEnds[3] = {235, 279, 356};
    const char* const referenceScores[3] = {"44", "65", "100"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frameUnits);
        // With count and sum cleared, the average after one pass is that pass's frame units alone.
        OptPerfState.frameCount = 0;
        OptPerfState.unitSum = 0.0f;
        CmdOptions.raw = c.raw;
        liveClock.frameUnits = c.frameUnits;
        Frame();
        // Rows sit 22 pixels apart from baseline 100: label at x 10, a colour 2 bar from x 140
        // over the 12 rows above the baseline, and the score 10 pixels past the bar's end.
        const ::Frame expected = DrawnAlone([&] {
            for (int row = 0; row < 4; ++row) {
                const int y = 100 + 22 * row;
                const int xEnd = row < 3 ? referenceEnds[row] : c.xEnd;
                DrawTextSmall(0, 10, y, labels[row]);
                FillBox(2, 140, y - 12, xEnd, y);
                DrawTextSmall(0, xEnd + 10, y, row < 3 ? referenceScores[row] : c.score);
            }
            if (c.rawLine != nullptr)
                DrawText8(4, 10, 200, c.rawLine);
        });
        const ::Frame actual = Current();
        // The box stops at column 463, just left of the logo, and above the elapsed line near the
        // bottom.
        EXPECT_EQ(BoxDiffers(actual, expected, 0, 60, 463, 209 - 1), "");
    }
}

TEST_F(OptPerfTest, TitlesAndLogoTopTheFrame)
{
    Frame();
    const ::Frame actual = Current();
    const ::Frame expected = DrawnAlone([] {
        DrawTextSmallCentred(0, 16, "CPU/Video");
        DrawTextSmallCentred(0, 32, "Gamers Performance Test v1.4");
    });
    EXPECT_EQ(BoxDiffers(actual, expected, 0, 0, 463, 59), "");
    // The logo is 136 bytes wide and 146 rows, copied byte for byte from column 464, so 464 + 136
    // reaches the frame's 600-pixel right edge.
    const unsigned char* logo = ResPackFind("LOGO");
    for (int y = 0; y < 146; ++y)
        ASSERT_EQ(std::memcmp(&actual[static_cast<std::size_t>(y * kFrameWidth + 464)], logo + y * 136, 136), 0)
            << "logo row " << y;
    // The frame went to the screen at (20, 60).
    EXPECT_EQ(backend.screen().At(20 + 500, 60 + 50), actual[50 * kFrameWidth + 500]);
}

TEST_F(OptPerfTest, ElapsedTimeTruncatesMinutesAndLetsTheFormatRoundSeconds)
{
    struct Case {
        float elapsed;
        const char* text;
    };
    // Minutes are truncated while seconds go through a one-decimal format, so 59.97 prints as
    // "0:60.0" rather than "1:0.0", and 754.25 is 12 minutes and 34.25 seconds, shown as "34.2".
    const Case cases[] = {
        {0.0f, "Elapsed: 0:0.0"},     {59.97f, "Elapsed: 0:60.0"},  {65.3f, "Elapsed: 1:5.3"},
        {60.0f, "Elapsed: 1:0.0"},    {119.99f, "Elapsed: 1:60.0"}, {754.25f, "Elapsed: 12:34.2"},
        {3599.9f, "Elapsed: 59:59.9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        liveClock.smoothSeconds = 0.0f; // nothing added by the frame itself
        OptPerfState.elapsedSeconds = c.elapsed;
        Frame();
        const ::Frame expected = DrawnAlone([&] { DrawTextSmall(0, 2, 350, c.text); });
        EXPECT_EQ(InkMissing(Current(), expected), "");
        // Nothing of the elapsed line outside its place: the scene ends at
        // column 590 and below row 356 only the text can be.
        for (int y = 357; y < kFrameHeight; ++y)
            for (int x = 0; x < kFrameWidth; ++x)
                ASSERT_EQ(BackBuffer[y * kFrameWidth + x], expected[static_cast<std::size_t>(y * kFrameWidth + x)])
                    << x << "," << y;
    }
}

TEST_F(OptPerfTest, AverageRestartsFromItsValueAfter3600Frames)
{
    liveClock.frameUnits = 1.0f;
    OptPerfState.frameCount = 3600;
    OptPerfState.unitSum = 3600.0f;
    // With frameCount already at 3600 the pass drops the old sum and starts from this frame alone:
    // count 1, sum 1.0.
    Frame();
    EXPECT_EQ(OptPerfState.frameCount, 1);
    EXPECT_EQ(OptPerfState.unitSum, 1.0f);
    // A sudden change moves the average half way at once.
    liveClock.frameUnits = 3.0f;
    Frame();
    EXPECT_EQ(OptPerfState.frameCount, 2);
    EXPECT_EQ(OptPerfState.unitSum, 4.0f);
    // 3600 frames are not yet restarted.
    OptPerfState.frameCount = 3599;
    OptPerfState.unitSum = 3599.0f;
    liveClock.frameUnits = 1.0f;
    Frame();
    EXPECT_EQ(OptPerfState.frameCount, 3600);
    EXPECT_EQ(OptPerfState.unitSum, 3600.0f);
}

TEST_F(OptPerfTest, KeysPauseResetAndSwitchPages)
{
    liveClock.smoothSeconds = 0.5f;
    // Each pass adds the pinned 0.5 seconds to the elapsed time unless it is on the diagnostics
    // page; only a drawn results pass turns the scene by 3 degrees and presents. P toggles the
    // pause, 0 clears the elapsed time and the pause before the pass's own 0.5 is added, and on
    // the diagnostics page 0 leaves the elapsed time at 0.0.
    struct Step {
        const char* what;
        KeyFlagsState keys;
        bool presented;
        int paused;
        float elapsed;
        float sceneAngle;
        int diag;
    };
    // The clock's smoothSeconds is pinned to 0.5 before each step.
    const Step steps[] = {
        {"first frame", {}, true, 0, 0.5f, 3.0f, 0},
        {"second frame", {}, true, 0, 1.0f, 6.0f, 0},
        {"P pauses: time counts, nothing drawn", kPause, false, 1, 1.5f, 6.0f, 0},
        {"paused", {}, false, 1, 2.0f, 6.0f, 0},
        {"P again resumes", kPause, true, 0, 2.5f, 9.0f, 0},
        {"P", kPause, false, 1, 3.0f, 9.0f, 0},
        {"0 resets and resumes in the same pass", kZero, true, 0, 0.5f, 12.0f, 0},
        {"0 while running resets", kZero, true, 0, 0.5f, 15.0f, 0},
        {"another key: diagnostics", kOther, true, 0, 0.5f, 15.0f, 1},
        {"P on diagnostics: no visible effect", kPause, true, 1, 0.5f, 15.0f, 1},
        {"0 on diagnostics", kZero, true, 0, 0.0f, 15.0f, 1},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        liveClock.smoothSeconds = 0.5f;
        const int shows = backend.showCount;
        const ::Frame before = Current();
        Frame(s.keys);
        EXPECT_EQ(backend.showCount - shows, s.presented ? 1 : 0);
        EXPECT_EQ(OptPerfState.paused, s.paused);
        EXPECT_EQ(OptPerfState.elapsedSeconds, s.elapsed);
        EXPECT_EQ(OptPerfState.sceneAngle, s.sceneAngle);
        EXPECT_EQ(OptPerfState.diagShown, s.diag);
        EXPECT_EQ(quitFlag, 0);
        // A pass that presents nothing must also leave the back buffer untouched.
        if (!s.presented) {
            EXPECT_TRUE(Current() == before) << "a paused pass changed the frame";
        }
    }
    // The second such key ends the test without drawing.
    const int shows = backend.showCount;
    // Ending frees exactly one tracked block, the texture, and nulls OptPerfState.texture.
    const std::uint32_t allocs = MemState.currentAllocs;
    Frame(kOther);
    EXPECT_EQ(quitFlag, 1);
    EXPECT_EQ(backend.showCount, shows);
    EXPECT_EQ(MemState.currentAllocs, allocs - 1);
    EXPECT_EQ(OptPerfState.texture, nullptr);
}

TEST_F(OptPerfTest, EscEndsOnEitherPageWithoutDrawingOrTicking)
{
    for (bool diagnostics : {false, true}) {
        SCOPED_TRACE(diagnostics ? "diagnostics" : "results");
        // The first round ended the benchmark, so the second starts it again.
        if (OptPerfState.texture == nullptr)
            OptPerfInit();
        quitFlag = 0;
        Frame();
        if (diagnostics)
            Frame(kOther);
        const int shows = backend.showCount;
        // The clock moves 100 ms before the Esc pass, yet lastMs must stay put: the pass returns
        // before ticking the frame clock.
        const std::uint32_t lastMs = FrameClockState.lastMs;
        TimerAdvance(100);
        Frame(kEsc);
        EXPECT_EQ(quitFlag, 1);
        EXPECT_EQ(backend.showCount, shows);
        EXPECT_EQ(FrameClockState.lastMs, lastMs);
        EXPECT_EQ(OptPerfState.texture, nullptr);
        // The texture was the only other tracked allocation, so the back buffer is all that
        // remains.
        EXPECT_EQ(MemState.currentAllocs, 1u); // the back buffer alone
    }
}

TEST_F(OptPerfTest, ResultsFramesTickWithoutTheRateCapAndKeepCapFlag)
{
    Frame(); // starts the clock
    TimerStepPerRead(1);
    capFlag = 1;
    // The clock steps on each read, so before + 2 covers the test's own read plus one read inside
    // the pass.
    const std::uint32_t before = timeGetTime();
    Frame();
    EXPECT_EQ(capFlag, 1);
    EXPECT_EQ(timeGetTime(), before + 2) << "the tick read the clock once, without waiting";
    // The paused pass ticks the same way.
    const std::uint32_t paused = timeGetTime();
    Frame(kPause);
    EXPECT_EQ(timeGetTime(), paused + 2);
    EXPECT_EQ(capFlag, 1);
    // The diagnostics page leaves the cap to the clock: it waits for the deadline.
    Frame(kOther);
    // Here the pass waits: time ends within 33 ms of the deadline and more than 30 ms past the
    // paused read.
    EXPECT_GE(timeGetTime(), FrameClockState.deadlineMs - 33);
    EXPECT_GT(timeGetTime(), paused + 30);
    capFlag = 0;
    TimerStepPerRead(0);
}

TEST_F(OptPerfTest, InitBuildsTheTextureAndItsRecord)
{
    const TexRecord& r = OptPerfState.texRecord;
    EXPECT_EQ(r.shift, 8);
    EXPECT_EQ(r.width, 256);
    EXPECT_EQ(r.height, 256);
    EXPECT_EQ(r.flags, 0);
    EXPECT_EQ(r.uMask, 0xff);
    EXPECT_EQ(r.vMask, 0xff00);
    EXPECT_EQ(static_cast<std::uint32_t>(r.spare), 0xffffff00u);
    EXPECT_EQ(std::bit_cast<std::uint32_t>(r.affineMinDepth), 0x5a0e1bcau);
    EXPECT_EQ(r.affineTolerance, 0.0f);
    ASSERT_EQ(r.texels, OptPerfState.texture);
    // Texels follow (7u + 3v) mod 256, so u 40, v 10 gives 310 mod 256 = 54.
    for (int v = 0; v < 256; ++v)
        for (int u = 0; u < 256; ++u)
            ASSERT_EQ(r.texels[v * 256 + u], (7 * u + 3 * v) % 256) << u << "," << v;
    // The block is the tracked "wibble" block of optperf, line 98.
    const MemPacket* header = reinterpret_cast<const MemPacket*>(OptPerfState.texture - kMemGuardSize) - 1;
    EXPECT_EQ(header->size, 65536u);
    EXPECT_STREQ(header->file, "optperf");
    EXPECT_EQ(header->line, 98u);
    // A second start keeps the scene's angle.
    OptPerfState.sceneAngle = 42.0f;
    OptPerfEnd();
    OptPerfInit();
    EXPECT_EQ(OptPerfState.sceneAngle, 42.0f);
    // Init clears the frame count and the page flag while the angle survives.
    EXPECT_EQ(OptPerfState.frameCount, 0);
    EXPECT_EQ(OptPerfState.diagShown, 0);
}

// ---------------------------------------------------------------------------
// The scene

// The scene as the results page describes it, written out independently:
// corners on ellipses 120 degrees apart, a 12 x 8 grid, clamping, and three
// compare-and-swaps whose effect carries over from triangle to triangle.
void ReferenceScene(const TexRecord* record, float angle)
{
    float s[3];
    float c[3];
    // Corner k is offset by 80 times its sine in x and 50 times its cosine in y, the three offsets
    // 120 degrees apart.
    SinCosDeg(angle, &s[0], &c[0]);
    SinCosDeg(static_cast<float>(angle + 120.0), &s[1], &c[1]);
    SinCosDeg(static_cast<float>(angle + 240.0), &s[2], &c[2]);
    struct Corner {
        TexVertex v;
        TexUV uv;
    } corner[3];
    // Depths 100, 75 and 50 and texture corners (1,1), (254,1) and (1,254) start on corners 0, 1
    // and 2 and move with them through the swaps.
    const float depth[3] = {100.0f, 75.0f, 50.0f};
    const TexUV uv[3] = {{1, 1}, {254, 1}, {1, 254}};
    for (int k = 0; k < 3; ++k) {
        corner[k].v = TexVertex{};
        corner[k].v.z = depth[k];
        corner[k].uv = uv[k];
    }
    for (int row = 0; row < 8; ++row)
        for (int col = 0; col < 12; ++col) {
            for (int k = 0; k < 3; ++k) {
                // Cells are 48.333 wide from x 10 and 18.25 high from y 210, so column 0 is
                // centred at 10 + 48.333 / 2 = 34.167 and row 0 at 219.125; the test demands an
                // exact pixel match, so each float and double conversion here can change the
                // picture.
                const double dx = static_cast<float>(80.0 * s[k]);
                const double dy = static_cast<float>(50.0 * c[k]);
                float x = static_cast<float>(static_cast<double>(34.166668f) + static_cast<double>(48.333332f) * col + dx);
                float y = static_cast<float>(219.125 + 18.25 * row + dy);
                // Offsets can leave the area (34.17 - 80 is below 10 and clamps to 10), so each
                // corner is held inside x 10..590 and y 210..356.
                corner[k].v.x = std::min(std::max(x, 10.0f), 590.0f);
                corner[k].v.y = std::min(std::max(y, 210.0f), 356.0f);
            }
            // Swapping whole Corner values keeps each vertex with its depth and texture
            // coordinate; the three swaps leave y ascending.
            for (auto [a, b] : {std::pair{0, 1}, std::pair{0, 2}, std::pair{1, 2}})
                if (corner[a].v.y > corner[b].v.y)
                    std::swap(corner[a], corner[b]);
            DrawTexTriangle(record, &corner[0].v, &corner[1].v, &corner[2].v, &corner[0].uv, &corner[1].uv,
                            &corner[2].uv);
        }
}

TEST_F(OptPerfTest, SceneMatchesItsDescriptionAndStaysInTheChartArea)
{
    for (int set : {0, 1}) {
        TexSelectRoutineSet(set);
        for (float angle : {0.0f, 3.0f, 45.0f, 90.0f, 177.0f, 359.0f, 3600.0f, 1.0e6f}) {
            SCOPED_TRACE(testing::Message() << "set " << set << " angle " << angle);
            OptPerfState.sceneAngle = angle;
            BackBufferClear();
            OptPerfScene();
            // The angle advances by 3, added in double and stored back as float.
            EXPECT_EQ(OptPerfState.sceneAngle, static_cast<float>(angle + 3.0));
            const ::Frame actual = Current();
            const ::Frame expected = DrawnAlone([&] { ReferenceScene(&OptPerfState.texRecord, angle); });
            EXPECT_TRUE(actual == expected);
            // Clamped into x 10..590 and rows 210..355 (the bottom row is not drawn).
            int inked = 0;
            for (int y = 0; y < kFrameHeight; ++y)
                for (int x = 0; x < kFrameWidth; ++x) {
                    if (actual[static_cast<std::size_t>(y * kFrameWidth + x)] == 0)
                        continue;
                    ++inked;
                    ASSERT_TRUE(x >= 10 && x <= 590 && y >= 210 && y <= 355) << x << "," << y;
                }
            // More than 30000 inked pixels shows the clamped grid really drew rather than passing
            // on an empty frame.
            EXPECT_GT(inked, 30000);
        }
    }
    EXPECT_EQ(TexSpanEndsSwitch, 0);
}

TEST_F(OptPerfTest, SceneSetsTheThirtyTwoPixelSpansEveryTime)
{
    // Set to 1 first so the check sees the scene clear it rather than find it already 0.
    TexSpanEndsSwitch = 1;
    BackBufferClear();
    OptPerfScene();
    EXPECT_EQ(TexSpanEndsSwitch, 0);
}

} // namespace
