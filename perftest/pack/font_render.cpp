/*
 * Wraps a FreeType library and face behind a pimpl and turns characters into either the pack's
 * glyph records or plain coverage images of a whole line. The constructor opens the face and the
 * destructor releases the face, then the library. Each render call first sets the pixel size
 * through Impl::SetSize, which skips FreeType when the size is unchanged. Render hints lightly,
 * may fold a descender onto the baseline, then copies coverage into a glyph whose width covers
 * both advance and ink, colouring each pixel through GlyphRowShade and GlyphInk. RenderLine loads
 * unhinted glyphs, records each one at its pen position, then merges them into one image by taking
 * the larger coverage per pixel.
 */
#include "font_render.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <stdexcept>

namespace packgen {

struct FontRenderer::Impl {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    // The last size handed to FreeType; starting at zero makes the first non-zero size always
    // reach FT_Set_Pixel_Sizes.
    int sizeWidth = 0, sizeHeight = 0;

    void SetSize(int width, int height)
    {
        if (width == sizeWidth && height == sizeHeight)
            return;
        if (FT_Set_Pixel_Sizes(face, FT_UInt(width), FT_UInt(height)) != 0)
            throw std::runtime_error("font refuses the pixel size");
        sizeWidth = width;
        sizeHeight = height;
    }
};

namespace {

// Maps the outline's part below `pivot` (26.6 units) so that its lowest point
// lands on the baseline, leaving everything above the pivot as it is.
void FoldOntoBaseline(FT_Outline& outline, FT_Pos pivot)
{
    // lowest starts at 0, so only points below the baseline can lower it, and an outline with none
    // returns untouched.
    FT_Pos lowest = 0;
    for (int i = 0; i < outline.n_points; ++i)
        lowest = std::min(lowest, outline.points[i].y);
    if (lowest >= 0)
        return;
    for (int i = 0; i < outline.n_points; ++i) {
        FT_Pos& y = outline.points[i].y;
        if (y < pivot)
            y = pivot * (y - lowest) / (pivot - lowest);
    }
}

} // namespace

FontRenderer::FontRenderer(const std::string& fontPath) : impl_(std::make_unique<Impl>())
{
    if (FT_Init_FreeType(&impl_->library) != 0)
        throw std::runtime_error("FreeType does not start");
    // A throwing constructor runs no destructor, so the library is released here by hand.
    if (FT_New_Face(impl_->library, fontPath.c_str(), 0, &impl_->face) != 0) {
        FT_Done_FreeType(impl_->library);
        throw std::runtime_error("cannot open font " + fontPath);
    }
}

FontRenderer::~FontRenderer()
{
    FT_Done_Face(impl_->face);
    FT_Done_FreeType(impl_->library);
}

PropGlyph FontRenderer::Render(char32_t character, const PropFontStyle& style)
{
    impl_->SetSize(style.pixelWidth, style.pixelHeight);
    FT_Face face = impl_->face;
    const FT_UInt index = FT_Get_Char_Index(face, FT_ULong(character));
    if (index == 0)
        throw std::runtime_error("font has no glyph for U+" + std::to_string(unsigned(character)));
    // Light hinting snaps heights to whole rows and leaves the shapes' widths alone.
    if (FT_Load_Glyph(face, index, FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_LIGHT) != 0)
        throw std::runtime_error("font cannot load a glyph");
    FT_GlyphSlot slot = face->glyph;
    if (style.standOnBaseline.count(character) != 0)
        FoldOntoBaseline(slot->outline, FT_Pos(style.capTop) * 64 * 9 / 20);
    if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0)
        throw std::runtime_error("font cannot render a glyph");

    const FT_Bitmap& bitmap = slot->bitmap;
    const int inkRows = int(bitmap.rows);
    const int inkColumns = int(bitmap.width);
    // Rounds the 26.6 advance to whole pixels: 608 (9.5 px) plus 32 is 640, shifted right by 6
    // gives 10.
    const int advance = int((slot->advance.x + 32) >> 6);

