/*
 * Thin degree wrappers over the standard radian functions: angles are scaled by kDegToRad going in
 * and by kRadToDeg coming out, and Atan2Deg moves negative results up into the positive range.
 */
#include "trig.h"

#include <cmath>
#include <cstdint>
#include <cstring>

void SinCosDeg(float angle, float* sinOut, float* cosOut)
{
    const double r = angle * kDegToRad;
    // Cosine first, so that when both pointers name one float the sine stays.
    *cosOut = static_cast<float>(std::cos(r));
    *sinOut = static_cast<float>(std::sin(r));
}

double SinDeg(float angle)
{
    return std::sin(angle * kDegToRad);
}

double CosDeg(float angle)
{
    return std::cos(angle * kDegToRad);
}

static bool IsZeroIgnoringSign(float f)
{
    std::uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    // Clearing the sign bit lets -0.0 and +0.0 both count as zero.
    return (bits & 0x7fffffffu) == 0;
}

float Atan2Deg(float y, float x)
{
    if (IsZeroIgnoringSign(y) && IsZeroIgnoringSign(x))
        return 0.0f;
    float a = static_cast<float>(std::atan2(static_cast<double>(y), static_cast<double>(x)) * kRadToDeg);
    // For example, an atan2 of -90 degrees becomes 270.
    if (a < 0.0f)
        a = static_cast<float>(static_cast<double>(a) + 360.0);
    return a;
}

double AsinDeg(float value)
{
    return std::asin(static_cast<double>(value)) * kRadToDeg;
}
