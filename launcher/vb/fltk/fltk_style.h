// How the forms layer's text, fonts and pictures become FLTK's.
#pragma once

#include "vb/picture.h"

#include <FL/Enumerations.H>
#include <FL/Fl_RGB_Image.H>

#include <memory>
#include <string>
#include <string_view>

namespace vb::fltk {

// A caption as FLTK draws it: each line break (CR LF, CR alone or LF) is a
// "\n", and "@", FLTK's symbol mark, is doubled so that it is drawn as is.
// "&" keeps its meaning: FLTK underlines the access key and draws "&&" as "&".
std::string Caption(std::string_view caption);

// The font for a face name and weight. The era's "MS Sans Serif" and every
// other face map to Liberation Sans (metrically closest), plain or bold.
Fl_Font Font(std::string_view name, bool bold);

// Registers the fonts with FLTK; call once before drawing.
void RegisterFonts();

// The pixel size of a font given in points (8.25 -> 11, 9.75 -> 13, 12 -> 16).
int FontPixels(double points);

// An FLTK image sharing the picture's pixels; keep the picture alive as long
// as the image. nullptr for the empty picture.
std::unique_ptr<Fl_RGB_Image> ToImage(const Picture& picture);

}  // namespace vb::fltk
