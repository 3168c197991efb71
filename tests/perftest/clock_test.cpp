/*
 * Checks the frame clock against a virtual millisecond timer: each FrameClockTick reads the timer,
 * turns the milliseconds since the time base into ticks of 1000/120 ms (1000 ms give 120), and
 * FrameClockUpdate derives units of four ticks, steps, a tick remainder and smoothed values in
 * liveClock. The fixture resets liveClock, replayClock, FrameClockState and the draw and cap flags
 * and switches to virtual time, which TearDown undoes. Loops call SetUp again so each case starts
 * from the same state. Most tests call Start first, because the first tick only sets the time base
 * and the start values. The working directory is a temporary folder so the debug.err written by
 * the replay path can be read back.
 */
#include "clock.h"

#include "errlog.h"
#include "platform/timer.h"

#include "core_test_support.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

namespace {

using coretest::ReadFile;
using coretest::ScopedCwd;
using coretest::TempDir;

// A fresh or restarted clock, in the field order frameUnits, steps, ticks, smoothUnits,
// smoothSeconds, tickRemainder, which every brace-initialised clock below also uses.
constexpr FrameClock kStart = {1.0f, 1, 4, 1.0f, 0.033333335f, 0};

// Copies the float's bytes into an integer so a comparison is exact bit for bit, telling apart
// values that == treats as equal, such as 0.0 and -0.0.
std::uint32_t FloatBits(float f)
{
    std::uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

void ExpectClock(const FrameClock& got, const FrameClock& want)
{
    EXPECT_EQ(got.frameUnits, want.frameUnits);
    EXPECT_EQ(got.steps, want.steps);
    EXPECT_EQ(got.ticks, want.ticks);
    // The smoothed values are compared by bits because the exact float rounding of the update is
    // part of the expected result; the streamed value shows the number on a mismatch.
    EXPECT_EQ(FloatBits(got.smoothUnits), FloatBits(want.smoothUnits)) << got.smoothUnits;
    EXPECT_EQ(FloatBits(got.smoothSeconds), FloatBits(want.smoothSeconds)) << got.smoothSeconds;
    EXPECT_EQ(got.tickRemainder, want.tickRemainder);
}

class FrameClockTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        liveClock = kStart;
        replayClock = kStart;
        FrameClockState = {};
        drawnFlag = 0;
        capFlag = 0;
        errorCount = 0;
        // Virtual time starts at a nonzero kStartMs because a time base of zero means a clock that
        // has not started.
        TimerUseVirtual(kStartMs);
    }
    void TearDown() override
    {
        // Returns to the real timer so tests outside this fixture do not read virtual time.
        TimerUseReal();
        FrameClockState = {};
        capFlag = 0;
    }

    // Starts the clock at kStartMs with the first tick.
    void Start()
    {
        FrameClockTick();
        // ASSERT_EQ in a void helper ends only Start, not the calling test.
        ASSERT_EQ(FrameClockState.lastMs, kStartMs);
    }
    void Frame(std::uint32_t ms)
    {
        // Advances virtual time before the tick, so the tick sees exactly ms more, plus any
        // milliseconds earlier frames left unconsumed.
        TimerAdvance(ms);
        FrameClockTick();
    }

    static constexpr std::uint32_t kStartMs = 100000;
    // dir_ is declared before cwd_, so it is created first and removed only after cwd_ has
    // returned to the old directory.
    TempDir dir_;
    ScopedCwd cwd_{dir_.path()};
};

TEST_F(FrameClockTest, TheFirstTickStartsTheClockWithTheStartValues)
{
    // Nonsense values that the first tick must overwrite with kStart.
    liveClock = {7.5f, 3, 30, 2.5f, 0.1f, 2};
    TimerSet(123456);
    FrameClockTick();
    ExpectClock(liveClock, kStart);
    EXPECT_EQ(FloatBits(liveClock.smoothSeconds), 0x3D088889u);
    EXPECT_EQ(FrameClockState.lastMs, 123456u);
    // The deadline is always 33 ms after lastMs.
    EXPECT_EQ(FrameClockState.deadlineMs, 123456u + 33);
    EXPECT_EQ(drawnFlag, 1);
}

