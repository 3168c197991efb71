// Reduction of a true-colour picture to 256 palette colours: median cut for a
// first palette, a few rounds of k-means to settle it, then error diffusion
// so that gradients stay smooth.
#pragma once

#include "canvas.h"

#include <array>
#include <cstdint>
#include <vector>

namespace art {

struct PalettedPicture {
    int width = 0, height = 0;
    std::vector<std::uint8_t> indices;        // width * height, top row first
    std::array<std::uint8_t, 256 * 3> palette{}; // red, green, blue
};

PalettedPicture Quantise(const Canvas& picture, double ditherStrength);

} // namespace art
