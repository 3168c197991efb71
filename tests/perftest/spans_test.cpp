#include "raster/spans.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "raster/texmap.h"
#include "raster_support.h"

namespace {

using raster_test::ReferenceSpan;
using raster_test::RefOptions;
using raster_test::TestFrame;
using raster_test::TestTexture;

struct RoutineInfo {
    const char* name;
    TexRoutine routine;
    bool endExact;  // kind 2
    bool transparent;
    bool tiled;
    bool pentium;
};

const RoutineInfo kRoutines[] = {
    {"TexSpan32P5", TexSpan32P5, false, false, false, true},
    {"TexSpan32TransP5", TexSpan32TransP5, false, true, false, true},
    {"TexSpan32TileP5", TexSpan32TileP5, false, false, true, true},
    {"TexSpan32TileTransP5", TexSpan32TileTransP5, false, true, true, true},
    {"TexSpanLinP5", TexSpanLinP5, true, false, false, true},
    {"TexSpanLinTransP5", TexSpanLinTransP5, true, true, false, true},
    {"TexSpanLinTileP5", TexSpanLinTileP5, true, false, true, true},
    {"TexSpanLinTileTransP5", TexSpanLinTileTransP5, true, true, true, true},
    {"TexSpan32P6", TexSpan32P6, false, false, false, false},
    {"TexSpan32TransP6", TexSpan32TransP6, false, true, false, false},
    {"TexSpan32TileP6", TexSpan32TileP6, false, false, true, false},
    {"TexSpan32TileTransP6", TexSpan32TileTransP6, false, true, true, false},
    {"TexSpanLinP6", TexSpanLinP6, true, false, false, false},
    {"TexSpanLinTransP6", TexSpanLinTransP6, true, true, false, false},
    {"TexSpanLinTileP6", TexSpanLinTileP6, true, false, true, false},
    {"TexSpanLinTileTransP6", TexSpanLinTileTransP6, true, true, true, false},
};

class SpanTest : public ::testing::Test {
protected:
    void SetUp() override { TexTablesInit(); }
};

// Span parameters for a row whose exact edge values are given: 1/z, u and v
// at the left and at the right end, count + 1 pixels from column x.
struct SpanShape {
    int x = 0;
    int count = 0;
    double qL = 1, qR = 1;
    double uL = 0, uR = 0;
    double vL = 0, vR = 0;
};

TexSpanBlock MakeSpan(const TestTexture& tex, std::uint8_t* dest, const SpanShape& s)
{
    TexSpanBlock p{};
    const double n = s.count > 0 ? s.count : 1;
    const double dq = (s.qR - s.qL) / n;
    const double duq = (s.uR * s.qR - s.uL * s.qL) / n;
    const double dvq = (s.vR * s.qR - s.vL * s.qL) / n;
    p.stepInvZ = static_cast<float>(dq);
    p.stepUOverZ = static_cast<float>(duq);
    p.stepVOverZ = static_cast<float>(dvq);
    p.step32InvZ = static_cast<float>(dq * 32.0);
    p.step32UOverZ = static_cast<float>(duq * 32.0);
    p.step32VOverZ = static_cast<float>(dvq * 32.0);
    p.dest = dest;
    p.texels = const_cast<std::uint8_t*>(tex.texels.data());
    p.uMask = static_cast<std::int32_t>(tex.UMask());
    p.vMask = static_cast<std::int32_t>(tex.VMask());
    p.shift = tex.shift;
    p.pitch = 1 << tex.shift;
    p.spare = static_cast<std::int32_t>(0xffffff00u);
    p.count = s.count;
    p.xLeft = s.x;
    p.leftInvZ = static_cast<float>(s.qL);
    p.leftUOverZ = static_cast<float>(s.uL * s.qL);
    p.leftVOverZ = static_cast<float>(s.vL * s.qL);
    p.rightInvZ = static_cast<float>(s.qR);
    p.rightUOverZ = static_cast<float>(s.uR * s.qR);
    p.rightVOverZ = static_cast<float>(s.vR * s.qR);
    return p;
}

// Runs a routine on the frame row and the reference on a copy of that row;
// returns both rows.
struct RowPair {
    std::vector<std::uint8_t> actual;
    std::vector<std::uint8_t> expected;
};

RowPair RunBoth(const RoutineInfo& r, TestFrame& frame, int y, const TexSpanBlock& p)
{
    std::vector<std::uint8_t> expected(frame.Row(y), frame.Row(y) + kFrameWidth);
    TexSpanParams = p;
    r.routine();
    TexSpanBlock refParams = p;
    refParams.dest = expected.data() + p.xLeft;
    ReferenceSpan ref(refParams, RefOptions{r.tiled, r.transparent, r.pentium});
    if (r.endExact)
        ref.RunLin(refParams.dest);
    else
        ref.Run32(refParams.dest);
    return RowPair{std::vector<std::uint8_t>(frame.Row(y), frame.Row(y) + kFrameWidth), expected};
}

void FillRandom(TestTexture& tex, std::mt19937& rng, int zeroPercent, int lowest)
{
    std::uniform_int_distribution<int> texel(lowest, 255);
    std::uniform_int_distribution<int> percent(0, 99);
    for (auto& t : tex.texels)
        t = static_cast<std::uint8_t>(percent(rng) < zeroPercent ? 0 : texel(rng));
}

// Random spans of every sort the routines meet: short and long, strong and
// weak perspective, inside the texture and (plain modes, now and then) beyond
// it, and long constant-u spans sitting just below a texel boundary, where
// the Pentium tuning's texel additions carry.
SpanShape RandomShape(std::mt19937& rng, const TestTexture& tex, bool tiled, int variety)
{
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    SpanShape s;
    s.x = std::uniform_int_distribution<int>(0, kFrameWidth - 1)(rng);
    const int room = kFrameWidth - 1 - s.x;
    const int pick = std::uniform_int_distribution<int>(0, 9)(rng);
    if (pick < 4)
        s.count = std::uniform_int_distribution<int>(0, std::min(40, room))(rng);
    else
        s.count = std::uniform_int_distribution<int>(0, room)(rng);
    s.qL = 0.05 + 4.0 * unit(rng);
    s.qR = unit(rng) < 0.3 ? s.qL : 0.05 + 4.0 * unit(rng);
    const double w = tex.width, h = tex.height;
    if (variety == 2) {
        // Constant u a few 1/65536 below a texel boundary.
        const int j = std::uniform_int_distribution<int>(1, 8)(rng);
        const int whole = std::uniform_int_distribution<int>(0, tex.width - 2)(rng);
        s.uL = s.uR = whole + (65536.0 - j) / 65536.0;
        s.vL = s.vR = 0.5 + std::floor(unit(rng) * (h - 1));
        s.qR = s.qL = 1.0;
        return s;
    }
    if (tiled) {
        s.uL = -700 + 1400 * unit(rng);
        s.uR = -700 + 1400 * unit(rng);
        s.vL = -700 + 1400 * unit(rng);
        s.vR = -700 + 1400 * unit(rng);
    } else if (variety == 1) {
        s.uL = -20 + (w + 40) * unit(rng);
        s.uR = -20 + (w + 40) * unit(rng);
        s.vL = -20 + (h + 40) * unit(rng);
        s.vR = -20 + (h + 40) * unit(rng);
    } else {
        s.uL = 0.5 + (w - 2) * unit(rng);
        s.uR = 0.5 + (w - 2) * unit(rng);
        s.vL = 0.5 + (h - 2) * unit(rng);
        s.vR = 0.5 + (h - 2) * unit(rng);
    }
    if (unit(rng) < 0.2) {  // nearly constant u: long runs within one texel
        s.uR = s.uL + (unit(rng) - 0.5) * 0.01;
    }
    return s;
}

TEST_F(SpanTest, EveryRoutineMatchesTheReferenceOnRandomSpans)
{
    struct Shape {
        int shift, width, height;
    };
    // Pitch equal to the width (the mask is a modulo) and narrower than the
    // pitch (the mask has a hole between the u and v bits).
    const Shape shapes[] = {{8, 256, 256}, {8, 64, 128}, {6, 64, 32}, {7, 16, 8}};
    std::mt19937 rng(20240611);
    TestFrame frame(0x5C);
    for (const RoutineInfo& r : kRoutines) {
        SCOPED_TRACE(r.name);
        int mismatches = 0;
        for (const Shape& shape : shapes) {
            TestTexture tex(shape.shift, shape.width, shape.height);
            for (int variety = 0; variety < 3; ++variety) {
                FillRandom(tex, rng, r.transparent ? 25 : 0, variety == 2 ? 200 : 1);
                for (int i = 0; i < 600; ++i) {
                    const int y = std::uniform_int_distribution<int>(0, kFrameHeight - 1)(rng);
                    std::fill(frame.Row(y), frame.Row(y) + kFrameWidth, std::uint8_t{0x5C});
                    const SpanShape s = RandomShape(rng, tex, r.tiled, variety);
                    const TexSpanBlock p = MakeSpan(tex, frame.Row(y) + s.x, s);
                    const RowPair rows = RunBoth(r, frame, y, p);
                    if (rows.actual != rows.expected && ++mismatches <= 3) {
                        ADD_FAILURE() << "shape " << shape.width << "x" << shape.height << " variety " << variety
                                      << " x=" << s.x << " count=" << s.count << " u " << s.uL << ".." << s.uR
                                      << " v " << s.vL << ".." << s.vR << " q " << s.qL << ".." << s.qR;
                    }
                    ASSERT_TRUE(frame.GuardsIntact());
                }
            }
        }
        EXPECT_EQ(mismatches, 0);
    }
}

// A texture whose texel is its own column: a pixel shows floor(u).
TestTexture ColumnTexture()
{
    TestTexture tex(8, 256, 256);
    for (int v = 0; v < 256; ++v)
        for (int u = 0; u < 256; ++u)
            tex.At(u, v) = static_cast<std::uint8_t>(u);
    return tex;
}

TEST_F(SpanTest, CountZeroDrawsOnePixelOfTheLeftTexel)
{
    TestTexture tex(8, 256, 256);
    for (int v = 0; v < 256; ++v)
        for (int u = 0; u < 256; ++u)
            tex.At(u, v) = static_cast<std::uint8_t>(1 + (u * 7 + v * 13) % 255);
    for (const RoutineInfo& r : kRoutines) {
        SCOPED_TRACE(r.name);
        TestFrame frame(0);
        SpanShape s;
        s.x = 100;
        s.count = 0;
        s.qL = s.qR = 0.5;
        s.uL = 37.25;
        s.vL = 201.75;
        s.uR = 90;  // only an end-exact routine reads the right values, and not for one pixel
        s.vR = 3;
        TexSpanParams = MakeSpan(tex, frame.Row(7) + s.x, s);
        r.routine();
        EXPECT_EQ(frame.At(100, 7), tex.At(37, 201));
        EXPECT_EQ(frame.At(99, 7), 0);
        EXPECT_EQ(frame.At(101, 7), 0);
    }
}

// Expected texels of a 32-pixel span worked by hand from the description:
// exact u at the borders, linear in between, the last pixel repeated.
TEST_F(SpanTest, SubdivisionBordersFollowTheFrameColumns)
{
    TestTexture tex = ColumnTexture();
    struct Case {
        int x, count;
        double uL, uR, qL, qR;
        std::vector<int> borders;
    };
    const Case cases[] = {
        {30, 40, 10.0, 200.0, 1.0, 0.2, {30, 32, 64, 70}},
        {0, 32, 0.5, 200.5, 1.0, 0.25, {0, 32}},
        {64, 31, 3.5, 180.0, 0.9, 0.3, {64, 95}},
        {31, 1, 12.5, 20.0, 1.0, 0.5, {31, 32}},
        {5, 100, 2.0, 250.0, 1.0, 0.1, {5, 32, 64, 96, 105}},
    };
    for (const RoutineInfo& r : kRoutines) {
        if (r.endExact)
            continue;
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(r.name) + " x=" + std::to_string(c.x) + " count=" + std::to_string(c.count));
            TestFrame frame(0);
            SpanShape s;
            s.x = c.x;
            s.count = c.count;
            s.uL = c.uL;
            s.uR = c.uR;
            s.qL = c.qL;
            s.qR = c.qR;
            s.vL = s.vR = 10.5;
            const TexSpanBlock p = MakeSpan(tex, frame.Row(3) + c.x, s);
            TexSpanParams = p;
            r.routine();
            // Exact u at column col from the span's own float steps.
            const auto exactU = [&p, &c](int col) {
                const int k = col - c.x;
                double q = p.leftInvZ, uz = p.leftUOverZ;
                if (k > 0) {
                    q += static_cast<double>(k) * p.stepInvZ;
                    uz += static_cast<double>(k) * p.stepUOverZ;
                }
                return uz / q;
            };
            for (std::size_t b = 0; b + 1 < c.borders.size(); ++b) {
                const int from = c.borders[b], to = c.borders[b + 1];
                const double uFrom = exactU(from), uTo = exactU(to);
                for (int col = from; col < to; ++col) {
                    const double u = uFrom + (uTo - uFrom) * (col - from) / (to - from);
                    // Only columns clear of a texel boundary are asserted.
                    if (std::abs(u - std::round(u)) < 0.02)
                        continue;
                    EXPECT_EQ(frame.At(col, 3), static_cast<int>(std::floor(u))) << "column " << col;
                }
            }
            const int last = c.x + c.count;
            EXPECT_EQ(frame.At(last, 3), frame.At(last - 1, 3)) << "the last pixel repeats";
            EXPECT_EQ(frame.At(c.x - 1, 3), 0);
            EXPECT_EQ(frame.At(last + 1, 3), 0);
        }
    }
}

