/*
 * Checks the textured-triangle rasterizer in three layers: its lookup tables and rounding helpers,
 * the per-triangle set-up in DrawTexTriangle, and the pixels the real span routines draw.
 * TriangleTest swaps the global TexRoutineTable for Recorder stubs, so each span or trapezoid the
 * set-up hands out is caught. Each stub copies the global TexSpanParams into g_calls at call time.
 * SetUp saves the real table and TearDown restores it, and both reset the global switches that
 * steer slot choice and the affine hand-over. TrianglePixels runs the real routines, then compares
 * their output with a reference replay of the recorded spans.
 */
#include "raster/texmap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "raster/affine.h"
#include "raster/fixedpoint.h"
#include "raster/spans.h"
#include "raster_support.h"

namespace {

using raster_test::ReferenceSpan;
using raster_test::RefOptions;
using raster_test::TestFrame;
using raster_test::TestTexture;

// Builds a vertex from screen x, y and depth z; only those three fields come from the arguments,
// and the other three get fixed constants that whole-struct memcmp checks compare as well.
TexVertex Vertex(float x, float y, float z)
{
    // The brace order follows TexVertex's field order, which is why z comes before x and y here.
    return TexVertex{0xAAAAAAAAu, 0xBBBBBBBBu, z, x, y, 0xCCCCCCCCu};
}

// What a routine slot was asked to draw.
struct Call {
    // Index of the kRecorders entry that ran, which equals the routine slot the set-up called
    // through.
    int slot;
    int row;  // frame row of the span (spans only)
    // A copy is needed because the set-up rewrites the one global TexSpanParams before every call.
    TexSpanBlock span;
};

// Global because a TexRoutine takes no arguments, so the recorders have no other place to write
// to; every test clears it before drawing.
std::vector<Call> g_calls;

// One instantiation per slot gives each table entry its own argument-free function. dest points at
// the span's first pixel, so dest - xLeft is the row start; for example, row 10 with xLeft 100
// gives (10 * kFrameWidth + 100 - 100) / kFrameWidth = 10. Slots 8 to 11 are the trapezoid
// routines and keep row -1.
template <int kSlot>
void Recorder()
{
    Call c{kSlot, -1, TexSpanParams};
    if (kSlot < 8)
        c.row = static_cast<int>((TexSpanParams.dest - TexSpanParams.xLeft - BackBuffer) / kFrameWidth);
    g_calls.push_back(c);
}

// Each recorder sits at its own index, so a recorded slot is the table index the set-up picked.
const TexRoutine kRecorders[kTexRoutineSlots] = {
    Recorder<0>, Recorder<1>, Recorder<2>, Recorder<3>, Recorder<4>,  Recorder<5>,
    Recorder<6>, Recorder<7>, Recorder<8>, Recorder<9>, Recorder<10>, Recorder<11>,
};

class TriangleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The tables are filled before any draw, and each test starts from the same state.
        TexTablesInit();
        // The real table is saved first so TearDown can put it back; otherwise later tests would
        // draw through the recorders.
        std::memcpy(saved_, TexRoutineTable, sizeof saved_);
        std::memcpy(TexRoutineTable, kRecorders, sizeof TexRoutineTable);
        // A zero numerator and denominator keep the affine hand-over from ever passing, so the
        // default draws produce per-row spans.
        TexSpanEndsSwitch = 0;
        TexAffineOff = 0;
        affineRatioNum = 0.0f;
        affineRatioDen = 0.0f;
        g_calls.clear();
        // Tests that leave record_ as it is expect slot 0.
        record_ = texture_.Record(0);
    }
    void TearDown() override
    {
        std::memcpy(TexRoutineTable, saved_, sizeof saved_);
        TexSpanEndsSwitch = 0;
        TexAffineOff = 0;
        affineRatioNum = 0.0f;
        affineRatioDen = 0.0f;
    }

    // Always passes the fixture's record and uv_, so a test changes uv_ before calling it.
    void Draw(const TexVertex& t, const TexVertex& m, const TexVertex& b)
    {
        DrawTexTriangle(&record_, &t, &m, &b, &uv_[0], &uv_[1], &uv_[2]);
    }

    std::vector<int> Rows() const
    {
        std::vector<int> rows;
        for (const Call& c : g_calls)
            rows.push_back(c.row);
        return rows;
    }

    TestFrame frame_{0};
    // Shift 8 and a 256 by 256 texture; the argument order is the one
    // PerTriangleFieldsComeFromTheRecord checks against pitch, shift and masks.
    TestTexture texture_{8, 256, 256};
    TexRecord record_{};
    // Texture coordinates kept one texel inside the 256-wide edges.
    TexUV uv_[3] = {{1, 1}, {254, 1}, {1, 254}};
    TexVertex frameVertices_[3] = {Vertex(100, 10, 2), Vertex(80, 20, 4), Vertex(120, 30, 8)};
    TexRoutine saved_[kTexRoutineSlots];
};

