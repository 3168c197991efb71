// The records that the texture mapper's parts pass between them: the frame
// drawn into and the texture read from (both the caller's), screen vertices
// with their texture coordinates, and the active routine slots.
#pragma once

#include <cstdint>

// The picture the mapper draws into: width x height pixels of one byte, row
// y starting pitch x y bytes after pixels. The mapper's tables and span plans
// are made for frames of up to 640 columns and 360 rows.
struct TexFrame {
    std::uint8_t* pixels;
    std::int32_t pitch;
    std::int32_t width;
    std::int32_t height;
};

// Texture descriptor. The texel of (u, v) lies (v << shift) + u bytes after
// texels.
struct TexRecord {
    std::int32_t shift;     // log2 of the texel row pitch
    std::int32_t width;     // not read by the mapper
    std::int32_t height;    // not read by the mapper
    std::int32_t flags;     // kTexTransparent | kTexTiled; other bits ignored
    std::int32_t uMask;     // width - 1
    std::int32_t vMask;     // (height - 1) << shift
    std::int32_t spare;     // carried along, never read
    float affineMinDepth;   // the affine test runs only beyond this depth
    float affineTolerance;  // weight of the depth range in the affine test
    std::uint8_t* texels;   // texel (0, 0)
};

inline constexpr std::int32_t kTexTransparent = 1;  // texel value 0 is not written
inline constexpr std::int32_t kTexTiled = 2;        // texel offsets wrap by the masks

// One screen vertex: six 32-bit words. The mapper reads z, x and y; the other
// words travel with the record when it is copied.
struct TexVertex {
    std::uint32_t lead0;
    std::uint32_t lead1;
    float z;  // depth, above 0
    float x;  // pixel column
    float y;  // pixel row, growing downwards
    std::uint32_t trail;
};
static_assert(sizeof(TexVertex) == 24, "a vertex is six 32-bit words");

// A vertex's texture coordinates, in texels.
struct TexUV {
    float u;
    float v;
};

// Span and trapezoid routines take their parameters from their modules' blocks.
using TexRoutine = void (*)();

inline constexpr int kTexRoutineSlots = 12;
// Slot s: kind s / 4 (0 = 32-pixel spans, 1 = end-exact spans, 2 = affine
// trapezoids) and mode s % 4 (flags & 3). Filled by TexSelectRoutineSet.
inline TexRoutine TexRoutineTable[kTexRoutineSlots] = {};
