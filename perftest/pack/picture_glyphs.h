// The picture glyphs of the small font: 31-pixel-wide pictograms at codes
// 1-31 and 128-146, drawn here from simple shapes in the font's colours.
#pragma once

#include "prop_font.h"

#include <vector>

namespace packgen {

inline constexpr int kPictureWidth = 31;
inline constexpr int kPictureAbove = 20;
inline constexpr int kPictureBelow = 5;

// The codes that carry a picture, in increasing order.
const std::vector<int>& PictureCodes();

// The picture of one of those codes; throws std::out_of_range for any other.
PropGlyph PictureGlyph(int code);

} // namespace packgen
