/*
 * Checks the degree-based trig wrappers. Atan2Deg returns angles in [0, 360) with particular
 * signed-zero results, and SinCosDeg, SinDeg, CosDeg and AsinDeg convert with fixed factors whose
 * rounding shows in exact comparisons.
 */
#include "trig.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct Atan2Case {
    float y, x, expected;
};

TEST(Atan2Deg, QuadrantsAndZeros)
{
    // Negative angles get 360 added, e.g. (-1, 1) gives -45 and then 315; every zero input returns
    // 0, while (-0, -1) gives 180.
    const Atan2Case cases[] = {
        {1.0f, 0.0f, 90.0f},   {0.0f, -1.0f, 180.0f}, {-1.0f, 0.0f, 270.0f},
        {-1.0f, 1.0f, 315.0f}, {0.0f, 0.0f, 0.0f},    {-0.0f, -0.0f, 0.0f},
        {0.0f, -0.0f, 0.0f},   {-0.0f, -1.0f, 180.0f},
    };
    for (const Atan2Case& c : cases)
        EXPECT_EQ(Atan2Deg(c.y, c.x), c.expected) << "y=" << c.y << " x=" << c.x;
}

TEST(Atan2Deg, NegativeZeroYWithPositiveXStaysNegativeZero)
{
    const float r = Atan2Deg(-0.0f, 1.0f);
    EXPECT_EQ(r, 0.0f);
    EXPECT_TRUE(std::signbit(r));
}

TEST(Atan2Deg, TinyNegativeAngleRoundsToFullTurn)
{
    // atan2(-1e-9, 1) is a negative angle far below half the float spacing at 360.
    EXPECT_EQ(Atan2Deg(-1e-9f, 1.0f), 360.0f);
}

TEST(SinCosDeg, NinetyDegreesUsesTheProgramsFactor)
{
    float s = 0, c = 0;
    SinCosDeg(90.0f, &s, &c);
    // 90 times the conversion factor is not exactly pi/2, so the cosine is a tiny non-zero value
    // rather than 0.
    EXPECT_EQ(s, 1.0f);
    EXPECT_NE(c, 0.0f);
    EXPECT_NEAR(c, 1.17e-15, 0.2e-15);
}

TEST(SinCosDeg, SameTargetKeepsTheSine)
{
    float both = 0;
    // With both outputs on one float the sine is what remains, so the sine is written after the
    // cosine.
    SinCosDeg(30.0f, &both, &both);
    EXPECT_EQ(both, static_cast<float>(std::sin(30.0f * 0.01745329251994328)));
}

TEST(SinCosDeg, LargeAnglesAreNotReduced)
{
    float s = 0, c = 0;
    // 300000 degrees is multiplied as it is; no reduction to one turn takes place before sin and
    // cos.
    const float a = 3.0f * 100000.0f;
    SinCosDeg(a, &s, &c);
    EXPECT_EQ(s, static_cast<float>(std::sin(a * 0.01745329251994328)));
    EXPECT_EQ(c, static_cast<float>(std::cos(a * 0.01745329251994328)));
}

TEST(DegreeFunctions, DoubleResultsAreNotRoundedToFloat)
{
    // SinDeg and CosDeg return the double result unrounded, so they equal the double library call
    // exactly.
    EXPECT_EQ(SinDeg(45.0f), std::sin(45.0 * 0.01745329251994328));
    EXPECT_EQ(CosDeg(45.0f), std::cos(45.0 * 0.01745329251994328));
    EXPECT_EQ(AsinDeg(1.0f), std::asin(1.0) * 57.29577951308238);
    EXPECT_NE(AsinDeg(1.0f), 90.0); // the short radians-to-degrees factor shows
}

} // namespace
