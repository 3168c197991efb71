// Affine triangles: the mapper's cheaper path for distant triangles with a
// small depth range, where u and v change linearly over the screen.
//
// DrawTexTriangleAffine computes the gradients and edge steps once, fills
// TexTrapParams and calls the trapezoid routine of slot 8 + (flags & 3) twice,
// for the upper and the lower part of the triangle. Each call walks its own
// edges row by row and fills every row from the long edge (top to bottom
// vertex) towards the short edge.
#pragma once

#include <cstdint>

#include "texrecords.h"

// The triangle being drawn: DrawTexTriangle fills it, and the affine path
// reads it after the hand-over.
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
    TexFrame frame;            // where the triangle is drawn
};
extern TexTriangleState TexTriangleScalars;

// All positions and steps are signed 16.16; a fraction word holds the 16
// fraction bits of a value in its top half.
struct TexTrapBlock {
    std::int32_t pixelStepCarry;  // pixelStep + pitch
    std::int32_t pixelStep;       // int(dU) + (int(dV) << shift)
    std::uint32_t uFracStep;      // fraction word of dU, the u change per pixel
    std::uint32_t vFracStep;      // fraction word of dV
    std::int32_t rowStepCarry;    // rowStep + pitch
    std::int32_t rowStep;         // int(dUrow) + (int(dVrow) << shift)
    std::uint32_t uFracRowStep;   // fraction word of dUrow, the u change per row on the long edge
    std::uint32_t vFracRowStep;
    std::uint32_t uFrac;          // u fraction word at the long edge of the current row
    std::uint32_t vFrac;
    std::int32_t longX;           // x of the long edge on the current row
    std::int32_t shortX;
    std::int32_t longXStep;
    std::int32_t shortXStep;
    std::int32_t rowCount;        // rows to draw plus one
    std::uint8_t* texelPtr;       // texel position at the long edge of the current row
    std::uint8_t* destRow;        // frame address of column 0 of the current row
    std::uint8_t* texelBase;      // the texture's texels
    std::int32_t tileMask;        // uMask | vMask
    std::int32_t pixelCount;      // working counter of the current row
    std::uint32_t uFracStepCopy;  // the Pentium Pro routines' copy of uFracStep
    std::int32_t destPitch;       // bytes from one frame row to the next
    std::int32_t destWidth;       // frame columns: an edge drifting past them is held inside
};

extern TexTrapBlock TexTrapParams;

// Called by DrawTexTriangle after its affine test passed, with the vertices as
// it received them and TexTriangleScalars filled for the triangle.
void DrawTexTriangleAffine(const TexRecord* record, const TexVertex* top, const TexVertex* middle,
                           const TexVertex* bottom, const TexUV* uvTop, const TexUV* uvMiddle,
                           const TexUV* uvBottom);

void TexTrapP5();
void TexTrapTransP5();
void TexTrapTileP5();
void TexTrapTileTransP5();

void TexTrapP6();
void TexTrapTransP6();
void TexTrapTileP6();
void TexTrapTileTransP6();
