// Run-length sprites with transparency, drawn into the BackBuffer and clipped
// to the 600 x 360 frame: straight, mirrored left to right, upside down, and
// both.
//
// The code stream describes the rows from the sprite's top row down:
//   0x00-0x7F  literal run: the next c + 1 bytes are pixels
//   0x80-0xFD  repeat run: the next byte repeated c - 0x7C times (4 to 129)
//   0xFE       end of row
//   0xFF       end of sprite
// Pixel value 0 is transparent. A row may stop early (the rest is
// transparent) and never holds more than width pixels (256 for the mirrored
// forms); every row ends with 0xFE and 0xFF follows the last one. Sprites are
// at most 600 columns wide.
#pragma once

#include <cstdint>

struct RleSprite {
    std::int32_t width;
    std::int32_t height;
};

// (x, y) is the top-left corner of the sprite's bounding box in every form.
void DrawRle(std::int32_t x, std::int32_t y, const RleSprite* size, const std::uint8_t* codes);
void DrawRleMirrorX(std::int32_t x, std::int32_t y, const RleSprite* size, const std::uint8_t* codes);
void DrawRleFlipY(std::int32_t x, std::int32_t y, const RleSprite* size, const std::uint8_t* codes);
void DrawRleFlipXY(std::int32_t x, std::int32_t y, const RleSprite* size, const std::uint8_t* codes);