TEST(TexTables, ReciprocalTableHoldsFloatReciprocals)
{
    TexTablesInit();
    // Entry 0 holds 1.0, not a reciprocal, so the loop below starts at 1.
    EXPECT_EQ(ReciprocalTable[0], 1.0f);
    EXPECT_EQ(ReciprocalTable[1], 1.0f);
    EXPECT_EQ(ReciprocalTable[32], 0.03125f);
    // This is 1/3 rounded to float, then widened, which shows the table stores float and not
    // double values.
    EXPECT_EQ(static_cast<double>(ReciprocalTable[3]), 0.3333333432674408);
    for (int i = 1; i < kReciprocalEntries; ++i)
        ASSERT_EQ(ReciprocalTable[i], static_cast<float>(1.0 / i)) << i;
}

TEST(TexTables, RippleTableIsASmallPeriodicWave)
{
    TexTablesInit();
    // The wave starts with 12 zeros and then 16 ones.
    for (int i = 0; i <= 11; ++i)
        EXPECT_EQ(RippleTable[i], 0) << i;
    for (int i = 12; i <= 27; ++i)
        EXPECT_EQ(RippleTable[i], 1) << i;
    std::vector<int> seen;
    for (int i = 0; i < kRippleEntries; ++i) {
        EXPECT_GE(RippleTable[i], -3) << i;
        EXPECT_LE(RippleTable[i], 3) << i;
        // The guard keeps the period check inside the table while still requiring a period of 256.
        if (i + 256 < kRippleEntries) {
            EXPECT_EQ(RippleTable[i], RippleTable[i + 256]) << i;
        }
        seen.push_back(RippleTable[i]);
    }
    // The wave must reach both ends of its -3..3 range, not just stay within it.
    EXPECT_EQ(*std::min_element(seen.begin(), seen.end()), -3);
    EXPECT_EQ(*std::max_element(seen.begin(), seen.end()), 3);
}

TEST(TexTables, FixedPointConversionRoundsToNearestEven)
{
    struct Case {
        double value;
        std::int32_t fixed16;
        std::int32_t fixed12;
    };
    // ToFixed16 scales by 65536 and ToFixed12 by 4096, rounding ties to even. For example, 2.5 /
    // 4096 becomes exactly 40 in 16.16 but the tie 2.5 in 20.12, which goes to 2. Also, 255.99999
    // scales to about 16777215.34 and 1048575.96, which round to 16777215 and 1048576.
    const Case cases[] = {
        {0.0, 0, 0},
        {1.0, 65536, 4096},
        {-1.0, -65536, -4096},
        {0.5 / 65536, 0, 0},                    // tie to even: 0
        {1.5 / 65536, 2, 0},                    // tie to even: 2
        {-1.5 / 65536, -2, 0},
        {2.5 / 4096, 40, 2},                    // 20.12 tie to even
        {255.99999, 16777215, 1048576},
        {-0.5, -32768, -2048},
        {40000.0, static_cast<std::int32_t>(40000u * 65536u), 40000 * 4096},  // 16.16 keeps the low 32 bits
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ToFixed16(c.value), c.fixed16) << c.value;
        EXPECT_EQ(ToFixed12(c.value), c.fixed12) << c.value;
    }
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> any(-30000.0, 30000.0);
    // Within ±30000 the 16.16 result still fits in 32 bits (30000 * 65536 is below 2^31), so the
    // reference comparison has no wrap to account for.
    for (int i = 0; i < 100000; ++i) {
        const double v = any(rng);
        ASSERT_EQ(ToFixed16(v), raster_test::RefFixed(v, 65536.0)) << v;
        ASSERT_EQ(ToFixed12(v), raster_test::RefFixed(v, 4096.0)) << v;
    }
}

