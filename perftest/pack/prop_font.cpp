/*
 * Encodes a map of glyphs into the pack's proportional font entry, and picks the palette index
 * each glyph pixel is drawn with. EncodePropFont checks each glyph, writes where its record starts
 * into the 1024-byte offset table, and appends the record. GlyphRowShade and GlyphInk together
 * turn a row position and a pixel's coverage into an index through FontRampIndex.
 */
#include "prop_font.h"

#include "palette_design.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

namespace packgen {
namespace {

// Writes v little-endian into four bytes that already exist at `at`; for v = 1028 the bytes are 04
// 04 00 00.
void PutU32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t v)
{
    out[at] = static_cast<std::uint8_t>(v);
    out[at + 1] = static_cast<std::uint8_t>(v >> 8);
    out[at + 2] = static_cast<std::uint8_t>(v >> 16);
    out[at + 3] = static_cast<std::uint8_t>(v >> 24);
}

void CheckGlyph(int code, const PropGlyph& g)
{
    const std::string which = "glyph " + std::to_string(code) + ": ";
    if (code < 0 || code > 255)
        throw std::invalid_argument(which + "code outside 0-255");
    if (g.above < -128 || g.above > 127 || g.below < -128 || g.below > 127)
        throw std::invalid_argument(which + "above or below outside a signed byte");
    if (g.width < 1 || g.width > 255)
        throw std::invalid_argument(which + "width outside 1-255");
    if (g.Rows() < 1)
        throw std::invalid_argument(which + "no rows");
    if (g.pixels.size() != std::size_t(g.width) * g.Rows())
        throw std::invalid_argument(which + "pixel count does not match its box");
}

} // namespace

std::vector<std::uint8_t> EncodePropFont(const PropGlyphSet& glyphs)
{
    // The zero-filled offset table comes first, so a code missing from the map reads as offset 0,
    // which no record can have because records start at 1024. The map is walked in increasing code
    // order, and each record's offset is the entry size just before it is appended.
    std::vector<std::uint8_t> out(1024, 0);
    for (const auto& [code, glyph] : glyphs) {
        CheckGlyph(code, glyph);
        PutU32(out, std::size_t(code) * 4, static_cast<std::uint32_t>(out.size()));
        out.push_back(static_cast<std::uint8_t>(static_cast<std::int8_t>(glyph.above)));
        out.push_back(static_cast<std::uint8_t>(static_cast<std::int8_t>(glyph.below)));
        out.push_back(static_cast<std::uint8_t>(glyph.width));
        out.insert(out.end(), glyph.pixels.begin(), glyph.pixels.end());
    }
    // Rounds up to a multiple of 4: 1027 bytes become 1028, and 1028 stays as it is.
    out.resize((out.size() + 3) / 4 * 4, 0);
    return out;
}

double GlyphRowShade(int rowFromBaseline, int capTop)
{
    // 1 at the top of the capitals, 0.72 on their last row, on down to a floor
    // for descenders; accents above the capitals stay at the top's brightness.
    const double t = double(rowFromBaseline + capTop) / capTop;
    // With capTop 10, row -10 gives t 0 and shade 1.0, and row 0 gives 0.72. Row 5 gives 0.58,
    // which is raised to the floor 0.6, and row -15 gives 1.14, which is cut to 1.0.
    return std::clamp(1.0 - 0.28 * t, 0.6, 1.0);
}

std::uint8_t GlyphInk(double coverage, double shade)
{
    if (coverage <= 0)
        return 0;
    // Coverage is lifted slightly so that edges on black do not look thin.
    return FontRampIndex(shade * std::pow(std::min(coverage, 1.0), 0.75));
}

} // namespace packgen
