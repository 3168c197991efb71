#include "raster/affine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "raster/texmap.h"
#include "raster_support.h"

namespace {

using raster_test::TestFrame;
using raster_test::TestTexture;

constexpr std::uint8_t kBackground = 0x99;

TexVertex Vertex(float x, float y, float z = 2.0f)
{
    return TexVertex{0, 0, z, x, y, 0};
}

// Draws through DrawTexTriangle with the affine test made to pass, so the
// triangle takes the trapezoid routines.
class AffineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TexTablesInit();
        TexSelectRoutineSet(1);
        TexAffineOff = 0;
        affineRatioNum = 1.0f;
        affineRatioDen = 1.0f;
        // texel (u, v) = u: a pixel shows the column it was read from.
        for (int v = 0; v < 256; ++v)
            for (int u = 0; u < 256; ++u)
                texture_.At(u, v) = static_cast<std::uint8_t>(u);
    }
    void TearDown() override
    {
        affineRatioNum = 0.0f;
        affineRatioDen = 0.0f;
        TexSelectRoutineSet(0);
    }

    void Draw(std::int32_t flags, const TexVertex& t, const TexVertex& m, const TexVertex& b, TexUV ut, TexUV um,
              TexUV ub)
    {
        TexRecord rec = texture_.Record(flags);
        rec.affineMinDepth = 0.5f;
        DrawTexTriangle(&rec, &t, &m, &b, &ut, &um, &ub);
    }

    // The drawn columns of a row, left to right.
    std::vector<int> Drawn(int y) const
    {
        std::vector<int> cols;
        for (int x = 0; x < kFrameWidth; ++x)
            if (frame_.At(x, y) != kBackground)
                cols.push_back(x);
        return cols;
    }

    std::vector<int> RowPixels(int y, int from, int to) const
    {
        std::vector<int> px;
        for (int x = from; x <= to; ++x)
            px.push_back(frame_.At(x, y));
        return px;
    }

    TestFrame frame_{kBackground};
    TestTexture texture_{8, 256, 256};
};

TEST_F(AffineTest, StepsUseTheEnlargedAreaAndTheLastPixelRepeats)
{
    // Doubled area 100 over 10 rows: the divisor is 120, so the true 12 texels
    // per pixel come out as 10. Row k runs from column 10 to 10 + k.
    Draw(0, Vertex(10, 0), Vertex(20, 10), Vertex(10, 10), {0.25f, 5.5f}, {120.25f, 5.5f}, {0.25f, 5.5f});
    EXPECT_EQ(TexTriangleScalars.area2, 120);
    for (int k = 0; k < 10; ++k) {
        SCOPED_TRACE("row " + std::to_string(k));
        std::vector<int> expected;
        for (int j = 0; j < k; ++j)
            expected.push_back(10 * j);
        expected.push_back(k == 0 ? 0 : 10 * (k - 1));  // repeated
        EXPECT_EQ(RowPixels(k, 10, 10 + k), expected);
        EXPECT_EQ(frame_.At(9, k), kBackground);
        EXPECT_EQ(frame_.At(11 + k, k), kBackground);
    }
    EXPECT_TRUE(Drawn(10).empty()) << "the bottom row is not drawn";
}

