// Ripple: a post-effect that shifts each row of an already drawn triangle
// sideways by a few pixels, by a per-row amount from RippleTable, for a wavy
// look. Advancing RipplePhase from frame to frame makes the wave travel.
#pragma once

#include <cstdint>

#include "texrecords.h"

// Offset into RippleTable of row 0 (only its low 10 bits count).
extern std::int32_t RipplePhase;

// Shifts the rows of the triangle (vertices sorted top first, only x and y
// read) inside the frame. The caller keeps the triangle in the frame.
void RippleTriangle(const TexFrame& frame, const TexVertex* top, const TexVertex* middle, const TexVertex* bottom);
