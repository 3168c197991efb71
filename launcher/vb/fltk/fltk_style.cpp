/*
 * Converts the forms layer's captions, fonts, point sizes and pictures to FLTK's. Captions get
 * uniform line breaks and an escaped "@". Every face maps to one of two FLTK font slots, which
 * RegisterFonts fills. Pictures become RGBA images that read the picture's own pixels.
 */
#include "vb/fltk/fltk_style.h"

#include "vb/layout.h"

#include <FL/Fl.H>

namespace vb::fltk {

namespace {

constexpr Fl_Font kSans = FL_FREE_FONT;
constexpr Fl_Font kSansBold = FL_FREE_FONT + 1;

}  // namespace

std::string Caption(std::string_view caption)
{
    std::string out;
    out.reserve(caption.size());
    for (size_t i = 0; i < caption.size(); ++i) {
        const char c = caption[i];
        if (c == '\r') {
            out.push_back('\n');
            // CR LF is one break, so "a\r\nb" gives "a\nb" and not a blank line.
            if (i + 1 < caption.size() && caption[i + 1] == '\n')
                ++i;
        } else if (c == '@') {
            out += "@@";
        } else {
            out.push_back(c);
        }
    }
    return out;
}

void RegisterFonts()
{
#if FL_API_VERSION >= 10400
    // FLTK 1.4 sets text with Pango: its font descriptions name the weight.
    Fl::set_font(kSans, "Liberation Sans");
    Fl::set_font(kSansBold, "Liberation Sans Bold");
#else
    // Fontconfig names, with FLTK's leading style letter: ' ' plain, 'B' bold.
    Fl::set_font(kSans, " Liberation Sans");
    Fl::set_font(kSansBold, "BLiberation Sans");
#endif
}

// The face name is ignored; only the weight chooses the slot.
Fl_Font Font(std::string_view, bool bold)
{
    return bold ? kSansBold : kSans;
}

int FontPixels(double points)
{
    return PointsToPixels(points);
}

std::unique_ptr<Fl_RGB_Image> ToImage(const Picture& picture)
{
    if (picture.IsEmpty())
        return nullptr;
    // The depth of 4 means four bytes per pixel, in RGBA order.
    return std::make_unique<Fl_RGB_Image>(picture.Rgba(), picture.Width(), picture.Height(), 4);
}

}  // namespace vb::fltk
