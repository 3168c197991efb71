#include "optperf.h"

#include "clock.h"
#include "cmdline.h"
#include "diagnostics.h"
#include "display.h"
#include "fonts.h"
#include "gfwrite.h"
#include "memory.h"
#include "respack.h"
#include "trig.h"
#include "window.h"

#include <bit>
#include <cstdio>
#include <utility>

OptPerfGlobals OptPerfState = {};
KeyFlagsState KeyFlags = {};

namespace {

const char kSourcePath[] = "..\\zarn\\optperf";
constexpr int kAllocLine = 98;
constexpr int kFreeLine = 141;

// The texture's descriptor: 256 texels to the row, opaque, not tiled.
constexpr std::int32_t kTexShift = 8;
constexpr std::int32_t kTexUMask = 0xff;
constexpr std::int32_t kTexVMask = 0xff00;
constexpr std::uint32_t kTexSpare = 0xffffff00u;
constexpr std::uint32_t kAffineMinDepthBits = 0x5a0e1bcau; // 1e16: no triangle is ever drawn affine

// The logo in the top right corner.
constexpr int kLogoX = 464;
constexpr int kLogoY = 0;
constexpr int kLogoWidth = 136;
constexpr int kLogoHeight = 146;

constexpr int kTextBufferBytes = 188;
constexpr int kRawBufferBytes = 84;

// The average restarts from its current value after this many frames.
constexpr std::int32_t kAverageFrames = 3600;
constexpr double kFloorUnits = 0.1;

// The chart: one row of 22 pixels per machine, bars from x 140.
constexpr int kChartLabelX = 10;
constexpr int kChartFirstBaseline = 100;
constexpr int kChartRowStep = 22;
constexpr int kBarLeft = 140;
constexpr int kBarMaxRight = 410;
constexpr int kBarColour = 2;
constexpr int kRows = 4;
const char* const kRowLabels[kRows] = {"PRF_P90", "PRF_P166", "PRF_P200", "PRF_THIS"};
// Frame times of the reference machines, in units.
constexpr float kReferenceUnits[kRows - 1] = {2.83f, 1.93f, 1.25f};

constexpr int kRawColour = 4;
constexpr int kRawX = 10;
constexpr int kRawY = 200;
constexpr int kElapsedX = 2;
constexpr int kElapsedY = 350;

// The scene: a 12 x 8 grid of cells of 48.333 x 18.25 pixels covering x 10 to
// 590 and y 210 to 356; each triangle is centred on its cell and its corners
// circle around the centre on an ellipse of 80 x 50 pixels, 120 degrees apart.
constexpr int kSceneRows = 8;
constexpr int kSceneColumns = 12;
const double kCellFirstX = std::bit_cast<float>(0x4208aaabu); // 34.166668
const double kCellWidth = std::bit_cast<float>(0x42415555u);  // 48.333332
constexpr double kCellFirstY = 219.125;
constexpr double kCellHeight = 18.25;
constexpr double kRadiusX = 80.0;
constexpr double kRadiusY = 50.0;
constexpr float kSceneLeft = 10.0f;
constexpr float kSceneRight = 590.0f;
constexpr float kSceneTop = 210.0f;
constexpr float kSceneBottom = 356.0f;
constexpr float kAngleStep = 3.0f;

float Clamped(float v, float low, float high)
{
    if (v < low)
        return low;
    if (v > high)
        return high;
    return v;
}

// Swaps two corners whole, with their texture coordinates, when the first
// lies below the second.
void OrderPair(TexVertex& a, TexVertex& b, TexUV& uvA, TexUV& uvB)
{
    if (a.y > b.y) {
        std::swap(a, b);
        std::swap(uvA, uvB);
    }
}

void FillTexture(std::uint8_t* texels)
{
    for (int v = 0; v < kTextureSide; ++v)
        for (int u = 0; u < kTextureSide; ++u)
            texels[v * kTextureSide + u] = static_cast<std::uint8_t>((3 * v + 7 * u) % 256);
}

void FillTexRecord(TexRecord& r, std::uint8_t* texels)
{
    r.shift = kTexShift;
    r.width = kTextureSide;
    r.height = kTextureSide;
    r.flags = 0;
    r.uMask = kTexUMask;
    r.vMask = kTexVMask;
    r.spare = static_cast<std::int32_t>(kTexSpare);
    r.affineMinDepth = std::bit_cast<float>(kAffineMinDepthBits);
    r.texels = texels;
}

// The clock ticks without the rate cap, whatever capFlag says.
void TickUncapped()
{
    const int savedCap = capFlag;
    capFlag = 0;
    FrameClockTick();
    capFlag = savedCap;
}

void DrawTitles()
{
    char line[kTextBufferBytes];
    DrawTextSmallCentred(0, 16, reinterpret_cast<const char*>(ResPackFind("PRF_TST1")));
    std::snprintf(line, sizeof line, reinterpret_cast<const char*>(ResPackFind("PRF_TST2")), kVersionText);
    DrawTextSmallCentred(0, 32, line);
}

// Adds the frame to the running average and gives the average to show.
float UpdateAverage()
{
    OptPerfGlobals& s = OptPerfState;
    s.elapsedSeconds += liveClock.smoothSeconds;
    s.frameCount += 1;
    s.unitSum += liveClock.frameUnits;
    float avg = static_cast<float>(static_cast<double>(s.unitSum) / s.frameCount);
    if (!(avg > kFloorUnits))
        avg = static_cast<float>(kFloorUnits);
    if (s.frameCount > kAverageFrames) {
        s.unitSum = avg;
        s.frameCount = 1;
    }
    return avg;
}

void DrawChart(float avg)
{
    for (int row = 0; row < kRows; ++row)
        DrawTextSmall(0, kChartLabelX, kChartFirstBaseline + kChartRowStep * row,
                      reinterpret_cast<const char*>(ResPackFind(kRowLabels[row])));
    for (int row = 0; row < kRows - 1; ++row)
        DrawScoreBar(row, kReferenceUnits[row]);
    DrawScoreBar(kRows - 1, avg);
}

void DrawRawAverage(float avg)
{
    char line[kRawBufferBytes];
    std::snprintf(line, sizeof line, "Raw: %.4f", static_cast<double>(avg));
    DrawText8(kRawColour, kRawX, kRawY, line);
}

// Minutes are truncated, seconds keep their fraction for the format to round:
// 59.97 s reads 0:60.0.
void DrawElapsed()
{
    const float elapsed = OptPerfState.elapsedSeconds;
    const int minutes = static_cast<int>(elapsed * (1.0 / 60.0));
    const float seconds = static_cast<float>(elapsed - 60.0 * minutes);
    char line[kTextBufferBytes];
    std::snprintf(line, sizeof line, reinterpret_cast<const char*>(ResPackFind("PRF_ELAP")), minutes,
                  static_cast<double>(seconds));
    DrawTextSmall(0, kElapsedX, kElapsedY, line);
}

} // namespace

