// The pack's "LOGO" picture: the emblem of the game Zarn by Orlek, drawn
// opaque in the top-right corner of the results page.
#pragma once

#include "font_render.h"
#include "palette_design.h"

#include <cstdint>
#include <vector>

namespace packgen {

inline constexpr int kLogoWidth = 136;
inline constexpr int kLogoHeight = 146;

// 146 rows of 136 palette indices, top row first.
std::vector<std::uint8_t> BuildLogo(FontRenderer& renderer, const Palette& palette);

} // namespace packgen
