// The pack's "F8" entry: the 8 x 8 one-bit font.
#pragma once

#include <array>
#include <cstdint>

namespace packgen {

// 128 glyphs of 8 bytes; byte r of glyph c (at 8c + r) is pixel row r, bit 7
// the leftmost column. Codes 0 and 32 are blank; 1-31 are small pictures.
std::array<std::uint8_t, 1024> BuildFont8x8();

} // namespace packgen
