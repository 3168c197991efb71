// The benchmark: the textured scene of 96 perspective triangles, the results
// page with its score chart against three reference machines and the elapsed
// time, and the keys that pause, reset, switch to the diagnostics page and end
// the test (module optperf).
//
// A score is 125 divided by the average frame time in units of 1/30 s, so a
// machine that needs 1.25 units (24 frames a second) scores 100.
#pragma once

#include "platform/wintypes.h"
#include "raster/texmap.h"

#include <cstdint>

inline constexpr int kTextureSide = 256;
inline constexpr std::uint32_t kTextureBytes = kTextureSide * kTextureSide;

struct OptPerfGlobals {
    int paused;             // 1 while the results page is frozen
    int diagShown;          // 1 once the diagnostics page was chosen, for good
    std::int32_t frameCount; // results frames in the running average
    float unitSum;          // sum of their frame times in units
    float elapsedSeconds;   // the elapsed time shown on the page
    std::uint8_t* texture;  // the 256 x 256 texture block
    TexRecord texRecord;    // its descriptor for the rasteriser
    float sceneAngle;       // the scene's turn in degrees; +3 per drawn frame, never wrapped
};

extern OptPerfGlobals OptPerfState;

// The key of the current pass, rewritten on every pass of the main loop.
struct KeyFlagsState {
    int escKey;   // scan code 0x01
    int pauseKey; // scan code 0x19, the P key
    int zeroKey;  // scan code 0x0B, the 0 key of the main block
    int otherKey; // any other non-zero scan code
};

extern KeyFlagsState KeyFlags;

inline constexpr int kScanEsc = 0x01;
inline constexpr int kScanP = 0x19;
inline constexpr int kScanZero = 0x0B;

// Builds the texture and its record and starts the average afresh.
void OptPerfInit();
// Acts on the pass's key flags, then draws, presents and times one page.
void OptPerfFrame();
// How long the next pass may wait for a message before it runs, in
// milliseconds. 0 while the benchmark runs: every pass draws a frame. On the
// diagnostics page INFINITE: it changes only with a key or the window.
// Paused, until the frame clock's next tick: the pass then counts that one
// tick, as a pass of a loop that never waits does, and the pass right after
// it runs at once and counts nothing, as that loop's next pass does. So the
// elapsed time grows as it did, and the first frame after the pause adds to
// the average what it always added, the last paused pass's time: nothing.
DWORD OptPerfWaitMs();
// Ends the test: sets quitFlag and frees the texture.
void OptPerfEnd();
// Draws the 96 triangles of the scene into the back buffer.
void OptPerfScene();
// One bar of the chart: row 0-3, the frame time in units.
void DrawScoreBar(int row, float value);
