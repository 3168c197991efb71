#include "palette_design.h"

#include <algorithm>
#include <cmath>
#include <limits>

// Design of the palette.
//
// Colour 0 is black, and the program forces it to black whatever the pack
// holds.
//
// Colours 1-4 are the interface colours, bright on the black page: 1 white
// and 2 gold alternate in the highlight frame (so the two must differ
// clearly), 2 also fills the score bars, 4 (orange) is the colour of the
// 8 x 8 "Raw:" line.
//
// From colour 4 on, the palette is one smooth cycle, every colour a small
// step from the one before: orange, red, crimson, purple, indigo, azure, cyan,
// then up to a pale gold white at 170, and from there down a gold ramp to
// near-black at 255, which flows into the black of colour 0. The benchmark
// texture (texel (u, v) = (7u + 3v) mod 256) therefore shows soft diagonal
// bands of colour; the only hard edge of a band is where the cycle restarts at
// the hot white-gold-orange head after black, which reads as a lit rim.
//
// The tail 170-255 is the font ramp: read from 255 down to 170 it runs from
// near-black through brown, amber and gold to pale gold, so anti-aliased glyph
// edges fade into the black page without fringes of another hue.

namespace packgen {
namespace {

struct Key {
    int index;
    double r, g, b;
};

// The smooth cycle from the head's last colour to the ramp's bright end.
constexpr Key kCycleKeys[] = {
    {4, 255, 140, 28},   // orange
    {28, 220, 52, 24},   // red
    {52, 168, 20, 72},   // crimson
    {76, 108, 24, 128},  // purple
    {100, 44, 40, 150},  // indigo
    {122, 24, 110, 200}, // azure
    {146, 60, 200, 220}, // cyan
    {170, 255, 250, 215}, // pale gold, the ramp's bright end
};
static_assert(kCycleKeys[0].index == kColourRawText, "the cycle starts at the orange of the Raw: line");
static_assert(kCycleKeys[std::size(kCycleKeys) - 1].index == kFontRampBright, "the cycle ends on the ramp");

// The ramp's colour at a level from 0 (black) to 1 (brightest).
struct RampKey {
    double level, r, g, b;
};
constexpr RampKey kRampKeys[] = {
    {0.00, 0, 0, 0},
    {0.25, 110, 50, 6},
    {0.45, 186, 100, 16},
    {0.65, 236, 160, 40},
    {0.85, 252, 214, 110},
    {1.00, 255, 250, 215},
};

std::uint8_t Channel(double v)
{
    return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0, 255.0)));
}

Rgb Mix(double r0, double g0, double b0, double r1, double g1, double b1, double t)
{
    return {Channel(r0 + (r1 - r0) * t), Channel(g0 + (g1 - g0) * t), Channel(b0 + (b1 - b0) * t)};
}

Rgb RampColour(double level)
{
    for (std::size_t k = 1; k < std::size(kRampKeys); ++k) {
        const RampKey& lo = kRampKeys[k - 1];
        const RampKey& hi = kRampKeys[k];
        if (level <= hi.level) {
            const double t = (level - lo.level) / (hi.level - lo.level);
            return Mix(lo.r, lo.g, lo.b, hi.r, hi.g, hi.b, t);
        }
    }
    const RampKey& top = kRampKeys[std::size(kRampKeys) - 1];
    return {Channel(top.r), Channel(top.g), Channel(top.b)};
}

} // namespace

Palette BuildSystemPalette()
{
    Palette p{};
    p[0] = {0, 0, 0};
    p[kColourBlinkFirst] = {255, 255, 255};
    p[kColourBar] = {255, 206, 60};
    p[3] = {255, 172, 44};

    for (std::size_t k = 1; k < std::size(kCycleKeys); ++k) {
        const Key& lo = kCycleKeys[k - 1];
        const Key& hi = kCycleKeys[k];
        for (int i = lo.index; i <= hi.index; ++i) {
            const double t = double(i - lo.index) / double(hi.index - lo.index);
            p[i] = Mix(lo.r, lo.g, lo.b, hi.r, hi.g, hi.b, t);
        }
    }

    // Ramp step s (0 at the bright end) has level (kFontRampSteps - s) / kFontRampSteps,
    // so the darkest ramp colour is one step above black.
    for (int s = 0; s < kFontRampSteps; ++s)
        p[kFontRampBright + s] = RampColour(double(kFontRampSteps - s) / kFontRampSteps);
    return p;
}

std::array<std::uint8_t, 768> PaletteBytes(const Palette& palette)
{
    std::array<std::uint8_t, 768> out{};
    for (int i = 0; i < 256; ++i) {
        out[3 * i] = palette[i].r;
        out[3 * i + 1] = palette[i].g;
        out[3 * i + 2] = palette[i].b;
    }
    return out;
}

std::uint8_t FontRampIndex(double level)
{
    const long step = std::lround(std::clamp(level, 0.0, 1.0) * kFontRampSteps);
    const long fromBright = std::clamp<long>(kFontRampSteps - step, 0, kFontRampSteps - 1);
    return static_cast<std::uint8_t>(kFontRampBright + fromBright);
}

std::uint8_t NearestColour(const Palette& palette, double r, double g, double b)
{
    int best = 0;
    double bestDistance = std::numeric_limits<double>::max();
    for (int i = 0; i < 256; ++i) {
        const Rgb c = i == 0 ? Rgb{0, 0, 0} : palette[i];
        // Weighted roughly by how strongly the eye sees each primary.
        const double dr = c.r - r, dg = c.g - g, db = c.b - b;
        const double d = 3 * dr * dr + 4 * dg * dg + 2 * db * db;
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    return static_cast<std::uint8_t>(best);
}

} // namespace packgen
