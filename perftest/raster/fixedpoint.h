// Number conversions shared by the rasteriser's set-up and inner loops.
//
// The mapper converts to fixed point the way the floating-point unit allows it
// cheaply: add 1.5 x 2^36 (16.16) or 1.5 x 2^40 (20.12) in double precision and
// keep the low 32 bits of the sum's bit pattern. The sum's last mantissa bit is
// then worth 2^-16 (or 2^-12), so the low word is the value scaled and rounded
// to nearest with ties to even, as a two's-complement number. Out of range
// values give whatever the bit pattern holds, which is still deterministic.
#pragma once

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#else
#include <cmath>
#endif

// The two constants are floats in the program (bit patterns 0x51C00000 and
// 0x53C00000); both are exact in double.
inline constexpr double kFixed16Magic = 103079215104.0;   // 1.5 x 2^36
inline constexpr double kFixed12Magic = 1649267441664.0;  // 1.5 x 2^40

inline std::int32_t FixedByMagic(double value, double magic)
{
    const double sum = value + magic;
    std::uint64_t bits;
    std::memcpy(&bits, &sum, sizeof bits);
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(bits));
}

// Signed 16.16.
inline std::int32_t ToFixed16(double value)
{
    return FixedByMagic(value, kFixed16Magic);
}

// Signed 20.12.
inline std::int32_t ToFixed12(double value)
{
    return FixedByMagic(value, kFixed12Magic);
}

// Float to the nearest integer, ties to even (the unit's default rounding).
// Values outside the int32 range give 0x80000000, as the unit's store does.
inline std::int32_t RoundToInt(float value)
{
#if defined(__SSE2__)
    return _mm_cvtss_si32(_mm_set_ss(value));
#else
    const float r = std::nearbyint(value);
    if (!(r >= -2147483648.0f && r < 2147483648.0f))
        return INT32_MIN;
    return static_cast<std::int32_t>(r);
#endif
}
