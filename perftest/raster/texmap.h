// The texture mapper's front half: its tables, the choice of routine set, and
// DrawTexTriangle, which turns one screen triangle into horizontal spans.
//
// Triangles are drawn perspective-correct: 1/z, u/z and v/z are interpolated
// linearly over the screen and the span routines divide back to u and v. All
// drawing goes into the BackBuffer (600 x 360, stride 600). The mapper neither
// clips nor checks its input: the caller passes vertices sorted top first, with
// depths above 0, and keeps every pixel of the triangle inside the frame.
#pragma once

#include <cstdint>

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

// Span and trapezoid routines take their parameters from the module's blocks.
using TexRoutine = void (*)();

inline constexpr int kTexRoutineSlots = 12;
// Slot s: kind s / 4 (0 = 32-pixel spans, 1 = end-exact spans, 2 = affine
// trapezoids) and mode s % 4 (flags & 3).
extern TexRoutine TexRoutineTable[kTexRoutineSlots];
extern const TexRoutine TexRoutinesP5[kTexRoutineSlots];
extern const TexRoutine TexRoutinesP6[kTexRoutineSlots];

inline constexpr int kReciprocalEntries = 640;
inline constexpr int kRippleEntries = 1024 + 360;
// Entry i is 1/i as a float, entry 0 is 1.0.
extern float ReciprocalTable[kReciprocalEntries];
// Row offsets of the ripple effect, -3 to 3, repeating every 256 entries.
extern std::int8_t RippleTable[kRippleEntries];

// Non-zero selects the end-exact span routines instead of the 32-pixel ones.
extern std::int32_t TexSpanEndsSwitch;
// Non-zero skips the affine test: every triangle takes the perspective path.
extern std::int32_t TexAffineOff;
// Numerator and denominator of the affine test's depth-ratio factor. Both
// stay 0 unless a caller sets them, and then the affine test never passes.
extern float affineRatioNum;
extern float affineRatioDen;

// The triangle being drawn, as the affine path reads it after the hand-over.
struct TexTriangleState {
    std::int32_t area2;        // doubled signed area with rounded corners
    std::int32_t dxTopMid;     // round(top.x) - round(middle.x)
    std::int32_t dxBottomTop;  // round(bottom.x) - round(top.x)
    std::int32_t rows;         // y2 - y0
    std::int32_t rowsUpper;    // y1 - y0
    std::int32_t y0;           // first row drawn
    std::int32_t y1;           // first row of the lower part
    std::int32_t y2;           // row after the last row drawn
    const TexRecord* record;
};
extern TexTriangleState TexTriangleScalars;

// Copies of the vertices (top, middle, bottom) whose depth the near-depth clamp
// raises; the caller's vertices are never written.
extern TexVertex TexNearCopies[3];

// Fills ReciprocalTable and RippleTable.
void TexTablesInit();

// Copies the Pentium Pro set into TexRoutineTable when ppro is non-zero, else
// the Pentium set.
void TexSelectRoutineSet(int ppro);

// Draws one textured triangle into the BackBuffer. Vertices sorted by y, top
// first; the texture coordinates in the same order.
void DrawTexTriangle(const TexRecord* record, const TexVertex* top, const TexVertex* middle,
                     const TexVertex* bottom, const TexUV* uvTop, const TexUV* uvMiddle,
                     const TexUV* uvBottom);