// ---------------------------------------------------------------------------

void OptPerfInit()
{
    OptPerfGlobals& s = OptPerfState;
    s.diagShown = 0;
    s.texture = static_cast<std::uint8_t*>(MemAlloc(kTextureBytes, "wibble", kSourcePath, kAllocLine));
    FillTexture(s.texture);
    FillTexRecord(s.texRecord, s.texture);
    s.unitSum = 0.0f;
    s.frameCount = 0;
    s.elapsedSeconds = 0.0f;
    s.paused = 0;
}

void OptPerfEnd()
{
    quitFlag = 1;
    MemFree(OptPerfState.texture, kSourcePath, kFreeLine);
    OptPerfState.texture = nullptr;
}

void OptPerfFrame()
{
    OptPerfGlobals& s = OptPerfState;
    if (KeyFlags.escKey) {
        OptPerfEnd();
        return;
    }
    if (KeyFlags.pauseKey)
        s.paused = 1 - s.paused;
    if (KeyFlags.zeroKey) {
        s.elapsedSeconds = 0.0f;
        s.paused = 0;
    }
    if (KeyFlags.otherKey) {
        if (s.diagShown) {
            OptPerfEnd();
            return;
        }
        s.diagShown = 1;
    }
    if (s.diagShown) {
        OptPerfDiagnostics();
        return;
    }
    if (s.paused) {
        s.elapsedSeconds += liveClock.smoothSeconds;
        TickUncapped();
        return;
    }

    BackBufferClear();
    BlitOpaque(kLogoX, kLogoY, kLogoWidth, kLogoHeight, ResPackFind("LOGO"));
    DrawTitles();
    OptPerfScene();
    const float avg = UpdateAverage();
    DrawChart(avg);
    if (CmdOptions.raw)
        DrawRawAverage(avg);
    DrawElapsed();
    PresentFrame();
    TickUncapped();
}