TEST_F(SpanTest, EndExactStepDividesByCountPlusTwo)
{
    TestTexture tex = ColumnTexture();
    for (const RoutineInfo& r : kRoutines) {
        if (!r.endExact)
            continue;
        SCOPED_TRACE(r.name);
        TestFrame frame(0);
        SpanShape s;
        s.x = 200;
        s.count = 10;
        s.uL = 0.5;
        s.uR = 120.5;  // 120 texels edge to edge: 10 per pixel over 12
        s.vL = s.vR = 40.5;
        TexSpanParams = MakeSpan(tex, frame.Row(50) + s.x, s);
        r.routine();
        for (int k = 0; k < 10; ++k)
            EXPECT_EQ(frame.At(200 + k, 50), 10 * k) << "pixel " << k;
        EXPECT_EQ(frame.At(210, 50), 90) << "pixel 10 repeats pixel 9";
        EXPECT_EQ(frame.At(211, 50), 0);
    }
}

TEST_F(SpanTest, TransparentRoutinesKeepTheFrameWhereTheTexelIsZero)
{
    // Columns 0-9 of the texture hold 0, the rest their column number.
    TestTexture tex = ColumnTexture();
    for (int v = 0; v < 256; ++v)
        for (int u = 0; u < 10; ++u)
            tex.At(u, v) = 0;
    for (const RoutineInfo& r : kRoutines) {
        if (!r.transparent)
            continue;
        SCOPED_TRACE(r.name);
        TestFrame frame(0x33);
        SpanShape s;
        s.x = 64;
        s.count = 20;
        // u runs from 20.5 down towards 0: the walk ends on zero texels, so the
        // repeated last pixel is zero as well.
        s.uL = 20.5;
        s.uR = r.endExact ? 20.5 - 22.0 * 1.0 : 0.5;
        s.vL = s.vR = 100.5;
        TexSpanParams = MakeSpan(tex, frame.Row(9) + s.x, s);
        r.routine();
        int kept = 0, drawn = 0;
        for (int k = 0; k <= 20; ++k) {
            const std::uint8_t px = frame.At(64 + k, 9);
            if (px == 0x33)
                ++kept;
            else {
                ++drawn;
                EXPECT_GE(px, 10) << "pixel " << k;
            }
        }
        EXPECT_GT(kept, 0);
        EXPECT_GT(drawn, 0);
        EXPECT_EQ(frame.At(84, 9), 0x33) << "the repeated last pixel of a zero texel is not written";
    }
}