TEST_F(AffineTest, RowsAndEndsOfTheWorkedShapes)
{
    struct Case {
        const char* what;
        TexVertex t, m, b;
        int firstRow, lastRow;     // drawn rows
        int checkRow, from, to;    // one row's exact extent
    };
    const Case cases[] = {
        // Flat top: the upper call draws nothing; the first row runs from
        // floor(top.x) to floor(middle.x).
        {"flat top", Vertex(100.5f, 40), Vertex(150.25f, 40), Vertex(120, 60), 40, 59, 40, 100, 150},
        // Flat bottom: the lower call draws nothing.
        {"flat bottom", Vertex(300, 100), Vertex(260, 130), Vertex(340, 130), 100, 129, 100, 300, 300},
        // Apex rows: a single pixel at floor(top.x).
        {"apex", Vertex(200.7f, 150), Vertex(180, 170), Vertex(230, 190), 150, 189, 150, 200, 200},
        // One row only, filled right to left from the long edge.
        {"one row", Vertex(50, 200.2f), Vertex(40, 200.4f), Vertex(60, 201.3f), 200, 200, 200, 40, 50},
        // Edges 10 columns apart: 11 pixels.
        {"ten apart", Vertex(100, 50), Vertex(110, 50), Vertex(105, 60), 50, 59, 50, 100, 110},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::fill(BackBuffer, BackBuffer + kFrameWidth * kFrameHeight, kBackground);
        Draw(0, c.t, c.m, c.b, {3.5f, 1.5f}, {60.5f, 1.5f}, {30.5f, 100.5f});
        for (int y = 0; y < kFrameHeight; ++y) {
            const bool inside = y >= c.firstRow && y <= c.lastRow;
            EXPECT_EQ(!Drawn(y).empty(), inside) << "row " << y;
        }
        const std::vector<int> cols = Drawn(c.checkRow);
        ASSERT_FALSE(cols.empty());
        EXPECT_EQ(cols.front(), c.from);
        EXPECT_EQ(cols.back(), c.to);
        EXPECT_EQ(static_cast<int>(cols.size()), c.to - c.from + 1);
    }
    // The apex pixel shows the top vertex's texel.
    std::fill(BackBuffer, BackBuffer + kFrameWidth * kFrameHeight, kBackground);
    Draw(0, Vertex(200.7f, 150), Vertex(180, 170), Vertex(230, 190), {3.5f, 1.5f}, {60.5f, 1.5f}, {30.5f, 100.5f});
    EXPECT_EQ(frame_.At(200, 150), 3);
    // Eleven pixels: the one at the short edge repeats its neighbour.
    std::fill(BackBuffer, BackBuffer + kFrameWidth * kFrameHeight, kBackground);
    Draw(0, Vertex(100, 50), Vertex(110, 50), Vertex(105, 60), {3.5f, 1.5f}, {60.5f, 1.5f}, {30.5f, 100.5f});
    EXPECT_EQ(frame_.At(110, 50), frame_.At(109, 50));
    EXPECT_NE(frame_.At(109, 50), frame_.At(108, 50));
}

TEST_F(AffineTest, MirrorImageFillsRightToLeftWithTheSameSteps)
{
    // Integer corners and slopes, so that the mirror about x = 250 is exact.
    const TexUV ut{5.5f, 10.5f}, um{180.5f, 60.5f}, ub{40.5f, 200.5f};
    Draw(0, Vertex(200, 100), Vertex(320, 140), Vertex(280, 180), ut, um, ub);
    const std::vector<std::uint8_t> right = frame_.Pixels();
    std::fill(BackBuffer, BackBuffer + kFrameWidth * kFrameHeight, kBackground);
    Draw(0, Vertex(300, 100), Vertex(180, 140), Vertex(220, 180), ut, um, ub);
    int compared = 0;
    for (int y = 0; y < kFrameHeight; ++y) {
        for (int x = 0; x <= 500; ++x) {
            ASSERT_EQ(frame_.At(500 - x, y), right[y * kFrameWidth + x]) << x << ", " << y;
            compared += right[y * kFrameWidth + x] != kBackground;
        }
    }
    EXPECT_GT(compared, 3000);
}

TEST_F(AffineTest, TransparentModesKeepPixelsOfZeroTexels)
{
    // Columns 0-19 hold 0.
    for (int v = 0; v < 256; ++v)
        for (int u = 0; u < 20; ++u)
            texture_.At(u, v) = 0;
    for (std::int32_t flags : {1, 3}) {
        SCOPED_TRACE(flags);
        std::fill(BackBuffer, BackBuffer + kFrameWidth * kFrameHeight, kBackground);
        // u falls by 2 per pixel from 40.5 at the long edge (doubled area 20,
        // enlarged to 22): the row ends on zero texels, and its repeated last
        // pixel is not written either.
        Draw(flags, Vertex(100, 50), Vertex(120, 50), Vertex(110, 51), {40.5f, 3.5f}, {-3.5f, 3.5f}, {40.5f, 3.5f});
        for (int x = 100; x <= 110; ++x)
            EXPECT_EQ(frame_.At(x, 50), 40 - 2 * (x - 100)) << x;
        for (int x = 111; x <= 121; ++x)
            EXPECT_EQ(frame_.At(x, 50), kBackground) << x;
    }
}

