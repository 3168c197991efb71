// The back buffer and its 2D primitives (module gfwrite).
//
// One 600 x 360 frame of 8-bit palette indices, row stride 600, with a guard
// row above (0x73) and below (0x65). Nothing here clips: callers keep every
// shape inside the frame; corners are inclusive.
#pragma once

#include "raster/texrecords.h"

#include <cstdint>

inline constexpr int kFrameWidth = 600;
inline constexpr int kFrameHeight = 360;
inline constexpr int kFrameBytes = kFrameWidth * kFrameHeight;

inline constexpr std::uint8_t kGuardRowAbove = 0x73;
inline constexpr std::uint8_t kGuardRowBelow = 0x65;

// Row 0 of the frame; null while no frame exists.
extern std::uint8_t* BackBuffer;

// Allocates the frame with its two guard rows, then brings up the display
// side (GfxPlatformInit). The frame rows are left as the heap gave them. From
// here on a fatal exit frees the frame as well.
void BackBufferCreate();
// Frees the frame if there is one, then takes the display side down.
void BackBufferDestroy();
// The display side of the back buffer: the texture mapper's tables are built
// when it is created; nothing is taken down.
void GfxPlatformInit();
void GfxPlatformDone();
void BackBufferClear();

void PutPixel(int x, int y, int colour);
void DrawBox(int colour, int x1, int y1, int x2, int y2);
void FillBox(int colour, int x1, int y1, int x2, int y2);
// Zeroes width bytes of each of rows rows, stepping one frame row at a time.
void ClearRows(std::uint8_t* first, int width, int rows);
// Replaces every pixel p of the box by table[p].
void RemapBox(const std::uint8_t* table, int x, int y, int width, int height);
// Copies a width x height picture (stride width) with every byte, 0 included.
void BlitOpaque(int x, int y, int width, int height, const std::uint8_t* pixels);

// The texture mapper and its ripple effect on the back buffer (see
// raster/texmap.h and raster/ripple.h).
void DrawTexTriangle(const TexRecord* record, const TexVertex* top, const TexVertex* middle,
                     const TexVertex* bottom, const TexUV* uvTop, const TexUV* uvMiddle,
                     const TexUV* uvBottom);
void RippleTriangle(const TexVertex* top, const TexVertex* middle, const TexVertex* bottom);
