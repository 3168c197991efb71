// Text set through FreeType into coverage masks.
#pragma once

#include "canvas.h"

#include <memory>
#include <string>

namespace art {

class Font {
public:
    // Opens a font file; throws std::runtime_error when it cannot.
    explicit Font(const std::string& path);
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    // Advance width of the text at pixelSize, with kerning, plus tracking
    // pixels between letters.
    double Width(const std::string& text, double pixelSize, double tracking = 0) const;

    // The text's coverage on a mask of the given size, the pen starting at
    // (x, baseline). Letters may be slanted (a shear, 0.2 is a light italic).
    void Draw(Mask& mask, const std::string& text, double pixelSize, double x, double baseline, double tracking = 0,
              double slant = 0) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// The three faces the pictures are set in.
struct FontSet {
    const Font& bold;
    const Font& boldItalic;
    const Font& regular;
};

enum class Align { Left, Centre, Right };

// Paints one line of text in a colour; x is the line's left edge, centre or
// right edge as align says.
void PaintText(Canvas& canvas, const Font& font, const std::string& text, double pixelSize, double x, double baseline,
               Align align, const Rgb& colour, double opacity = 1.0, double tracking = 0);

} // namespace art
