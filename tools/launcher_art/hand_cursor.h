// The launcher's pointing-hand mouse pointer: 32 x 32, black outline, white
// fill, transparent elsewhere, pointing at its hot spot with the tip of the
// index finger.
#pragma once

#include <cstdint>
#include <vector>

namespace art {

struct CursorPicture {
    int width = 0, height = 0;
    int hotX = 0, hotY = 0;
    std::vector<std::uint8_t> rgba; // width * height * 4, top row first
};

CursorPicture DrawHandCursor();

} // namespace art
