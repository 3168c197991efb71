// The proportional font format of the pack ("FONTBIG", "FONTSML") and the
// shading that gives its glyphs their colours.
//
// A font is 256 little-endian uint32 offsets (0 = no glyph for that code),
// then the glyph records from position 1024 back to back in increasing code
// order: int8 above, int8 below, uint8 width, then width x (above + below + 1)
// palette indices row by row from the top, 0 transparent. The entry is padded
// with zero bytes to a multiple of 4.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

namespace packgen {

struct PropGlyph {
    int above = 0;  // rows above the baseline row
    int below = 0;  // rows below it; negative when the glyph ends higher up
    int width = 0;  // columns, and the pen advance
    std::vector<std::uint8_t> pixels;  // width x (above + below + 1)

    int Rows() const { return above + below + 1; }
};

// Code (0-255) to glyph; codes not in the map have no glyph.
using PropGlyphSet = std::map<int, PropGlyph>;

// Throws std::invalid_argument for a code outside 0-255, a field outside its
// byte or a pixel count that does not match the glyph's box.
std::vector<std::uint8_t> EncodePropFont(const PropGlyphSet& glyphs);

// How bright a glyph row is drawn, 0 to 1: brightest from the top of the
// capitals up, fading towards the baseline and below it. rowFromBaseline is
// negative above the baseline row; capTop is the capitals' rows above it.
double GlyphRowShade(int rowFromBaseline, int capTop);

// The palette index of a glyph pixel with the given ink coverage (0 to 1) on
// a row of the given shade; 0 (transparent) only for no coverage at all.
std::uint8_t GlyphInk(double coverage, double shade);

} // namespace packgen
