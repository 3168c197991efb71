// Renders the glyphs of a scalable font through FreeType into the pack's
// proportional glyph records.
#pragma once

#include "prop_font.h"

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace packgen {

struct PropFontStyle {
    int pixelWidth;   // horizontal size of the em in pixels
    int pixelHeight;  // vertical size of the em in pixels
    int raise;        // rows every glyph is lifted above the font's own baseline
    int capTop;       // rows of the capitals above the baseline row, after the raise
    int maxBelow;     // no glyph reaches lower; a deeper one is lifted as a whole
    // Codes whose part below the baseline is folded up so that they stand on
    // it like the other capitals (the font's J descends).
    std::set<char32_t> standOnBaseline;
};

// A line of text as an 8-bit coverage image.
struct TextImage {
    int width = 0;
    int height = 0;
    int baseline = 0;  // the first row below the baseline
    std::vector<std::uint8_t> alpha;  // width x height, row by row
};

class FontRenderer {
public:
    explicit FontRenderer(const std::string& fontPath);
    ~FontRenderer();
    FontRenderer(const FontRenderer&) = delete;
    FontRenderer& operator=(const FontRenderer&) = delete;

    // The glyph of a Unicode character, coloured with the font ramp. Throws
    // std::runtime_error when the font has no such character.
    PropGlyph Render(char32_t character, const PropFontStyle& style);

    // A line of text for pictures: unhinted outlines at the given em size,
    // set with the font's advances plus `tracking` pixels between letters.
    TextImage RenderLine(const std::u32string& text, int pixelWidth, int pixelHeight, int tracking);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace packgen