TEST_F(SpanTest, TiledRoutinesWrapTheCombinedOffset)
{
    // texel (u, v) = v for u < 255; column 255 holds 200 + v % 50.
    TestTexture tex(8, 256, 256);
    for (int v = 0; v < 256; ++v)
        for (int u = 0; u < 256; ++u)
            tex.At(u, v) = static_cast<std::uint8_t>(u == 255 ? 200 + v % 50 : v);
    for (const RoutineInfo& r : kRoutines) {
        if (!r.tiled)
            continue;
        SCOPED_TRACE(r.name);
        TestFrame frame(0);
        SpanShape s;
        // A start u of -0.5 reads column 255 of the row above.
        s.x = 10;
        s.count = 0;
        s.uL = s.uR = -0.5;
        s.vL = s.vR = 5.5;
        TexSpanParams = MakeSpan(tex, frame.Row(0) + 10, s);
        r.routine();
        EXPECT_EQ(frame.At(10, 0), 200 + 4);
        // Row 0 above wraps to the texture's last row.
        s.vL = s.vR = 0.25;
        TexSpanParams = MakeSpan(tex, frame.Row(1) + 10, s);
        r.routine();
        EXPECT_EQ(frame.At(10, 1), 200 + 255 % 50);
        // u stepping past 255 moves on to column 0 of the next texture row.
        s.count = 2;
        s.x = 40;
        s.uL = 254.5;
        s.uR = r.endExact ? 254.5 + 4.0 : 256.5;  // one texel per pixel
        s.vL = s.vR = 7.5;
        TexSpanParams = MakeSpan(tex, frame.Row(2) + 40, s);
        r.routine();
        EXPECT_EQ(frame.At(40, 2), 7);
        EXPECT_EQ(frame.At(41, 2), 200 + 7);
        EXPECT_EQ(frame.At(42, 2), 200 + 7) << "repeated";
        s.count = 3;
        s.uR = r.endExact ? 254.5 + 5.0 : 257.5;
        TexSpanParams = MakeSpan(tex, frame.Row(3) + 40, s);
        r.routine();
        EXPECT_EQ(frame.At(42, 3), 8) << "column 0 of texture row 8";
    }
}

