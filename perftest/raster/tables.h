// The texture mapper's lookup tables, built once before the first triangle:
// reciprocals for the span routines and the ripple effect's row offsets.
#pragma once

#include <cstdint>

inline constexpr int kReciprocalEntries = 640;
inline constexpr int kRippleEntries = 1024 + 360;
// Entry i is 1/i as a float, entry 0 is 1.0.
extern float ReciprocalTable[kReciprocalEntries];
// Row offsets of the ripple effect, -3 to 3, repeating every 256 entries.
extern std::int8_t RippleTable[kRippleEntries];

// Fills ReciprocalTable and RippleTable.
void TexTablesInit();