TEST(TexTables, RoundToIntTiesToEven)
{
    const struct {
        float in;
        int out;
    } cases[] = {{0.5f, 0}, {1.5f, 2}, {2.5f, 2}, {-0.5f, 0}, {-1.5f, -2}, {10.4f, 10}, {10.6f, 11}, {12.5f, 12}, {599.5f, 600}};
    for (const auto& c : cases)
        EXPECT_EQ(RoundToInt(c.in), c.out) << c.in;
}

TEST(TexTables, SelectRoutineSetCopiesTheChosenSet)
{
    // Each set has three groups of four, in this order: 32-pixel spans, linear spans and
    // trapezoids. Within a group, bit 0 adds Trans and bit 1 adds Tile, which is the slot
    // numbering the other tests rely on.
    const TexRoutine p5[kTexRoutineSlots] = {
        TexSpan32P5,  TexSpan32TransP5,  TexSpan32TileP5,  TexSpan32TileTransP5,
        TexSpanLinP5, TexSpanLinTransP5, TexSpanLinTileP5, TexSpanLinTileTransP5,
        TexTrapP5,    TexTrapTransP5,    TexTrapTileP5,    TexTrapTileTransP5,
    };
    const TexRoutine p6[kTexRoutineSlots] = {
        TexSpan32P6,  TexSpan32TransP6,  TexSpan32TileP6,  TexSpan32TileTransP6,
        TexSpanLinP6, TexSpanLinTransP6, TexSpanLinTileP6, TexSpanLinTileTransP6,
        TexTrapP6,    TexTrapTransP6,    TexTrapTileP6,    TexTrapTileTransP6,
    };
    // Zero picks the P5 set and any non-zero value (1 or 5) picks P6; ending on 0 checks that
    // switching back overwrites every slot.
    for (int ppro : {0, 1, 5, 0}) {
        TexSelectRoutineSet(ppro);
        for (int s = 0; s < kTexRoutineSlots; ++s)
            EXPECT_EQ(TexRoutineTable[s], ppro ? p6[s] : p5[s]) << "ppro " << ppro << " slot " << s;
    }
}

TEST_F(TriangleTest, RowsFromRoundedTopToRoundedBottomExcluded)
{
    struct Case {
        float top, bottom;
        std::vector<int> rows;
    };
    // Rows run from the rounded top up to the rounded bottom, with the bottom row excluded. For
    // example, 10.4 and 20.6 round to 10 and 21, giving rows 10 to 20, while 10.5 and 12.5 round
    // to 10 and 12, giving only 10 and 11.
    const Case cases[] = {
        {10.4f, 20.6f, {10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20}},
        {10.5f, 12.5f, {10, 11}},
        {3.2f, 3.4f, {}},    // the same row: nothing, however wide
        {0.5f, 1.5f, {0, 1}},
        {7.6f, 7.4f, {}},    // rows below 1: nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.top) + ".." + std::to_string(c.bottom));
        g_calls.clear();
        // The middle vertex sits at half height, far left, and the bottom far right, so the
        // triangle has area while its top and bottom set the rows.
        Draw(Vertex(300, c.top, 10), Vertex(10, (c.top + c.bottom) / 2, 10), Vertex(590, c.bottom, 10));
        EXPECT_EQ(Rows(), c.rows);
    }
}

TEST_F(TriangleTest, CollinearAfterRoundingDrawsNothing)
{
    // The float middle lies 0.4 left of the line, but the rounded corners
    // (10,10), (20,20), (30,30) are collinear.
    Draw(Vertex(10.4f, 10, 5), Vertex(20.0f, 20, 5), Vertex(30.4f, 30, 5));
    EXPECT_TRUE(g_calls.empty());
    // The doubled area is taken from the rounded corners, so zero here is what suppresses every
    // span.
    EXPECT_EQ(TexTriangleScalars.area2, 0);
    // Moving the middle to 18 rounds to a non-collinear (18, 20), and rows 10 to 29 give 20 spans.
    Draw(Vertex(10.4f, 10, 5), Vertex(18.0f, 20, 5), Vertex(30.4f, 30, 5));
    EXPECT_EQ(g_calls.size(), 20u);
}

