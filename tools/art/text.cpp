/*
 * Loads a font file through FreeType and sets single lines of text into coverage masks. Font keeps
 * the FreeType library and face in a hidden Impl. Width and Draw both size the face first, then
 * walk the string byte by byte with the same kerning and tracking steps, so the width Width
 * measures matches the distance Draw moves its pen. PaintText measures the line, shifts its start
 * by the alignment, draws into a canvas-sized mask and paints that mask in one colour. The face's
 * size and transform are state shared by every call on one Font.
 */
#include "text.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>
#include <stdexcept>

namespace art {

struct Font::Impl {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
};

// The library is started before the face is opened. If the face cannot be opened, the library is
// released here, because a destructor does not run for a constructor that throws.
Font::Font(const std::string& path) : impl_(std::make_unique<Impl>())
{
    if (FT_Init_FreeType(&impl_->library) != 0)
        throw std::runtime_error("FreeType cannot start");
    if (FT_New_Face(impl_->library, path.c_str(), 0, &impl_->face) != 0) {
        FT_Done_FreeType(impl_->library);
        throw std::runtime_error("cannot open font " + path);
    }
}

// The face is released before the library that owns it.
Font::~Font()
{
    FT_Done_Face(impl_->face);
    FT_Done_FreeType(impl_->library);
}

namespace {

// 26.6 fixed point.
constexpr double k64 = 64.0;

// FreeType takes sizes in 26.6 fixed point, so 12.5 px becomes lround(800) = 800. At 72 dpi one
// point is one pixel, so pixelSize really is in pixels.
void SetSize(FT_Face face, double pixelSize)
{
    FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(std::lround(pixelSize * k64)), 72, 72);
}

} // namespace

double Font::Width(const std::string& text, double pixelSize, double tracking) const
{
    FT_Face face = impl_->face;
    SetSize(face, pixelSize);
    // The transform is cleared so that advances are read without any shear or offset left on the
    // shared face.
    FT_Set_Transform(face, nullptr, nullptr);
    double pen = 0;
    FT_UInt previous = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Each byte is looked up as a character code from 0 to 255, so a character of several
        // UTF-8 bytes gives one lookup per byte.
        const FT_UInt glyph = FT_Get_Char_Index(face, static_cast<unsigned char>(text[i]));
        // Kerning needs a previous glyph. It is skipped for the first letter, and also after a
        // glyph index of 0.
        if (previous && FT_HAS_KERNING(face)) {
            FT_Vector kern;
            // Unfitted kerning keeps its fractional part in 26.6 units, so dividing by 64 gives
            // pixels.
            FT_Get_Kerning(face, previous, glyph, FT_KERNING_UNFITTED, &kern);
            pen += kern.x / k64;
        }
        if (FT_Load_Glyph(face, glyph, FT_LOAD_NO_HINTING) == 0)
            pen += face->glyph->advance.x / k64;
        // Tracking goes only between letters: "AB" with tracking 2 adds 2 pixels, not 4.
        if (i + 1 < text.size())
            pen += tracking;
        previous = glyph;
    }
    return pen;
}

void Font::Draw(Mask& mask, const std::string& text, double pixelSize, double x, double baseline, double tracking,
                double slant) const
{
    FT_Face face = impl_->face;
    SetSize(face, pixelSize);
    // The matrix is xx, xy, yx, yy in 16.16 fixed point. Setting xy to slant moves x by slant
    // times y, so a slant of 0.2 gives xy = 13107 and leans the tops of letters right.
    FT_Matrix shear{0x10000, static_cast<FT_Fixed>(std::lround(slant * 0x10000)), 0, 0x10000};
    double pen = x;
    FT_UInt previous = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const FT_UInt glyph = FT_Get_Char_Index(face, static_cast<unsigned char>(text[i]));
        if (previous && FT_HAS_KERNING(face)) {
            FT_Vector kern;
            FT_Get_Kerning(face, previous, glyph, FT_KERNING_UNFITTED, &kern);
            pen += kern.x / k64;
        }
        // The sub-pixel part of the pen goes into the glyph's transform so
        // that letters sit where the advances put them.
        const double whole = std::floor(pen);
        // Example: pen 10.3 gives whole 10 and delta lround(0.3 × 64) = 19, in 64ths of a pixel.
        FT_Vector delta{static_cast<FT_Pos>(std::lround((pen - whole) * k64)), 0};
        FT_Set_Transform(face, &shear, &delta);
        if (FT_Load_Glyph(face, glyph, FT_LOAD_NO_HINTING | FT_LOAD_RENDER) == 0) {
            const FT_GlyphSlot g = face->glyph;
            const FT_Bitmap& bm = g->bitmap;
            // bitmap_left is measured from the pen's whole-pixel position. bitmap_top counts
            // upward from the baseline, so it is subtracted from the baseline row.
            const int left = static_cast<int>(whole) + g->bitmap_left;
            const int top = static_cast<int>(std::lround(baseline)) - g->bitmap_top;
            for (unsigned row = 0; row < bm.rows; ++row) {
                for (unsigned col = 0; col < bm.width; ++col) {
                    // pitch is the stride of one bitmap row and may be larger than its width, so
                    // rows are addressed by pitch.
                    const unsigned char v = bm.buffer[static_cast<int>(row) * bm.pitch + static_cast<int>(col)];
                    // Pixels with zero coverage are skipped. Coverage is scaled from 0–255 to 0–1.
                    if (v)
                        mask.Max(left + static_cast<int>(col), top + static_cast<int>(row), v / 255.0);
                }
            }
            // The advance is added only when the glyph loads, which matches Width, so both walks
            // stay in step.
            pen += g->advance.x / k64;
        }
        if (i + 1 < text.size())
            pen += tracking;
        previous = glyph;
    }
    // The shear and sub-pixel offset are cleared so that later use of the face starts
    // untransformed.
    FT_Set_Transform(face, nullptr, nullptr);
}

void PaintText(Canvas& canvas, const Font& font, const std::string& text, double pixelSize, double x, double baseline,
               Align align, const Rgb& colour, double opacity, double tracking)
{
    const double width = font.Width(text, pixelSize, tracking);
    // Example: width 100 at x 320 starts at 320 for Left, 270 for Centre and 220 for Right.
    const double left = align == Align::Left ? x : align == Align::Centre ? x - width / 2 : x - width;
    // The mask covers the whole canvas and is painted at (0, 0). No slant is passed, so text
    // painted this way is upright.
    Mask mask(canvas.Width(), canvas.Height());
    font.Draw(mask, text, pixelSize, std::round(left), baseline, tracking);
    canvas.Paint(mask, 0, 0, colour, opacity);
}

} // namespace art
