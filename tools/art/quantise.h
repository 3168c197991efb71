// Reduction of a true-colour picture to 256 palette colours: median cut for a
// first palette, a few rounds of k-means to settle it, then error diffusion
// so that gradients stay smooth, or the nearest colour where runs of one
// colour matter more.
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

// What a paletted picture looks like: red, green, blue per pixel, top row
// first.
std::vector<std::uint8_t> ToRgb(const PalettedPicture& picture);

using Palette = std::array<std::uint8_t, 256 * 3>;

PalettedPicture Quantise(const Canvas& picture, double ditherStrength);

// One palette for pictures that must share it, such as a clip's frames:
// chosen as Quantise chooses it, from the colours of all of them.
Palette ChoosePalette(const std::vector<const Canvas*>& pictures);

// Each pixel takes the nearest colour of the palette, without dithering, so
// flat areas stay flat (which keeps run-length coded pictures small).
PalettedPicture MapToPalette(const Canvas& picture, const Palette& palette);

} // namespace art