    PropGlyph glyph;
    // The pixels must lie inside the advance: ink that starts left of the pen
    // moves right, and ink that runs past the advance widens the glyph.
    const int inkLeft = std::max(0, slot->bitmap_left);
    // With bitmap_left -2, inkLeft is 0 and shiftRight 2, so the width is at least the advance
    // plus 2.
    const int shiftRight = inkLeft - slot->bitmap_left;
    glyph.width = std::max({advance + shiftRight, inkLeft + inkColumns, 1});
    glyph.above = slot->bitmap_top + style.raise;
    glyph.below = inkRows - 1 - glyph.above;
    // A glyph deeper than maxBelow is lifted as a whole: below is capped and above grows by the
    // same amount, so the two still add up to inkRows - 1. With 20 rows, above 12 and maxBelow 6,
    // below 7 becomes 6 and above 13.
    if (glyph.below > style.maxBelow) {
        glyph.above += glyph.below - style.maxBelow;
        glyph.below = style.maxBelow;
    }
    // A glyph without ink gets zero extents but keeps its width.
    if (inkRows == 0) {
        glyph.above = 0;
        glyph.below = 0;
    }

    glyph.pixels.assign(std::size_t(glyph.width) * glyph.Rows(), 0);
    for (int r = 0; r < inkRows; ++r) {
        // r - glyph.above is the row's place relative to the baseline row, negative above it,
        // which the shade is graded by.
        const double shade = GlyphRowShade(r - glyph.above, style.capTop);
        const unsigned char* row = bitmap.buffer + std::ptrdiff_t(r) * bitmap.pitch;
        for (int c = 0; c < inkColumns; ++c)
            glyph.pixels[std::size_t(r) * glyph.width + inkLeft + c] = GlyphInk(row[c] / 255.0, shade);
    }
    return glyph;
}

TextImage FontRenderer::RenderLine(const std::u32string& text, int pixelWidth, int pixelHeight, int tracking)
{
    impl_->SetSize(pixelWidth, pixelHeight);
    FT_Face face = impl_->face;

    struct Placed {
        int x, top, rows, columns;
        std::vector<std::uint8_t> alpha;
    };
    std::vector<Placed> placed;
    // left and top start at 0, so the image always holds the first pen position and the baseline
    // row.
    int pen = 0, left = 0, right = 0, top = 0, bottom = 0;
    for (char32_t character : text) {
        const FT_UInt index = FT_Get_Char_Index(face, FT_ULong(character));
        // Unlike Render, outlines are unhinted, and a missing glyph throws the same message as a
        // load failure.
        if (index == 0 || FT_Load_Glyph(face, index, FT_LOAD_NO_BITMAP | FT_LOAD_NO_HINTING | FT_LOAD_RENDER) != 0)
            throw std::runtime_error("font cannot render U+" + std::to_string(unsigned(character)));
        const FT_GlyphSlot slot = face->glyph;
        const FT_Bitmap& bitmap = slot->bitmap;
        Placed p{pen + slot->bitmap_left, slot->bitmap_top, int(bitmap.rows), int(bitmap.width), {}};
        for (int r = 0; r < p.rows; ++r) {
            const unsigned char* row = bitmap.buffer + std::ptrdiff_t(r) * bitmap.pitch;
            p.alpha.insert(p.alpha.end(), row, row + p.columns);
        }
        left = std::min(left, p.x);
        right = std::max(right, p.x + p.columns);
        top = std::max(top, p.top);
        // The rows below the baseline are the ink rows minus those above it.
        bottom = std::max(bottom, p.rows - p.top);
        // Tracking is added after every glyph, but right follows only the ink, so the last glyph's
        // tracking does not widen the image.
        pen += int((slot->advance.x + 32) >> 6) + tracking;
        placed.push_back(std::move(p));
    }

    TextImage image;
    image.width = right - left;
    image.height = top + bottom;
    image.baseline = top;
    image.alpha.assign(std::size_t(image.width) * image.height, 0);
    for (const Placed& p : placed) {
        for (int r = 0; r < p.rows; ++r) {
            for (int c = 0; c < p.columns; ++c) {
                // top - p.top sets each glyph on the common baseline, and subtracting left shifts
                // ink with a negative bearing into column 0.
                std::uint8_t& out = image.alpha[std::size_t(top - p.top + r) * image.width + (p.x - left + c)];
                // Taking the larger value instead of a sum keeps overlapping ink within 255.
                out = std::max(out, p.alpha[std::size_t(r) * p.columns + c]);
            }
        }
    }
    return image;
}

} // namespace packgen
