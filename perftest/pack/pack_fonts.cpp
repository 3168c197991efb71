#include "pack_fonts.h"

#include "code_page.h"
#include "picture_glyphs.h"

#include <stdexcept>
#include <string>

namespace packgen {
namespace {

// The large font: capitals 28 rows above the baseline row (29 for round
// ones), accented capitals 36. The em is narrowed so that the widest glyphs
// (W, oe) stay within 37 columns, and every glyph is raised one row so that
// the descenders end 6 rows below the baseline row.
const PropFontStyle kBigStyle = {
    .pixelWidth = 33,
    .pixelHeight = 38,
    .raise = 1,
    .capTop = 28,
    .maxBelow = 6,
    .standOnBaseline = {},
};

// The small font: capitals 14 rows above the baseline row, ending on the row
// above it; J is folded up so that only Q reaches below. Narrowed like the
// large font, so that the longest score label ("This Machine", drawn from
// x 10) ends well before the bars at x 140.
const PropFontStyle kSmallStyle = {
    .pixelWidth = 16,
    .pixelHeight = 19,
    .raise = 0,
    .capTop = 14,
    .maxBelow = 5,
    .standOnBaseline = {U'J'},
};

void AddRange(std::vector<int>& codes, int first, int last)
{
    for (int code = first; code <= last; ++code)
        codes.push_back(code);
}

PropGlyph RenderCode(FontRenderer& renderer, int code, const PropFontStyle& style)
{
    const char32_t character = Cp1252ToUnicode(static_cast<std::uint8_t>(code));
    if (character == 0)
        throw std::logic_error("code " + std::to_string(code) + " has no character in the code page");
    return renderer.Render(character, style);
}

} // namespace

std::vector<int> FontBigCodes()
{
    std::vector<int> codes;
    AddRange(codes, 33, 126);
    // Pound, guillemets, oe and the accented letters of French, German,
    // Spanish and Portuguese text.
    for (int code : {156, 163, 171, 187})
        codes.push_back(code);
    AddRange(codes, 192, 196);
    for (int code : {199, 201, 203, 206, 207, 209, 211, 213, 214})
        codes.push_back(code);
    AddRange(codes, 218, 220);
    AddRange(codes, 223, 228);
    AddRange(codes, 231, 235);
    for (int code : {238, 239})
        codes.push_back(code);
    AddRange(codes, 241, 244);
    codes.push_back(246);
    AddRange(codes, 249, 252);
    return codes;
}

std::vector<int> FontSmallCodes()
{
    std::vector<int> codes;
    AddRange(codes, 1, 31);
    AddRange(codes, 33, 126);
    AddRange(codes, 128, 146);
    return codes;
}

PropGlyphSet BuildFontBig(FontRenderer& renderer)
{
    PropGlyphSet glyphs;
    for (int code : FontBigCodes())
        glyphs[code] = RenderCode(renderer, code, kBigStyle);
    return glyphs;
}

PropGlyphSet BuildFontSmall(FontRenderer& renderer)
{
    PropGlyphSet glyphs;
    for (int code : FontSmallCodes()) {
        const bool picture = code < 32 || code >= 128;
        glyphs[code] = picture ? PictureGlyph(code) : RenderCode(renderer, code, kSmallStyle);
    }
    return glyphs;
}

} // namespace packgen