DWORD OptPerfWaitMs()
{
    const OptPerfGlobals& s = OptPerfState;
    if (s.diagShown)
        return INFINITE;
    if (!s.paused || liveClock.ticks > 0)
        return 0;
    return FrameClockMsToNextTick();
}

void DrawScoreBar(int row, float value)
{
    const double score = 125.0 / value;
    const float shownScore = static_cast<float>(score);
    int xEnd = static_cast<int>(score * 270.0 / 125.0 + kBarLeft);
    if (xEnd > kBarMaxRight)
        xEnd = kBarMaxRight;
    const int y = kChartFirstBaseline + kChartRowStep * row;
    FillBox(kBarColour, kBarLeft, y - 12, xEnd, y);
    char label[16];
    std::snprintf(label, sizeof label, "%d", static_cast<int>(shownScore + 0.5));
    DrawTextSmall(0, xEnd + 10, y, label);
}

void OptPerfScene()
{
    OptPerfGlobals& s = OptPerfState;
    const double a = s.sceneAngle;
    float sine[3];
    float cosine[3];
    SinCosDeg(static_cast<float>(a), &sine[0], &cosine[0]);
    SinCosDeg(static_cast<float>(a + 120.0), &sine[1], &cosine[1]);
    SinCosDeg(static_cast<float>(a + 240.0), &sine[2], &cosine[2]);
    s.sceneAngle = static_cast<float>(a + kAngleStep);

    float dx[3];
    float dy[3];
    for (int k = 0; k < 3; ++k) {
        dx[k] = static_cast<float>(kRadiusX * sine[k]);
        dy[k] = static_cast<float>(kRadiusY * cosine[k]);
    }

    // The slots keep their depths and texture corners through the whole
    // frame: the swaps of one triangle carry over to the next, so which depth
    // goes with which corner changes from triangle to triangle.
    TexVertex slot[3] = {};
    slot[0].z = 100.0f;
    slot[1].z = 75.0f;
    slot[2].z = 50.0f;
    TexUV uv[3] = {{1.0f, 1.0f}, {254.0f, 1.0f}, {1.0f, 254.0f}};
    TexSpanEndsSwitch = 0;

    for (int r = 0; r < kSceneRows; ++r) {
        for (int c = 0; c < kSceneColumns; ++c) {
            for (int k = 0; k < 3; ++k) {
                const float x = static_cast<float>(kCellFirstX + kCellWidth * c + dx[k]);
                const float y = static_cast<float>(kCellFirstY + kCellHeight * r + dy[k]);
                slot[k].x = Clamped(x, kSceneLeft, kSceneRight);
                slot[k].y = Clamped(y, kSceneTop, kSceneBottom);
            }
            OrderPair(slot[0], slot[1], uv[0], uv[1]);
            OrderPair(slot[0], slot[2], uv[0], uv[2]);
            OrderPair(slot[1], slot[2], uv[1], uv[2]);
            DrawTexTriangle(&s.texRecord, &slot[0], &slot[1], &slot[2], &uv[0], &uv[1], &uv[2]);
        }
    }
}