// Interpolation may carry a plain-mode walk a little past the texture; such
// reads are held at the texture's first or last texel instead of reaching
// the memory around it.
TEST_F(SpanTest, PlainWalksPastTheTextureAreHeldAtItsEnds)
{
    TestTexture tex = ColumnTexture();
    for (const RoutineInfo& r : kRoutines) {
        if (r.tiled)
            continue;
        SCOPED_TRACE(r.name);
        TestFrame frame(0x77);
        SpanShape s;
        s.x = 100;
        s.count = 12;
        // Last texture row, u from 250.5 on by one texel per pixel.
        s.uL = 250.5;
        s.uR = r.endExact ? 250.5 + 14 : 262.5;
        s.vL = s.vR = 255.5;
        TexSpanParams = MakeSpan(tex, frame.Row(4) + 100, s);
        r.routine();
        for (int k = 0; k < 12; ++k)
            EXPECT_EQ(frame.At(100 + k, 4), std::min(250 + k, 255)) << "pixel " << k;
        // First texture row, u falling below 0.
        s.uL = 5.5;
        s.uR = r.endExact ? 5.5 - 14 : -6.5;
        s.vL = s.vR = 0.5;
        TexSpanParams = MakeSpan(tex, frame.Row(5) + 100, s);
        r.routine();
        for (int k = 0; k < 12; ++k) {
            const int expected = std::max(5 - k, 0);
            if (r.transparent && expected == 0)
                EXPECT_EQ(frame.At(100 + k, 5), 0x77) << "pixel " << k;
            else
                EXPECT_EQ(frame.At(100 + k, 5), expected) << "pixel " << k;
        }
    }
}

