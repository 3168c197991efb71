#include "raster/ripple.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "raster/texmap.h"
#include "raster_support.h"

namespace {

using raster_test::TestFrame;

TexVertex Vertex(float x, float y)
{
    return TexVertex{0, 0, 1.0f, x, y, 0};
}

std::uint8_t Pattern(int x, int y)
{
    return static_cast<std::uint8_t>((x * 7 + y * 13) & 0xff);
}

class RippleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TexTablesInit();
        RipplePhase = 0;
        for (int y = 0; y < kFrameHeight; ++y)
            for (int x = 0; x < kFrameWidth; ++x)
                frame_.Row(y)[x] = Pattern(x, y);
    }
    void TearDown() override { RipplePhase = 0; }

    // The first table index at or after `from` holding `value`.
    static int EntryOf(int value, int from = 0)
    {
        for (int i = from; i < 1024; ++i)
            if (RippleTable[i] == value)
                return i;
        return -1;
    }

    // Row y after the effect, given the columns [left, right) and shift d.
    static std::vector<std::uint8_t> Shifted(int y, int left, int right, int d)
    {
        std::vector<std::uint8_t> row(kFrameWidth);
        for (int x = 0; x < kFrameWidth; ++x) {
            const int source = x >= left && x < right ? std::clamp(x + d, 0, kFrameWidth - 1) : x;
            row[x] = Pattern(source, y);
        }
        return row;
    }

    std::vector<std::uint8_t> Row(int y) { return std::vector<std::uint8_t>(frame_.Row(y), frame_.Row(y) + kFrameWidth); }

    TestFrame frame_{0};
};

TEST_F(RippleTest, PhaseZeroFromRowZero)
{
    // Flat top from (100, 0) to (500, 0), apex (300, 100): row y covers
    // columns 100 + 2y to 500 - 2y (the right one excluded).
    const TexVertex t = Vertex(100, 0), m = Vertex(500, 0), b = Vertex(300, 100);
    RippleTriangle(&t, &m, &b);
    for (int y = 0; y < 12; ++y)
        EXPECT_EQ(Row(y), Shifted(y, 0, 0, 0)) << "row " << y << " keeps its pixels";
    for (int y = 12; y < 28; ++y)
        EXPECT_EQ(Row(y), Shifted(y, 100 + 2 * y, 500 - 2 * y, 1)) << "row " << y << " moves left by one";
    for (int y = 0; y < 100; ++y)
        EXPECT_EQ(Row(y), Shifted(y, 100 + 2 * y, 500 - 2 * y, RippleTable[y])) << "row " << y;
    for (int y = 100; y < kFrameHeight; ++y)
        EXPECT_EQ(Row(y), Shifted(y, 0, 0, 0)) << "row " << y;
}

TEST_F(RippleTest, ShiftsAtTheBordersHoldTheEdgeColumn)
{
    struct Case {
        int d;
        float left, right;  // flat top at row 40, apex 10 rows down
    };
    const Case cases[] = {{3, 580, 599}, {-3, 0, 20}, {2, 200, 260}, {-2, 200, 260}, {-1, 590, 599}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.d);
        SetUp();
        const int entry = EntryOf(c.d, 40);
        ASSERT_GE(entry, 0);
        RipplePhase = entry - 40;
        const TexVertex t = Vertex(c.left, 40), m = Vertex(c.right, 40), b = Vertex((c.left + c.right) / 2, 41);
        RippleTriangle(&t, &m, &b);
        EXPECT_EQ(Row(40), Shifted(40, static_cast<int>(c.left), static_cast<int>(c.right), c.d));
        EXPECT_EQ(Row(41), Shifted(41, 0, 0, 0));
        EXPECT_EQ(Row(39), Shifted(39, 0, 0, 0));
    }
}

TEST_F(RippleTest, DegenerateShapesChangeNothing)
{
    RipplePhase = EntryOf(3);
    const std::vector<std::uint8_t> before = frame_.Pixels();
    // Top and bottom on the same row, however wide.
    TexVertex t = Vertex(10, 50.4f), m = Vertex(300, 50.2f), b = Vertex(590, 49.6f);
    RippleTriangle(&t, &m, &b);
    EXPECT_EQ(frame_.Pixels(), before);
    // Edges that truncate to the same column on every row.
    t = Vertex(200.1f, 60);
    m = Vertex(200.9f, 70);
    b = Vertex(200.5f, 80);
    RippleTriangle(&t, &m, &b);
    EXPECT_EQ(frame_.Pixels(), before);
}

TEST_F(RippleTest, PhaseCountsModulo1024)
{
    // A phase of 1024 + k acts like k, and rows go on past entry 1023.
    const TexVertex t = Vertex(100, 300), m = Vertex(500, 300), b = Vertex(300, 359);
    RipplePhase = 1000 - 300 + 1024;
    RippleTriangle(&t, &m, &b);
    // Column 300 lies inside every row; it moved by the row's entry, which
    // runs from 1000 past 1023.
    for (int y = 300; y < 359; ++y) {
        const int entry = 1000 + (y - 300);
        EXPECT_EQ(Row(y)[300], Pattern(300 + RippleTable[entry], y)) << "row " << y;
    }
    // A phase advanced as far as it goes counts on modulo 1024 as well.
    SetUp();
    RipplePhase = INT32_MAX;  // 1023 modulo 1024
    const TexVertex t2 = Vertex(100, 40), m2 = Vertex(500, 40), b2 = Vertex(300, 100);
    RippleTriangle(&t2, &m2, &b2);
    // Row 40 takes entry (1023 + 40) mod 1024 = 39, each further row the next.
    for (int y = 40; y < 100; ++y)
        EXPECT_EQ(Row(y)[300], Pattern(300 + RippleTable[39 + (y - 40)], y)) << "row " << y;
}

}  // namespace
