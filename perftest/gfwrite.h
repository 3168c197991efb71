// The back buffer and its 2D primitives (module gfwrite).
//
// One 600 x 360 frame of 8-bit palette indices, row stride 600, with a guard
// row above (0x73) and below (0x65). Nothing here clips: callers keep every
// shape inside the frame; corners are inclusive.
#pragma once

#include <cstdint>

inline constexpr int kFrameWidth = 600;
inline constexpr int kFrameHeight = 360;

// Row 0 of the frame; null while no frame exists.
extern std::uint8_t* BackBuffer;
