// Perspective span routines: the inner loops of the texture mapper.
//
// DrawTexTriangle fills TexSpanParams and calls one routine per row. Each fills
// the pixels dest[0] to dest[count] with texels.
//
// Kind 1 (TexSpan32...) computes u and v exactly at the span's first pixel, at
// every frame column that is a multiple of 32 inside the span and at its last
// pixel, and steps linearly in fixed point in between. Kind 2 (TexSpanLin...)
// computes them exactly at the two edges only. The last pixel of a span repeats
// the one before it.
//
// The Pentium set (P5) adds the u step from the register that also receives
// each texel in its low byte; the Pentium Pro set (P6) adds it exactly. The two
// agree on every span of up to 258 pixels.
#pragma once

#include <cstdint>

struct TexSpanBlock {
    float stepInvZ;     // change of 1/z per pixel to the right
    float stepUOverZ;   // change of u/z per pixel
    float stepVOverZ;   // change of v/z per pixel
    std::uint8_t* dest; // frame address of the span's first pixel
    std::uint8_t* texels;
    std::int32_t uMask;
    std::int32_t shift;
    std::int32_t count;  // last column - first column; kind 2 uses it up
    float leftInvZ;      // values at the exact left edge of the row
    float leftUOverZ;
    float leftVOverZ;
    float rightInvZ;     // values at the exact right edge (kind 2)
    float rightUOverZ;
    float rightVOverZ;
    std::int32_t vMask;
    std::int32_t spare;
    std::int32_t pitch;  // 1 << shift
    std::int32_t xLeft;  // frame column of the first pixel (kind 1)
    float step32InvZ;    // the unrounded per-pixel steps times 32
    float step32UOverZ;
    float step32VOverZ;
};

extern TexSpanBlock TexSpanParams;

// Longest span (in steps, count) for which the two tunings are known to agree
// without emulating the Pentium's texel additions.
inline constexpr std::int32_t kTexSpanTuningsAgree = 257;

void TexSpan32P5();
void TexSpan32TransP5();
void TexSpan32TileP5();
void TexSpan32TileTransP5();
void TexSpanLinP5();
void TexSpanLinTransP5();
void TexSpanLinTileP5();
void TexSpanLinTileTransP5();

void TexSpan32P6();
void TexSpan32TransP6();
void TexSpan32TileP6();
void TexSpan32TileTransP6();
void TexSpanLinP6();
void TexSpanLinTransP6();
void TexSpanLinTileP6();
void TexSpanLinTileTransP6();