// lastMsAdvance is how far lastMs moves: only the time of the whole ticks counted, rounded down,
// e.g. 2 ticks are 16.67 ms, so 16.
struct SingleFrame {
    const char* label;
    std::uint32_t ms;
    FrameClock expected;
    std::uint32_t lastMsAdvance;
};

// Ticks are ms × 120 / 1000 rounded down; e.g. 67 ms gives 8040 / 1000 = 8 ticks, 2.0 units, 2
// steps, and lastMs moves 8000 / 120 = 66 ms.
TEST_F(FrameClockTest, OneFrameFromAFreshClock)
{
    const SingleFrame cases[] = {
        // 2 ticks: half a unit; the two ticks make no step and are dropped.
        {"20 ms", 20, {0.5f, 1, 2, 0.875f, 0.02916666865348816f, 0}, 16},
        // 960 / 1000 rounds down to no tick at all; lastMs stays.
        {"8 ms", 8, {0.0f, 1, 0, 0.75f, 0.02500000223517418f, 0}, 0},
        // Three ticks are exactly 25 ms and six exactly 50 ms.
        {"25 ms", 25, {0.75f, 1, 3, 0.9375f, 0.03125f, 0}, 25},
        {"50 ms", 50, {1.5f, 1, 6, 1.125f, 0.03750000149011612f, 2}, 50},
        // 1.0 smoothed with a frame of 2.0 units gives 1.25.
        {"two units", 67, {2.0f, 2, 8, 1.25f, 0.041666668f, 0}, 66},
        // A second: 30 units, not clamped; the rest is.
        {"one second", 1000, {30.0f, 4, 120, 4.0f, 0.13333334f, 0}, 1000},
    };
    for (const SingleFrame& c : cases) {
        SCOPED_TRACE(c.label);
        // SetUp resets the globals and the virtual timer for each case; the temporary folder stays
        // the same.
        SetUp();
        Start();
        Frame(c.ms);
        ExpectClock(liveClock, c.expected);
        EXPECT_EQ(FrameClockState.lastMs, kStartMs + c.lastMsAdvance);
        EXPECT_EQ(FrameClockState.deadlineMs, kStartMs + c.lastMsAdvance + 33);
    }
}

TEST_F(FrameClockTest, MillisecondsWithoutAWholeTickCountTowardTheNextFrame)
{
    Start();
    Frame(8);
    EXPECT_EQ(liveClock.ticks, 0);
    Frame(8); // 16 ms since the time base: 1 tick of 8.33 ms
    EXPECT_EQ(liveClock.ticks, 1);
    // One tick consumes 8 ms (8.33 rounded down), so 8 of the 16 ms carry into the next frame.
    EXPECT_EQ(FrameClockState.lastMs, kStartMs + 8);
    Frame(20); // 28 ms since the base: 3 ticks, 25 ms
    EXPECT_EQ(liveClock.ticks, 3);
    // The 3 ticks consume 25 ms on top of the earlier 8, so lastMs is at 8 + 25 = 33.
    EXPECT_EQ(FrameClockState.lastMs, kStartMs + 33);
}

TEST_F(FrameClockTest, TheNextTickIsDueNineMillisecondsAfterTheTimeBase)
{
    EXPECT_EQ(FrameClockMsToNextTick(), 0u) << "not started: a measurement starts it at once";
    // The wait is 9 ms minus the time since the base, never below 0; e.g. at 1 ms it is 8, and 7
    // ms later the clock is 8 ms past the base, 960 / 1000 gives no tick, while one more
    // millisecond gives 1080 / 1000, one tick.
    struct Case {
        std::uint32_t since; // ms after the time base
        std::uint32_t wait;
    } cases[] = {{0, 9}, {1, 8}, {8, 1}, {9, 0}, {500, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.since);
        SetUp();
        Start();
        TimerSet(kStartMs + c.since);
        EXPECT_EQ(FrameClockMsToNextTick(), c.wait);
        if (c.wait == 0)
            continue;
        // A measurement a millisecond early counts nothing, one on time a tick.
        Frame(c.wait - 1);
        EXPECT_EQ(liveClock.ticks, 0);
        Frame(1);
        EXPECT_EQ(liveClock.ticks, 1);
    }
    // A timer that went back: the next measurement snaps to it at once.
    TimerSet(kStartMs - 50);
    EXPECT_EQ(FrameClockMsToNextTick(), 0u);
}