TEST_F(AffineTest, TiledModesCarryIntoTheNextRowAndWrapTheOffset)
{
    // texel (u, v) = 1 + v % 200 for u < 255; column 255 holds 250.
    for (int v = 0; v < 256; ++v)
        for (int u = 0; u < 256; ++u)
            texture_.At(u, v) = static_cast<std::uint8_t>(u == 255 ? 250 : 1 + v % 200);
    for (std::int32_t flags : {2, 3}) {
        SCOPED_TRACE(flags);
        std::fill(BackBuffer, BackBuffer + kFrameWidth * kFrameHeight, kBackground);
        // One row of 4 pixels, u one texel per pixel (the doubled area 3 grows
        // to 5, so the middle's u is 5 texels on) on the texture's last row.
        Draw(flags, Vertex(100, 50), Vertex(103, 50), Vertex(101.5f, 51), {254.5f, 255.5f}, {259.5f, 255.5f},
             {254.5f, 255.5f});
        EXPECT_EQ(frame_.At(100, 50), 1 + 255 % 200);
        EXPECT_EQ(frame_.At(101, 50), 250);
        EXPECT_EQ(frame_.At(102, 50), 1) << "column 0 of row 256, which wraps to row 0";
        EXPECT_EQ(frame_.At(103, 50), 1) << "repeated";
        // A start outside the texture is wrapped into it once.
        std::fill(BackBuffer, BackBuffer + kFrameWidth * kFrameHeight, kBackground);
        Draw(flags, Vertex(300, 20), Vertex(290, 30), Vertex(310, 30), {-1.5f, 1030.5f}, {-1.5f, 1030.5f},
             {-1.5f, 1030.5f});
        EXPECT_EQ(frame_.At(300, 20), 1 + 6) << "u -1.5 is column 254, v 1030.5 is row 6";
        // The long edge's position is wrapped at every row end, and handed back
        // as an address inside the texture.
        Draw(flags, Vertex(300, 20), Vertex(290, 30), Vertex(310, 30), {10.5f, 200.5f}, {10.5f, 900.5f},
             {10.5f, 900.5f});
        const std::ptrdiff_t end = TexTrapParams.texelPtr - TexTrapParams.texelBase;
        EXPECT_GE(end, 0);
        EXPECT_LE(end, TexTrapParams.tileMask);
        EXPECT_EQ(end & 0xff, 10);
    }
}

// An edge that ends on column 0 can drift a few 1/65536 below it over many
// rows (its step is rounded to nearest); its rows still start at column 0.
TEST_F(AffineTest, EdgesDriftingPastTheFrameEdgeStayInside)
{
    struct Case {
        float topX, middleX, bottomX;
        int lowest, highest;  // the columns the triangle covers
    };
    const Case cases[] = {
        {0.513883829f, 0.0f, 0.0f, 0, 1},  // the long edge ends on x = 0
        {0.3f, 5.0f, 0.0f, 0, 5},
        {598.486f, 599.0f, 599.0f, 598, 599},
        {598.7f, 594.0f, 599.0f, 594, 599},
    };
    std::fill(texture_.texels.begin(), texture_.texels.end(), std::uint8_t{1});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.topX);
        std::fill(BackBuffer, BackBuffer + kFrameWidth * kFrameHeight, kBackground);
        Draw(2, Vertex(c.topX, 0), Vertex(c.middleX, 0), Vertex(c.bottomX, 360), {-5000, -5000}, {-5000, -5000},
             {-3353, 5000});
        ASSERT_TRUE(frame_.GuardsIntact());
        for (int y = 0; y < kFrameHeight; ++y) {
            const std::vector<int> cols = Drawn(y);
            ASSERT_FALSE(cols.empty()) << "row " << y;
            EXPECT_GE(cols.front(), c.lowest) << "row " << y;
            EXPECT_LE(cols.back(), c.highest) << "row " << y;
        }
    }
}

