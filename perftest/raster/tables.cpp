/*
 * Builds the reciprocal and ripple tables once, from division and the degree-based SinDeg.
 */
#include "tables.h"

#include "trig.h"

float ReciprocalTable[kReciprocalEntries];
std::int8_t RippleTable[kRippleEntries];

void TexTablesInit()
{
    // Entry 0 holds 1.0 rather than an infinite 1/0.
    ReciprocalTable[0] = 1.0f;
    for (int i = 1; i < kReciprocalEntries; ++i)
        ReciprocalTable[i] = static_cast<float>(1.0 / i);

    for (int i = 0; i < kRippleEntries; ++i) {
        const double a = i * 360.0;
        // The amplitude swings between -4 and 4 every 256 entries, while the inner sine repeats
        // every 64.
        const float amplitude = static_cast<float>(SinDeg(static_cast<float>(a / 256)) * 4.0);
        const double value = SinDeg(static_cast<float>(a / 64)) * amplitude;
        const std::int32_t whole = static_cast<std::int32_t>(value);  // toward zero
        RippleTable[i] = static_cast<std::int8_t>(whole & 0xff);
    }
}
