// Writes the launcher's pictures as C++ data for the launcher_assets library
// (declared in launcher/assets/assets.h).
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace art {

struct EmittedAssets {
    std::vector<std::uint8_t> backgroundBmp;
    int iconWidth = 0, iconHeight = 0;
    std::vector<std::uint8_t> iconRgba;
    std::vector<std::uint8_t> iconBmp;
    // The icon at the icon theme's sizes, smallest first: size and RGBA.
    std::vector<std::pair<int, std::vector<std::uint8_t>>> iconSizes;
    int cursorWidth = 0, cursorHeight = 0, cursorHotX = 0, cursorHotY = 0;
    std::vector<std::uint8_t> cursorRgba;
    std::vector<std::uint8_t> demo4PlayBmp;
    std::vector<std::uint8_t> demo5Play1Bmp;
    std::vector<std::uint8_t> demo5Play2Bmp;
};

// False when the file cannot be written.
bool WriteAssetsCpp(const std::string& path, const EmittedAssets& assets);

} // namespace art