TEST_F(TriangleTest, SpanEndsAndEdgeValuesPerRow)
{
    // Long edge right, one column per row; short edges -2 and +4 per row.
    const TexVertex t = Vertex(100, 10, 2), m = Vertex(80, 20, 4), b = Vertex(120, 30, 8);
    uv_[0] = {5, 6};
    uv_[1] = {50, 60};
    uv_[2] = {200, 100};
    Draw(t, m, b);
    // The rows run from 10 through 29, one span per row.
    ASSERT_EQ(g_calls.size(), 20u);
    for (int k = 0; k < 20; ++k) {
        const TexSpanBlock& s = g_calls[k].span;
        SCOPED_TRACE("row " + std::to_string(10 + k));
        EXPECT_EQ(g_calls[k].row, 10 + k);
        EXPECT_EQ(g_calls[k].slot, 0);
        // For the first 10 rows the left end follows the top-to-middle edge (100 down by 2 per
        // row); after that it follows the middle-to-bottom edge (80 up by 4 per row).
        const int left = k < 10 ? 100 - 2 * k : 80 + 4 * (k - 10);
        const int right = 100 + k;
        EXPECT_EQ(s.xLeft, left);
        EXPECT_EQ(s.count, right - left);
        // dest already includes xLeft, which is what Recorder's row recovery depends on.
        EXPECT_EQ(s.dest, BackBuffer + (10 + k) * kFrameWidth + left);
    }
    // Row 10 starts both edges at the top vertex; row 20 restarts the short
    // (left) edge at the middle vertex.
    EXPECT_EQ(g_calls[0].span.leftInvZ, 0.5f);
    // The top vertex has z = 2 and uv (5, 6), giving 1/z = 0.5 and u/z, v/z = 2.5, 3.0; the middle
    // has z = 4 and uv (50, 60), giving 0.25, 12.5 and 15.
    EXPECT_EQ(g_calls[0].span.rightInvZ, 0.5f);
    EXPECT_EQ(g_calls[0].span.leftUOverZ, 2.5f);
    EXPECT_EQ(g_calls[0].span.leftVOverZ, 3.0f);
    EXPECT_EQ(g_calls[10].span.leftInvZ, 0.25f);
    EXPECT_EQ(g_calls[10].span.leftUOverZ, 12.5f);
    EXPECT_EQ(g_calls[10].span.leftVOverZ, 15.0f);
    // The long edge steps by (0.125 - 0.5) / 20 per row from the top's 0.5.
    float q = 0.5f;
    // Adding the float step ten times copies the set-up's row-by-row accumulation, so the expected
    // value carries the same rounding error.
    for (int k = 0; k < 10; ++k)
        q += static_cast<float>((0.125 - 0.5) * (1.0 / 20));
    EXPECT_EQ(g_calls[10].span.rightInvZ, q);
}