// A row of 255s in column 10 and 7 elsewhere; u sits just below column 11.
// The Pentium routines gather the texels they read in the u fraction.
TEST_F(AffineTest, TuningsAgreeOnShortRowsAndDifferOnLongOnes)
{
    for (int v = 0; v < 256; ++v)
        for (int u = 0; u < 256; ++u)
            texture_.At(u, v) = static_cast<std::uint8_t>(u == 10 ? 255 : 7);
    const TexUV uv{10.0f + 65535.0f / 65536.0f, 33.5f};
    std::vector<std::uint8_t> frames[2];
    for (int ppro = 0; ppro < 2; ++ppro) {
        TexSelectRoutineSet(ppro);
        std::fill(BackBuffer, BackBuffer + kFrameWidth * kFrameHeight, kBackground);
        // Rows from 591 pixels down to about 60, all filled left to right.
        Draw(0, Vertex(0, 100), Vertex(590, 100), Vertex(295, 110), uv, uv, uv);
        frames[ppro] = frame_.Pixels();
    }
    const auto row = [&frames](int ppro, int y) {
        return std::vector<std::uint8_t>(frames[ppro].begin() + y * kFrameWidth,
                                         frames[ppro].begin() + (y + 1) * kFrameWidth);
    };
    // Row k runs from floor(29.5 k) to floor(590 - 29.5 k), left to right.
    // The Pentium Pro set reads column 10 throughout.
    for (int y = 100; y < 110; ++y) {
        const std::vector<std::uint8_t> r = row(1, y);
        EXPECT_EQ(std::count(r.begin(), r.end(), 7), 0) << y;
    }
    // First row of the call: the first step adds 0, every later one 255, so
    // pixel 259 is the first past the boundary (258 x 255 >= 65536).
    EXPECT_EQ(row(0, 100)[258], 255);
    EXPECT_EQ(row(0, 100)[259], 7);
    // The next row's first step adds the last texel read on the row above (7,
    // column 11 by then), which brings the carry one pixel earlier.
    EXPECT_EQ(row(0, 101)[29 + 257], 255);
    EXPECT_EQ(row(0, 101)[29 + 258], 7);
    // Rows of up to 258 pixels agree; the longer ones here do not.
    for (int y = 100; y < 110; ++y) {
        const std::size_t length = Drawn(y).size();  // the last frame drawn
        if (length <= 258) {
            EXPECT_EQ(row(0, y), row(1, y)) << "row " << y << " of " << length << " pixels";
        } else {
            EXPECT_NE(row(0, y), row(1, y)) << "row " << y << " of " << length << " pixels";
        }
    }
}

TEST_F(AffineTest, TuningsAgreeOnRandomTrianglesOfShortRows)
{
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (auto& t : texture_.texels)
        t = static_cast<std::uint8_t>(rng() % 4 == 0 ? 0 : 1 + rng() % 255);
    for (int i = 0; i < 300; ++i) {
        TexVertex v[3];
        TexUV uv[3];
        const float cx = 130 + 340 * unit(rng), cy = 30 + 300 * unit(rng);
        for (int k = 0; k < 3; ++k) {
            v[k] = Vertex(cx + (unit(rng) - 0.5f) * 250, cy + (unit(rng) - 0.5f) * 60);
            uv[k] = TexUV{-300 + 600 * unit(rng), -300 + 600 * unit(rng)};
        }
        std::sort(v, v + 3, [](const TexVertex& a, const TexVertex& b) { return a.y < b.y; });
        const std::int32_t flags = 2 + static_cast<std::int32_t>(rng() % 2);
        std::vector<std::uint8_t> frames[2];
        for (int ppro = 0; ppro < 2; ++ppro) {
            TexSelectRoutineSet(ppro);
            std::fill(BackBuffer, BackBuffer + kFrameWidth * kFrameHeight, kBackground);
            Draw(flags, v[0], v[1], v[2], uv[0], uv[1], uv[2]);
            frames[ppro] = frame_.Pixels();
        }
        ASSERT_EQ(frames[0], frames[1]) << "triangle " << i;
        ASSERT_TRUE(frame_.GuardsIntact());
    }
}

}  // namespace
