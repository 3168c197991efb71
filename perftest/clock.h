// The frame clock: frame times in ticks of 1/120 s, expressed in units of
// 1/30 s (1.0 is a frame at 30 frames a second), smoothed, and turned into
// whole steps of 1/30 s for loops that advance in fixed steps.
#pragma once

#include <cstdint>

// The float nearest 1/30 (bits 0x3D088889); every product with 1/30 uses it.
inline constexpr float kSecondsPerUnit = 0.033333335f;

struct FrameClock {
    float frameUnits;          // the last frame in units: ticks x 0.25
    std::int32_t steps;        // whole units to advance for this frame, 1 to 4
    std::int32_t ticks;        // ticks of 1/120 s counted for the last frame
    float smoothUnits;         // smoothed frameUnits, at most 4.0
    float smoothSeconds;       // smoothUnits x 1/30
    std::int32_t tickRemainder; // ticks not yet turned into steps, 0 to 3
};

// The clock every reader uses.
extern FrameClock liveClock;
// The real measurement while recorded durations are replayed.
extern FrameClock replayClock;

struct FrameClockGlobals {
    std::uint32_t lastMs;      // ticks are counted up to here; 0: not started
    std::uint32_t deadlineMs;  // lastMs + 33: earliest next frame when capped
    int replayFlag;            // frame durations come from the "RATE" setting
    int recordFlag;            // measured tick counts are saved under "RATE"
    std::int32_t recordedTickSum;
    std::int32_t realTickSum;
    std::int32_t resyncCount;  // replayed frames in a row marked not drawn
};

extern FrameClockGlobals FrameClockState;

// 1 while the current pass draws a frame; the capped wait only happens then.
extern int drawnFlag;
// Non-zero: a measurement first waits for deadlineMs.
extern int capFlag;

std::uint32_t TimeMs();
// Milliseconds from now until a measurement would count a tick: 0 when it
// would now, and before the clock has started.
std::uint32_t FrameClockMsToNextTick();
void FrameClockTick();
void FrameClockMeasure(FrameClock* clock);
void FrameClockUpdate(FrameClock* clock);
void FrameClockReset(FrameClock* clock);
// One measurement of liveClock with the rate cap on.
void FrameClockWait();
void ClockInitHook();
void ClockExitHook();

// Settings by four-character tag (the first character in the lowest byte),
// where recorded frame times would be kept. There is no settings store:
// nothing is ever loaded (0) and nothing saved, so the replay and record
// paths above are never taken.
int SettingLoad(std::uint32_t tag, std::int32_t* destination);
void SettingSave(std::uint32_t tag, const std::int32_t* source);
