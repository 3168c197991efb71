// The 256 colours of the pack's "SYS_PAL" entry and the font ramp inside it.
#pragma once

#include <array>
#include <cstdint>

namespace packgen {

struct Rgb {
    std::uint8_t r, g, b;
};

using Palette = std::array<Rgb, 256>;

// Interface colours at the head of the palette.
inline constexpr int kColourBlinkFirst = 1;  // first colour of the highlight frame
inline constexpr int kColourBar = 2;         // score bars, second colour of the frame
inline constexpr int kColourRawText = 4;     // the 8 x 8 "Raw:" line

// The font ramp: kFontRampBright is the brightest glyph colour, and every
// index above it up to kFontRampDark is one step darker, so that the ramp's
// dark end flows into the black of colour 0.
inline constexpr int kFontRampBright = 170;
inline constexpr int kFontRampDark = 255;
inline constexpr int kFontRampSteps = kFontRampDark - kFontRampBright + 1;

Palette BuildSystemPalette();

// The "SYS_PAL" entry: red, green, blue for each of the 256 colours.
std::array<std::uint8_t, 768> PaletteBytes(const Palette& palette);

// Palette index of a glyph pixel lit to `level` (0 dark .. 1 brightest) on the
// font ramp. Any level above 0 gives a ramp colour, never the transparent 0.
std::uint8_t FontRampIndex(double level);

// The index of the palette colour nearest to (r, g, b), colours 0-255 compared
// as they are shown (colour 0 black).
std::uint8_t NearestColour(const Palette& palette, double r, double g, double b);

} // namespace packgen