// A span of constant u just below a texel boundary over a column of 255s:
// the Pentium tuning's u fraction gathers the texels it reads and eventually
// carries into the next column, which holds 7.
struct TuningFixture {
    TestTexture tex{8, 256, 256};
    TuningFixture()
    {
        for (int v = 0; v < 256; ++v)
            for (int u = 0; u < 256; ++u)
                tex.At(u, v) = static_cast<std::uint8_t>(u == 10 ? 255 : 7);
    }
    std::vector<std::uint8_t> Draw(TexRoutine routine, int x, int count)
    {
        TestFrame frame(0);
        SpanShape s;
        s.x = x;
        s.count = count;
        s.uL = s.uR = 10.0 + 65535.0 / 65536.0;
        s.vL = s.vR = 33.5;
        TexSpanParams = MakeSpan(tex, frame.Row(20) + x, s);
        routine();
        return std::vector<std::uint8_t>(frame.Row(20) + x, frame.Row(20) + x + count + 1);
    }
};

TEST_F(SpanTest, TuningsAgreeUpTo258PixelsAndDifferBeyond)
{
    TuningFixture f;
    const struct {
        const char* name;
        TexRoutine p5, p6;
    } pairs[] = {
        {"32-pixel", TexSpan32P5, TexSpan32P6},
        {"end-exact", TexSpanLinP5, TexSpanLinP6},
    };
    for (const auto& pair : pairs) {
        SCOPED_TRACE(pair.name);
        for (int count : {100, 200, 256, 257}) {
            EXPECT_EQ(f.Draw(pair.p5, 0, count), f.Draw(pair.p6, 0, count)) << "count " << count;
            EXPECT_EQ(f.Draw(pair.p5, 17, count), f.Draw(pair.p6, 17, count)) << "count " << count;
        }
        const std::vector<std::uint8_t> p6 = f.Draw(pair.p6, 0, 599);
        const std::vector<std::uint8_t> p5 = f.Draw(pair.p5, 0, 599);
        EXPECT_TRUE(std::all_of(p6.begin(), p6.end(), [](std::uint8_t t) { return t == 255; }));
        EXPECT_NE(p5, p6);
        // The first difference comes once 65536 worth of texels was added.
        const auto first = std::mismatch(p5.begin(), p5.end(), p6.begin()).first - p5.begin();
        EXPECT_GT(first, 258);
        EXPECT_EQ(p5[first], 7);
    }
    // End-exact: every step after the first adds 255, so pixel 259 is the
    // first beyond the boundary (258 x 255 >= 65536 > 257 x 255).
    const std::vector<std::uint8_t> lin = f.Draw(TexSpanLinP5, 0, 300);
    EXPECT_EQ(lin[258], 255);
    EXPECT_EQ(lin[259], 7);
    EXPECT_EQ(lin[300], 7);
}

TEST_F(SpanTest, NegativeCountDrawsOnePixelInEndExactAndNothingInSubdivision)
{
    TestTexture tex = ColumnTexture();
    for (const RoutineInfo& r : kRoutines) {
        SCOPED_TRACE(r.name);
        TestFrame frame(0x44);
        SpanShape s;
        s.x = 300;
        s.count = -1;
        s.uL = s.uR = 77.5;
        s.vL = s.vR = 1.5;
        TexSpanParams = MakeSpan(tex, frame.Row(30) + 300, s);
        TexSpanParams.count = -1;
        r.routine();
        EXPECT_EQ(frame.At(300, 30), r.endExact ? 77 : 0x44);
        EXPECT_EQ(frame.At(299, 30), 0x44);
        EXPECT_EQ(frame.At(301, 30), 0x44);
    }
}

}  // namespace
