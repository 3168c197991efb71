// The pack's two proportional fonts, rendered from a bold sans-serif scalable
// font: "FONTBIG" for headings, "FONTSML" for the pages' text and pictures.
#pragma once

#include "font_render.h"
#include "prop_font.h"

#include <vector>

namespace packgen {

// The codes (Windows-1252) that carry a glyph in each font.
std::vector<int> FontBigCodes();
std::vector<int> FontSmallCodes();

PropGlyphSet BuildFontBig(FontRenderer& renderer);
PropGlyphSet BuildFontSmall(FontRenderer& renderer);

} // namespace packgen