TEST_F(TriangleTest, SpanEndsRoundToNearestEven)
{
    // The triangle above moved right by a fraction: both ends of every row
    // round, ties going to the even column.
    struct Case {
        float offset;
        int (*left)(int k);
        int (*right)(int k);
    };
    // At offset 0.5 every left end is a tie: 100.5 - 2k rounds to the even 100 - 2k. The right end
    // 100.5 + k rounds up only when k is odd, e.g. 101.5 becomes 102.
    const Case cases[] = {
        {0.75f, [](int k) { return 101 - 2 * k; }, [](int k) { return 101 + k; }},
        {0.5f, [](int k) { return 100 - 2 * k; }, [](int k) { return k % 2 == 0 ? 100 + k : 101 + k; }},
        {0.25f, [](int k) { return 100 - 2 * k; }, [](int k) { return 100 + k; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offset);
        g_calls.clear();
        Draw(Vertex(100 + c.offset, 10, 2), Vertex(80 + c.offset, 20, 4), Vertex(120 + c.offset, 30, 8));
        ASSERT_EQ(g_calls.size(), 20u);
        for (int k = 0; k < 10; ++k) {
            EXPECT_EQ(g_calls[k].span.xLeft, c.left(k)) << "row " << 10 + k;
            EXPECT_EQ(g_calls[k].span.count, c.right(k) - c.left(k)) << "row " << 10 + k;
        }
    }
}

TEST_F(TriangleTest, PerTriangleFieldsComeFromTheRecord)
{
    // Shift 6 and a 64 by 32 texture: pitch 64, uMask 63, and vMask (32 - 1) << 6, so a masked v
    // is already a row offset.
    TestTexture small(6, 64, 32);
    TexRecord rec = small.Record(0);
    // An arbitrary value, set to check that spare passes through unchanged.
    rec.spare = 0x12345678;
    DrawTexTriangle(&rec, &frameVertices_[0], &frameVertices_[1], &frameVertices_[2], &uv_[0], &uv_[1], &uv_[2]);
    ASSERT_FALSE(g_calls.empty());
    EXPECT_EQ(TexSpanParams.pitch, 64);
    EXPECT_EQ(TexSpanParams.shift, 6);
    EXPECT_EQ(TexSpanParams.uMask, 63);
    EXPECT_EQ(TexSpanParams.vMask, 31 << 6);
    EXPECT_EQ(TexSpanParams.spare, 0x12345678);
    EXPECT_EQ(TexSpanParams.texels, small.texels.data());
    // The scalars keep a pointer to the caller's record, not a copy.
    EXPECT_EQ(TexTriangleScalars.record, &rec);
}

TEST_F(TriangleTest, GradientsUseTheEnlargedArea)
{
    // z = 1 everywhere, u = 10 - x on the plane through the corners: du/dx is
    // -1, the doubled area 200 becomes 240, so the step is -200/240.
    uv_[0] = {0, 4};
    uv_[1] = {10, 4};
    uv_[2] = {0, 4};
    // The rounded corners span 20 rows, and the area grows by 40, twice that height. The affine
    // test shows the same growth from 600 to 640.
    Draw(Vertex(10, 0, 1), Vertex(0, 10, 1), Vertex(10, 20, 1));
    EXPECT_EQ(TexTriangleScalars.area2, 240);
    const double du = -200.0 * (1.0 / 240);
    EXPECT_EQ(TexSpanParams.stepUOverZ, static_cast<float>(du));
    // The 32-pixel routines step by 32 pixels at once, so their step is 32 times the per-pixel
    // one.
    EXPECT_EQ(TexSpanParams.step32UOverZ, static_cast<float>(du * 32));
    // v and z are constant over the triangle, so their gradients are exactly zero.
    EXPECT_EQ(TexSpanParams.stepVOverZ, 0.0f);
    EXPECT_EQ(TexSpanParams.stepInvZ, 0.0f);
    // Mirrored (middle on the right): the area is negative and grows to -240.
    uv_[1] = {-10, 4};
    // Mirroring flips the sign, and the growth keeps that sign: -200 becomes -240.
    Draw(Vertex(10, 0, 1), Vertex(20, 10, 1), Vertex(10, 20, 1));
    EXPECT_EQ(TexTriangleScalars.area2, -240);
    EXPECT_EQ(TexSpanParams.stepUOverZ, static_cast<float>(200.0 * (1.0 / -240)));
}

TEST_F(TriangleTest, SlotFromModeBitsAndEndsSwitch)
{
    struct Case {
        std::int32_t flags;
        std::int32_t endsSwitch;
        int slot;
    };
    // The slot is flags & 3, plus 4 when TexSpanEndsSwitch is non-zero. Any non-zero switch counts
    // (9, -1), and higher flag bits are ignored: 4 gives 0, 0xf1 gives 1, and 0x7ffffffe with the
    // switch gives 2 + 4 = 6.
    const Case cases[] = {
        {0, 0, 0}, {1, 0, 1}, {2, 0, 2}, {3, 0, 3}, {3, 1, 7}, {0, 9, 4},
        {2, -1, 6}, {4, 0, 0}, {0xf1, 0, 1}, {0x7ffffffe, 1, 6},
    };
    for (const Case& c : cases) {
        g_calls.clear();
        record_.flags = c.flags;
        TexSpanEndsSwitch = c.endsSwitch;
        Draw(Vertex(100, 10, 2), Vertex(80, 14, 2), Vertex(120, 18, 2));
        ASSERT_FALSE(g_calls.empty());
        for (const Call& call : g_calls)
            EXPECT_EQ(call.slot, c.slot) << "flags " << c.flags << " switch " << c.endsSwitch;
    }
}

TEST_F(TriangleTest, NearDepthClampWorksOnCopies)
{
    // A -1 depth marks copies the set-up has not written.
    for (auto& v : TexNearCopies)
        v = Vertex(-1, -1, -1);
    // zmax exactly 64 x zmin: nothing is clamped.
    TexVertex t = Vertex(100, 10, 1.5f), m = Vertex(80, 20, 50), b = Vertex(120, 30, 96);
    // 96 / 1.5 is exactly 64, which is not beyond the limit.
    Draw(t, m, b);
    ASSERT_FALSE(g_calls.empty());
    EXPECT_EQ(g_calls[0].span.leftInvZ, static_cast<float>(1.0 / 1.5));
    for (const auto& v : TexNearCopies)
        EXPECT_EQ(v.z, -1.0f);

    // zmax = 64.5 x zmin: every depth below zmax / 64 is raised to it, in a copy.
    g_calls.clear();
    // The range becomes 96.75 / 1.4, above 64, so every depth below 96.75 / 64 = 1.51171875 is
    // raised. That covers the top at 1.5 and the middle at 1.4.
    b.z = 96.75f;
    m.z = 1.4f;
    const TexVertex tBefore = t, mBefore = m, bBefore = b;
    Draw(t, m, b);
    const float zc = static_cast<float>(96.75 * 0.015625);
    // The caller's vertices must stay untouched; only TexNearCopies carries the raised depths.
    EXPECT_EQ(std::memcmp(&t, &tBefore, sizeof t), 0);
    EXPECT_EQ(std::memcmp(&m, &mBefore, sizeof m), 0);
    EXPECT_EQ(std::memcmp(&b, &bBefore, sizeof b), 0);
    TexVertex expectTop = t, expectMiddle = m;
    expectTop.z = zc;
    expectMiddle.z = zc;
    EXPECT_EQ(std::memcmp(&TexNearCopies[0], &expectTop, sizeof t), 0);
    EXPECT_EQ(std::memcmp(&TexNearCopies[1], &expectMiddle, sizeof m), 0);
    EXPECT_EQ(TexNearCopies[2].z, -1.0f) << "the far vertex is not copied";
    ASSERT_EQ(g_calls.size(), 20u);
    // Both short edges start from clamped copies, so rows 10 and 20 both begin with 1/zc.
    EXPECT_EQ(g_calls[0].span.leftInvZ, static_cast<float>(1.0 / zc));
    EXPECT_EQ(g_calls[10].span.leftInvZ, static_cast<float>(1.0 / zc));
}

TEST_F(TriangleTest, AffineHandOverAndItsSwitches)
{
    const TexVertex t = Vertex(100, 10, 20), m = Vertex(80, 20, 21), b = Vertex(120, 30, 22);
    // The doubled area of the rounded corners: 20 x 10 + 20 x 20 = 600.
    struct Case {
        const char* what;
        float num, den, minDepth, tolerance;
        std::int32_t off;
        bool affine;
    };
    // The hand-over needs a non-zero ratio, TexAffineOff at zero, a nearest depth beyond
    // affineMinDepth, and the quantity a strictly above b. Each case below breaks one of these
    // conditions, or only just meets one.
    const Case cases[] = {
        {"ratio 0/0 never passes", 0, 0, 1, 0, 0, false},
        {"a > b", 1, 1, 1, 0, 0, true},
        {"switched off", 1, 1, 1, 0, 1, false},
        {"nearest depth not beyond the minimum", 1, 1, 20, 0, 0, false},
        {"a = b is not enough", 1, 1, 1, 10, 0, false},   // a = 20, b = 2 x 10
        {"a just above b", 1, 1, 1, 9.99f, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_calls.clear();
        affineRatioNum = c.num;
        affineRatioDen = c.den;
        TexAffineOff = c.off;
        record_.affineMinDepth = c.minDepth;
        record_.affineTolerance = c.tolerance;
        // Flags 2 make the plain slot 2, and the trapezoid routine for the same mode is slot 8 + 2
        // = 10.
        record_.flags = 2;
        Draw(t, m, b);
        if (c.affine) {
            // The middle vertex splits the triangle into an upper and a lower part, each drawn by
            // one trapezoid call.
            ASSERT_EQ(g_calls.size(), 2u) << "one call per part";
            EXPECT_EQ(g_calls[0].slot, 10);
            // The affine set-up enlarges the area it received, which is still the
            // plain one: 600 + 2 x 20.
            EXPECT_EQ(TexTriangleScalars.area2, 640);
        } else {
            ASSERT_EQ(g_calls.size(), 20u);
            EXPECT_EQ(g_calls[0].slot, 2);
        }
    }
    // A triangle that gets its depths clamped skips the affine test; one whose
    // depth range is exactly 64 is not clamped and takes it.
    const struct {
        float zMiddle, zBottom;
    } ranges[] = {{70, 80}, {32, 64.0001f}, {32, 64}};
    const std::size_t expectedCalls[] = {20, 20, 2};
    // The 1/1 ratio from the last case stays in force, so in this loop only the depth range
    // decides.
    TexAffineOff = 0;
    record_.affineTolerance = 0;
    record_.affineMinDepth = 0.5f;
    for (int i = 0; i < 3; ++i) {
        g_calls.clear();
        // With the top at depth 1, bottoms of 80 and 64.0001 exceed the 64:1 range and are
        // clamped; a bottom of exactly 64 is not clamped.
        Draw(Vertex(100, 10, 1), Vertex(80, 20, ranges[i].zMiddle), Vertex(120, 30, ranges[i].zBottom));
        EXPECT_EQ(g_calls.size(), expectedCalls[i]) << "zmax " << ranges[i].zBottom;
    }
}

// ---------------------------------------------------------------------------
// Pixels, with the real routines.

class TrianglePixels : public ::testing::Test {
protected:
    // Unlike TriangleTest, this fixture keeps the real routines; it selects the P5 set (argument
    // 0) and the plain span-ends mode.
    void SetUp() override
    {
        TexTablesInit();
        TexSelectRoutineSet(0);
        TexSpanEndsSwitch = 0;
    }
    void TearDown() override { TexSpanEndsSwitch = 0; }
};

TEST_F(TrianglePixels, CoverageWithoutGapsAndOnePixelTops)
{
    TestTexture tex(8, 256, 256);
    // Filling the texture with 1 and then 2 makes each triangle's pixels recognisable in the
    // frame.
    std::fill(tex.texels.begin(), tex.texels.end(), std::uint8_t{1});
    TexRecord rec = tex.Record(0);
    const TexUV uv[3] = {{1, 1}, {254, 1}, {1, 254}};
    TestFrame frame(0);
    // Two triangles sharing the edge (300, 20) - (340, 120).
    const TexVertex a0 = Vertex(300.3f, 20.2f, 5), a1 = Vertex(250.6f, 70.1f, 6), a2 = Vertex(340.2f, 120.4f, 7);
    const TexVertex b1 = Vertex(390.1f, 60.7f, 6);
    // The top corner (300.3, 20.2) rounds to (300, 20), so row 20 must hold that single pixel.
    DrawTexTriangle(&rec, &a0, &a1, &a2, &uv[0], &uv[1], &uv[2]);
    // The pointed top row is exactly one pixel.
    for (int x = 0; x < kFrameWidth; ++x)
        EXPECT_EQ(frame.At(x, 20), x == 300 ? 1 : 0) << x;
    std::fill(tex.texels.begin(), tex.texels.end(), std::uint8_t{2});
    DrawTexTriangle(&rec, &a0, &b1, &a2, &uv[0], &uv[1], &uv[2]);
    for (int y = 0; y < kFrameHeight; ++y) {
        int first = -1, last = -1;
        for (int x = 0; x < kFrameWidth; ++x) {
            if (frame.At(x, y) != 0) {
                if (first < 0)
                    first = x;
                last = x;
            }
        }
        // The rounded top is row 20, and the bottom 120.4 rounds to 120, which is excluded.
        if (y < 20 || y >= 120) {
            EXPECT_EQ(first, -1) << "row " << y;
            continue;
        }
        ASSERT_GE(first, 0) << "row " << y;
        // Any zero between the first and last lit pixel of a row would be a seam between the two
        // triangles.
        for (int x = first; x <= last; ++x)
            ASSERT_NE(frame.At(x, y), 0) << "gap at " << x << ", " << y;
        // The shared edge's pixels belong to both; the second triangle drew
        // them last. Away from the corners each triangle shows on its side.
        EXPECT_EQ(frame.At(last, y), 2) << "row " << y;
        // Near the shared top and bottom corners the first triangle can be too thin to own the
        // leftmost pixel, so that check is limited to rows 30 to 109.
        if (y >= 30 && y < 110) {
            EXPECT_EQ(frame.At(first, y), 1) << "row " << y;
        }
    }
    // Guard bytes around the frame catch writes outside the buffer.
    EXPECT_TRUE(frame.GuardsIntact());
}

// The triangle set-up and the routines together draw exactly what replaying
// the recorded spans through the reference draws, for every slot and tuning.
TEST_F(TrianglePixels, RandomTrianglesMatchReferenceReplay)
{
    // For each routine set and each of the eight span slots, every random triangle is drawn twice.
    // The first pass uses the real routines; the second records the spans and replays them through
    // ReferenceSpan, and the two frames must match byte for byte.
    std::mt19937 rng(99);
    std::uniform_real_distribution<float> xs(0.0f, 599.0f), ys(0.0f, 359.0f), unit(0.0f, 1.0f);
    TestTexture tex(8, 256, 256);
    for (auto& t : tex.texels)
        t = static_cast<std::uint8_t>(rng() % 4 == 0 ? 0 : 1 + rng() % 255);
    TestFrame frame(0);
    TexRoutine saved[kTexRoutineSlots];
    std::memcpy(saved, TexRoutineTable, sizeof saved);
    for (int ppro = 0; ppro < 2; ++ppro) {
        for (int slot = 0; slot < 8; ++slot) {
            SCOPED_TRACE("ppro " + std::to_string(ppro) + " slot " + std::to_string(slot));
            for (int i = 0; i < 60; ++i) {
                TexVertex v[3];
                TexUV uv[3];
                for (int k = 0; k < 3; ++k) {
                    // One depth in five spreads from 0.05 to 200.05; such spreads can exceed 64:1
                    // and trigger the near-depth clamp. The others stay between 1 and 11.
                    const float depth = unit(rng) < 0.2f ? 0.05f + 200.0f * unit(rng) : 1.0f + 10.0f * unit(rng);
                    v[k] = Vertex(xs(rng), ys(rng), depth);
                    const bool tiled = (slot & 2) != 0;
                    // Tiled slots get coordinates far outside 0 to 255 so that wrapping takes
                    // place; the others stay inside the texture.
                    uv[k] = tiled ? TexUV{-500 + 1000 * unit(rng), -500 + 1000 * unit(rng)}
                                  : TexUV{255 * unit(rng), 255 * unit(rng)};
                }
                // DrawTexTriangle takes its vertices as top, middle and bottom, so they are sorted
                // by y.
                std::sort(v, v + 3, [](const TexVertex& a, const TexVertex& b) { return a.y < b.y; });
                // Slot bits 0 and 1 choose the mode, and bit 2 is the span-ends switch set on the
                // next line.
                TexRecord rec = tex.Record(slot & 3);
                TexSpanEndsSwitch = slot >= 4;

                // Both passes start from the same fill value, so untouched pixels compare equal.
                std::memset(BackBuffer, 0x21, kFrameWidth * kFrameHeight);
                TexSelectRoutineSet(ppro);
                DrawTexTriangle(&rec, &v[0], &v[1], &v[2], &uv[0], &uv[1], &uv[2]);
                const std::vector<std::uint8_t> drawn = frame.Pixels();

                std::memset(BackBuffer, 0x21, kFrameWidth * kFrameHeight);
                g_calls.clear();
                std::memcpy(TexRoutineTable, kRecorders, sizeof TexRoutineTable);
                DrawTexTriangle(&rec, &v[0], &v[1], &v[2], &uv[0], &uv[1], &uv[2]);
                for (const Call& c : g_calls) {
                    // Every recorded call must come through the tested slot, which also rules out
                    // a trapezoid hand-over.
                    ASSERT_EQ(c.slot, slot);
                    // The flags are tiled, transparent, and true for the first routine set.
                    ReferenceSpan ref(c.span, RefOptions{(slot & 2) != 0, (slot & 1) != 0, ppro == 0});
                    if (slot >= 4)
                        ref.RunLin(c.span.dest);
                    else
                        ref.Run32(c.span.dest);
                }
                ASSERT_EQ(drawn, frame.Pixels()) << "triangle " << i;
                ASSERT_TRUE(frame.GuardsIntact());
            }
        }
    }
    // This fixture does not save the table itself, so the test restores it.
    std::memcpy(TexRoutineTable, saved, sizeof saved);
}

}  // namespace