TEST_F(FrameClockTest, FiveTicksAFrameStepOneOneOneTwo)
{
    Start();
    // 42 ms is 5 ticks; the 2/3 ms not consumed by each frame carries over,
    // so eight frames stay at 5 ticks before a sixth tick appears.
    const std::int32_t steps[] = {1, 1, 1, 2, 1, 1, 1, 2};
    // Each frame adds 5 ticks to the remainder and steps are the sum / 4: 5 gives 1 step remainder
    // 1, 6 gives 1 and 2, 7 gives 1 and 3, 8 gives 2 and 0, then it repeats; frameUnits is always
    // 5 / 4 = 1.25.
    const std::int32_t remainders[] = {1, 2, 3, 0, 1, 2, 3, 0};
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        Frame(42);
        EXPECT_EQ(liveClock.ticks, 5);
        EXPECT_EQ(liveClock.frameUnits, 1.25f);
        EXPECT_EQ(liveClock.steps, steps[i]);
        EXPECT_EQ(liveClock.tickRemainder, remainders[i]);
    }
}

// frameUnits is ticks / 4 without the remainder; steps are (ticks + remainder) / 4, at least 1 and
// at most 4, and the remainder is dropped when the sum gives no whole step or four or more;
// smoothUnits is 0.75 × old + 0.25 × frameUnits, capped at 4, and smoothSeconds is smoothUnits ×
// 0.033333335.
TEST(FrameClockUpdate, StepsRemaindersAndClamps)
{
    struct Case {
        const char* label;
        FrameClock before;
        FrameClock after;
    };
    // In "too many steps", 17 + 3 = 20 gives 5 steps, clamped to 4, and smoothUnits goes to 4.0
    // although 0.75 + 0.25 × 4.25 would be only 1.8125.
    const Case cases[] = {
        {"1.0 + 2.0", {0, 1, 8, 1.0f, 0, 0}, {2.0f, 2, 8, 1.25f, 0.041666668f, 0}},
        {"remainder carries", {0, 1, 5, 1.0f, 0, 3}, {1.25f, 2, 5, 1.0625f, 0.03541667014360428f, 0}},
        {"four steps exactly", {0, 1, 16, 1.0f, 0, 0}, {4.0f, 4, 16, 1.75f, 0.05833333730697632f, 0}},
        {"too many steps", {0, 1, 17, 1.0f, 0, 3}, {4.25f, 4, 17, 4.0f, 0.13333334f, 0}},
        // 4.0625 smoothed while the steps stay at 4 (remainder 1 dropped).
        {"smooth value above 4", {0, 1, 17, 4.0f, 0, 0}, {4.25f, 4, 17, 4.0f, 0.13333334f, 0}},
        {"short frame drops odd ticks", {0, 1, 1, 1.0f, 0, 2}, {0.25f, 1, 1, 0.8125f, 0.02708333544433117f, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        FrameClock clock = c.before;
        FrameClockUpdate(&clock);
        ExpectClock(clock, c.after);
    }
}

TEST(FrameClockUpdate, SmoothedSecondsComeFromTheUnroundedSum)
{
    FrameClock clock = {0, 1, 0, 0.07f, 0, 0};
    FrameClockUpdate(&clock);
    // With no ticks frameUnits is 0, so the smoothed value is 0.75 × 0.07f alone, kept here in
    // double before any rounding.
    const double s = 0.75 * static_cast<double>(0.07f);
    EXPECT_EQ(clock.smoothUnits, static_cast<float>(s));
    EXPECT_EQ(clock.smoothSeconds, static_cast<float>(s * static_cast<double>(0.033333335f)));
    // Rounding s first would give a different float here.
    EXPECT_NE(clock.smoothSeconds,
              static_cast<float>(static_cast<double>(static_cast<float>(s)) * static_cast<double>(0.033333335f)));
}

TEST_F(FrameClockTest, ATimerThatGoesBackOrWrapsCountsFromTheNewTime)
{
    struct Case {
        const char* label;
        std::uint32_t start;
        std::uint32_t later;
    };
    // For the wrapped case the unsigned distance is 32 ms, which would be 3 ticks, yet the tick
    // counts nothing and simply takes the new time as its base.
    const Case cases[] = {
        {"back", 5000, 4000},
        {"wrapped", 0xFFFFFFF0u, 0x10u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        SetUp();
        TimerSet(c.start);
        FrameClockTick();
        TimerSet(c.later);
        FrameClockTick();
        EXPECT_EQ(liveClock.ticks, 0);
        EXPECT_EQ(liveClock.frameUnits, 0.0f);
        EXPECT_EQ(liveClock.steps, 1);
        EXPECT_EQ(FrameClockState.lastMs, c.later);
        // 25 ms from the new base are exactly 3 ticks.
        Frame(25);
        EXPECT_EQ(liveClock.ticks, 3);
    }
}

TEST_F(FrameClockTest, ATimeBaseOfZeroRestartsTheClock)
{
    TimerSet(0);
    FrameClockTick();
    EXPECT_EQ(FrameClockState.lastMs, 0u);
    // A lastMs of 0 reads as a clock not started, so this tick restarts it instead of counting
    // 1000 ms as 120 ticks.
    Frame(1000);
    // Not counted as a second: the clock started again.
    ExpectClock(liveClock, kStart);
    EXPECT_EQ(FrameClockState.lastMs, 1000u);
}

TEST_F(FrameClockTest, CappedMeasurementWaitsForTheDeadline)
{
    Start(); // deadline kStartMs + 33
    capFlag = 1;
    // Each timer read now moves time by 1 ms, so a busy wait on the timer comes to an end.
    TimerStepPerRead(1);
    TimerAdvance(5);
    // The tick starts at +5 and waits until the deadline at +33: 33 ms are 3960 / 1000 = 3 ticks,
    // which consume 25 ms, so the new deadline is 25 + 33 = 58.
    FrameClockTick();
    // Returned at the deadline: 33 ms are 3 ticks.
    EXPECT_EQ(liveClock.ticks, 3);
    EXPECT_EQ(FrameClockState.lastMs, kStartMs + 25);
    EXPECT_EQ(FrameClockState.deadlineMs, kStartMs + 58);
    TimerStepPerRead(0);
    EXPECT_EQ(timeGetTime(), kStartMs + 34); // one read past the deadline

    // Past the deadline there is nothing to wait for.
    TimerAdvance(100);
    // Reads no longer move the timer, so a wait here would never end; at +134 the deadline of +58
    // has passed and the tick returns at once.
    FrameClockTick();
    EXPECT_EQ(timeGetTime(), kStartMs + 134);
}

TEST_F(FrameClockTest, NoWaitUnlessBothFlagsAreSet)
{
    struct Case {
        int cap, drawn;
    };
    for (const Case c : {Case{1, 0}, Case{0, 1}}) {
        SCOPED_TRACE(testing::Message() << "cap " << c.cap << " drawn " << c.drawn);
        SetUp();
        Start();
        TimerStepPerRead(1);
        TimerAdvance(5);
        capFlag = c.cap;
        drawnFlag = c.drawn;
        FrameClockMeasure(&liveClock);
        EXPECT_EQ(liveClock.ticks, 0); // measured at +5 ms
        // Waiting for the deadline at +33 with 1 ms per read would have pushed the timer past +10.
        EXPECT_LT(timeGetTime(), kStartMs + 10);
    }
}

TEST_F(FrameClockTest, ADeadlineFarAheadOfTheTimerIsNotWaitedFor)
{
    struct Case {
        const char* label;
        std::uint32_t back; // the time the timer jumps back to
        bool waits;
    };
    // Started at 10000: the deadline is 10033. The wait reads the timer once
    // more (1 ms on) before it judges the distance.
    const Case cases[] = {
        {"2000 ahead", 8032, true},
        {"2001 ahead", 8031, false},
        {"far ahead", 1000, false},
    };
    // The wait is skipped when the deadline lies more than 2000 ms beyond the next read: 10033 −
    // (8032 + 1) = 2000 still waits, 8031 gives 2001 and does not.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        SetUp();
        TimerSet(10000);
        FrameClockTick();
        capFlag = 1;
        TimerStepPerRead(1);
        TimerSet(c.back);
        FrameClockTick();
        TimerStepPerRead(0);
        const std::uint32_t now = timeGetTime();
        // A wait that happens ends one read past the deadline, as in
        // CappedMeasurementWaitsForTheDeadline.
        if (c.waits)
            EXPECT_EQ(now, 10034u);
        else
            EXPECT_LE(now, c.back + 2);
        // Waited or not, the new deadline is 33 ms after the new lastMs.
        EXPECT_EQ(FrameClockState.deadlineMs, FrameClockState.lastMs + 33);
    }
}

TEST_F(FrameClockTest, WaitMeasuresWithTheCapAndRestoresBothFlags)
{
    struct Case {
        int cap, drawn;
    };
    // FrameClockWait measures as if both flags were set, so 10 ms plus the wait to +33 give 3
    // ticks in every case, then puts each flag back as it was, even a cap of 2.
    for (const Case c : {Case{0, 0}, Case{2, 0}, Case{0, 1}}) {
        SCOPED_TRACE(testing::Message() << "cap " << c.cap << " drawn " << c.drawn);
        SetUp();
        Start();
        capFlag = c.cap;
        drawnFlag = c.drawn;
        TimerStepPerRead(1);
        TimerAdvance(10);
        FrameClockWait();
        EXPECT_EQ(liveClock.ticks, 3);
        EXPECT_EQ(capFlag, c.cap);
        EXPECT_EQ(drawnFlag, c.drawn);
    }
}

TEST_F(FrameClockTest, ResetGivesTheStartValues)
{
    FrameClock clock = {9.0f, 4, 36, 4.0f, 0.13333334f, 3};
    FrameClockReset(&clock);
    ExpectClock(clock, kStart);
}

// With the replay flag set and nothing recorded, each tick, the start and the three frames,
// appends the FATAL line, sets drawnFlag and leaves replayClock byte-identical to liveClock, so
// both end on the 1000 ms frame of 120 ticks.
TEST_F(FrameClockTest, ReplayWithoutARecordingLogsAndMirrorsTheRealMeasurement)
{
    FrameClockState.replayFlag = 1;
    FrameClockTick();
    const std::uint32_t frames[] = {20, 42, 1000};
    for (std::uint32_t ms : frames) {
        SCOPED_TRACE(ms);
        drawnFlag = 0;
        Frame(ms);
        EXPECT_EQ(drawnFlag, 1);
        EXPECT_EQ(std::memcmp(&liveClock, &replayClock, sizeof liveClock), 0);
    }
    EXPECT_EQ(replayClock.ticks, 120);
    EXPECT_EQ(liveClock.frameUnits, 30.0f);
    std::string expected;
    for (int i = 0; i < 4; ++i)
        expected += "FATAL - cannot find framerate\n";
    EXPECT_EQ(ReadFile("debug.err"), expected);
    EXPECT_EQ(FrameClockState.recordedTickSum, 0);
    EXPECT_EQ(FrameClockState.realTickSum, 0);
}

TEST_F(FrameClockTest, RecordingMeasuresAsUsual)
{
    // The record flag leaves the measurement unchanged: 50 ms still give 6 ticks, and no debug.err
    // is written.
    FrameClockState.recordFlag = 1;
    Start();
    Frame(50);
    EXPECT_EQ(liveClock.ticks, 6);
    EXPECT_FALSE(coretest::FileExists("debug.err"));
}

// Not a fixture test, so the globals hold whatever earlier tests left; both hooks must leave them
// byte for byte the same.
TEST(ClockHooks, DoNothing)
{
    const FrameClock before = liveClock;
    const FrameClockGlobals state = FrameClockState;
    ClockInitHook();
    ClockExitHook();
    EXPECT_EQ(std::memcmp(&before, &liveClock, sizeof before), 0);
    EXPECT_EQ(std::memcmp(&state, &FrameClockState, sizeof state), 0);
}

} // namespace
