#include "clock.h"

#include "errlog.h"
#include "platform/timer.h"

namespace {

constexpr std::uint32_t kTicksPerSecond = 120;
constexpr std::uint32_t kMsPerSecond = 1000;
constexpr double kMsPerTick = 8.333333333333334;
constexpr double kUnitsPerTick = 0.25;
constexpr double kOldWeight = 0.75;
constexpr double kNewWeight = 0.25;
constexpr std::uint32_t kCapMs = 33;
// A wait longer than this is taken for a timer that went wrong.
constexpr std::uint32_t kLongestWaitMs = 2000;
constexpr std::int32_t kMaxSteps = 4;
constexpr float kMaxSmoothUnits = 4.0f;
constexpr int kMaxResync = 4;
constexpr std::int32_t kResyncSlackTicks = 50;
// "RATE" with R in the lowest byte.
constexpr std::uint32_t kRateTag = 0x45544152;

constexpr FrameClock kStartValues = {1.0f, 1, 4, 1.0f, kSecondsPerUnit, 0};

} // namespace

FrameClock liveClock = kStartValues;
FrameClock replayClock = kStartValues;
FrameClockGlobals FrameClockState = {};
int drawnFlag = 0;
int capFlag = 0;

std::uint32_t TimeMs()
{
    return timeGetTime();
}

std::uint32_t FrameClockMsToNextTick()
{
    const FrameClockGlobals& s = FrameClockState;
    if (s.lastMs == 0)
        return 0;
    const std::uint32_t t = TimeMs();
    if (t < s.lastMs)
        return 0; // the measurement snaps to the new time at once
    // The fewest whole milliseconds that make a tick: 9 (8 make 0.96 of one).
    constexpr std::uint32_t kMsPerFirstTick = (kMsPerSecond + kTicksPerSecond - 1) / kTicksPerSecond;
    const std::uint32_t since = t - s.lastMs;
    return since >= kMsPerFirstTick ? 0 : kMsPerFirstTick - since;
}

void FrameClockReset(FrameClock* clock)
{
    clock->frameUnits = 1.0f;
    clock->smoothUnits = 1.0f;
    clock->ticks = 4;
    clock->steps = 1;
    clock->smoothSeconds = static_cast<float>(1.0 * static_cast<double>(kSecondsPerUnit));
    clock->tickRemainder = 0;
}

void FrameClockMeasure(FrameClock* clock)
{
    FrameClockGlobals& s = FrameClockState;
    std::uint32_t t = TimeMs();
    if (s.lastMs == 0) {
        FrameClockReset(clock);
        s.lastMs = t;
        s.deadlineMs = t + kCapMs;
        return;
    }
    if (t < s.lastMs)
        s.lastMs = t;

    if (capFlag != 0 && drawnFlag != 0) {
        std::uint32_t deadline = s.deadlineMs;
        while (t < deadline) {
            t = TimeMs();
            if (deadline - t > kLongestWaitMs)
                deadline = t;
        }
    }

    clock->ticks = static_cast<std::int32_t>(((t - s.lastMs) * kTicksPerSecond) / kMsPerSecond);
    FrameClockUpdate(clock);

    // Whole milliseconds of whole ticks only; the rest counts toward the next
    // frame. The sum is formed in double and kept modulo 2^32.
    const double advanced = static_cast<double>(s.lastMs) + clock->ticks * kMsPerTick;
    s.lastMs = static_cast<std::uint32_t>(static_cast<std::int64_t>(advanced));
    s.deadlineMs = s.lastMs + kCapMs;
}

void FrameClockUpdate(FrameClock* clock)
{
    clock->frameUnits = static_cast<float>(clock->ticks * kUnitsPerTick);
    const double s = kOldWeight * clock->smoothUnits + kNewWeight * clock->frameUnits;
    clock->smoothUnits = static_cast<float>(s);
    clock->smoothSeconds = static_cast<float>(s * static_cast<double>(kSecondsPerUnit));

    const std::int32_t sum = clock->tickRemainder + clock->ticks;
    clock->steps = sum >> 2;
    clock->tickRemainder = sum & 3;

    if (clock->steps < 1) {
        // A short frame still advances one step; its odd ticks are dropped.
        clock->steps = 1;
        clock->tickRemainder = 0;
    } else if (clock->smoothUnits > kMaxSmoothUnits || clock->steps > kMaxSteps) {
        clock->steps = kMaxSteps;
        clock->smoothUnits = kMaxSmoothUnits;
        clock->smoothSeconds = static_cast<float>(4.0 * static_cast<double>(kSecondsPerUnit));
        clock->tickRemainder = 0;
    }
}

void FrameClockTick()
{
    FrameClockGlobals& s = FrameClockState;
    if (s.replayFlag == 0) {
        drawnFlag = 1;
        FrameClockMeasure(&liveClock);
        if (s.recordFlag != 0)
            SettingSave(kRateTag, &liveClock.ticks);
        return;
    }

    // A frame marked not drawn is not held back by the cap.
    FrameClockMeasure(&replayClock);
    drawnFlag = 1;
    if (SettingLoad(kRateTag, &liveClock.ticks) == 0) {
        LogError("FATAL - cannot find framerate");
        liveClock = replayClock;
        return;
    }
    FrameClockUpdate(&liveClock);
    s.recordedTickSum += liveClock.ticks;
    s.realTickSum += replayClock.ticks;

    if (s.recordedTickSum >= s.realTickSum) {
        s.resyncCount = 0;
    } else if (s.resyncCount < kMaxResync && s.recordedTickSum + kResyncSlackTicks >= s.realTickSum) {
        // Real time runs ahead of the recording: skip drawing to catch up.
        drawnFlag = 0;
        s.resyncCount += 1;
    } else {
        // Too far behind: the lag is written off.
        s.resyncCount = 0;
        s.realTickSum = s.recordedTickSum;
    }
}

void FrameClockWait()
{
    const int savedCap = capFlag;
    const int savedDrawn = drawnFlag;
    capFlag = 1;
    drawnFlag = 1;
    FrameClockMeasure(&liveClock);
    capFlag = savedCap;
    drawnFlag = savedDrawn;
}

void ClockInitHook()
{
}

void ClockExitHook()
{
}

int SettingLoad(std::uint32_t /*tag*/, std::int32_t* /*destination*/)
{
    return 0;
}

void SettingSave(std::uint32_t /*tag*/, const std::int32_t* /*source*/)
{
}
