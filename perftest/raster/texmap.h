// The texture mapper's front half: the choice of routine set, and
// DrawTexTriangle, which turns one screen triangle into horizontal spans.
//
// Triangles are drawn perspective-correct: 1/z, u/z and v/z are interpolated
// linearly over the screen and the span routines divide back to u and v. All
// drawing goes into the frame the caller passes. The mapper neither clips nor
// checks its input: the caller passes vertices sorted top first, with depths
// above 0, and keeps every pixel of the triangle inside the frame.
#pragma once

#include <cstdint>

#include "texrecords.h"

extern const TexRoutine TexRoutinesP5[kTexRoutineSlots];
extern const TexRoutine TexRoutinesP6[kTexRoutineSlots];

// Non-zero selects the end-exact span routines instead of the 32-pixel ones.
extern std::int32_t TexSpanEndsSwitch;
// Non-zero skips the affine test: every triangle takes the perspective path.
extern std::int32_t TexAffineOff;
// Numerator and denominator of the affine test's depth-ratio factor. Both
// stay 0 unless a caller sets them, and then the affine test never passes.
extern float affineRatioNum;
extern float affineRatioDen;

// Copies of the vertices (top, middle, bottom) whose depth the near-depth clamp
// raises; the caller's vertices are never written.
extern TexVertex TexNearCopies[3];

// Copies the Pentium Pro set into TexRoutineTable when ppro is non-zero, else
// the Pentium set.
void TexSelectRoutineSet(int ppro);

// Draws one textured triangle into the frame. Vertices sorted by y, top
// first; the texture coordinates in the same order.
void DrawTexTriangle(const TexFrame& frame, const TexRecord* record, const TexVertex* top,
                     const TexVertex* middle, const TexVertex* bottom, const TexUV* uvTop,
                     const TexUV* uvMiddle, const TexUV* uvBottom);
