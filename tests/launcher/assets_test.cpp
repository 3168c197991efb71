// The launcher's built-in pictures (background, icon, hand cursor) and the
// bitmap writer that makes them.
#include "assets/assets.h"
#include "bmp_write.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <set>
#include <vector>

namespace {

std::uint32_t U16(const std::uint8_t* b, std::size_t at)
{
    return static_cast<std::uint32_t>(b[at] | (b[at + 1] << 8));
}

std::uint32_t U32(const std::uint8_t* b, std::size_t at)
{
    return U16(b, at) | (U16(b, at + 2) << 16);
}

// A bounds-checked reading of an uncompressed 8- or 24-bit Windows bitmap.
struct Bitmap {
    bool ok = false;
    int width = 0, height = 0, bits = 0;
    std::size_t paletteEntries = 0, pixelOffset = 0, stride = 0;
    const std::uint8_t* bytes = nullptr;
    std::size_t size = 0;

    static Bitmap Parse(const std::uint8_t* b, std::size_t size)
    {
        Bitmap bm;
        bm.bytes = b;
        bm.size = size;
        if (size < 54 || b[0] != 'B' || b[1] != 'M' || U32(b, 14) != 40)
            return bm;
        bm.width = static_cast<std::int32_t>(U32(b, 18));
        bm.height = static_cast<std::int32_t>(U32(b, 22));
        bm.bits = static_cast<int>(U16(b, 28));
        bm.pixelOffset = U32(b, 10);
        const std::uint32_t used = U32(b, 46);
        bm.paletteEntries = bm.bits == 8 ? (used ? used : 256) : used;
        bm.stride = ((static_cast<std::size_t>(bm.width) * static_cast<std::size_t>(bm.bits) + 31) / 32) * 4;
        bm.ok = U16(b, 26) == 1 && U32(b, 30) == 0 && bm.width > 0 && bm.height > 0 &&
                (bm.bits == 8 || bm.bits == 24) && bm.pixelOffset >= 54 + 4 * bm.paletteEntries &&
                bm.pixelOffset + bm.stride * static_cast<std::size_t>(bm.height) <= size;
        return bm;
    }

    // Red, green, blue of pixel (x, y), y counted from the top.
    std::array<int, 3> Rgb(int x, int y) const
    {
        const std::uint8_t* row = bytes + pixelOffset + stride * static_cast<std::size_t>(height - 1 - y);
        const std::uint8_t* p = bits == 8 ? bytes + 54 + 4 * static_cast<std::size_t>(row[x]) : row + 3 * static_cast<std::size_t>(x);
        return {p[2], p[1], p[0]};
    }

    int Index(int x, int y) const { return bytes[pixelOffset + stride * static_cast<std::size_t>(height - 1 - y) + static_cast<std::size_t>(x)]; }
};

// ---- The writer ----------------------------------------------------------------

TEST(BmpWriter, RowsArePaddedToFourBytesAndStoredBottomUp)
{
    struct Case {
        int width, bits;
        std::size_t stride;
    };
    const Case cases[] = {{1, 8, 4}, {4, 8, 4}, {5, 8, 8}, {1, 24, 4}, {3, 24, 12}, {4, 24, 12}, {5, 24, 16}};
    const std::uint8_t palette[3 * 3] = {10, 20, 30, 40, 50, 60, 70, 80, 90};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " wide, " << c.bits << " bits");
        const int height = 2;
        // Top row: colour 1 (or 40,50,60); bottom row: colour 2 (or 70,80,90).
        std::vector<std::uint8_t> pixels;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < c.width; ++x) {
                if (c.bits == 8)
                    pixels.push_back(static_cast<std::uint8_t>(1 + y));
                else
                    pixels.insert(pixels.end(), palette + 3 * (1 + y), palette + 3 * (2 + y));
            }
        const std::vector<std::uint8_t> file = c.bits == 8 ? korrin::EncodeBmp8(c.width, height, c.width, pixels.data(), palette, 3)
                                                           : korrin::EncodeBmp24(c.width, height, pixels.data());
        const Bitmap bm = Bitmap::Parse(file.data(), file.size());
        ASSERT_TRUE(bm.ok);
        EXPECT_EQ(bm.stride, c.stride);
        EXPECT_EQ(file.size(), bm.pixelOffset + c.stride * height);
        EXPECT_EQ(U32(file.data(), 2), file.size()) << "bfSize";
        EXPECT_EQ(U32(file.data(), 34), c.stride * height) << "biSizeImage";
        for (int x = 0; x < c.width; ++x) {
            EXPECT_EQ(bm.Rgb(x, 0), (std::array<int, 3>{40, 50, 60}));
            EXPECT_EQ(bm.Rgb(x, 1), (std::array<int, 3>{70, 80, 90}));
        }
    }
}

// ---- The main window's background -------------------------------------------

// WCAG contrast of black text on a colour: (L + 0.05) / 0.05.
double ContrastWithBlack(const std::array<int, 3>& rgb)
{
    double l = 0;
    const double weight[3] = {0.2126, 0.7152, 0.0722};
    for (int k = 0; k < 3; ++k) {
        const double c = rgb[static_cast<std::size_t>(k)] / 255.0;
        l += weight[k] * (c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4));
    }
    return (l + 0.05) / 0.05;
}

class MainBackground : public ::testing::Test {
protected:
    Bitmap bmp = Bitmap::Parse(assets::kMainBackgroundBmp, assets::kMainBackgroundBmpSize);
};

TEST_F(MainBackground, Is640By480With256ColoursUncompressed)
{
    ASSERT_TRUE(bmp.ok);
    EXPECT_EQ(bmp.width, 640);
    EXPECT_EQ(bmp.height, 480);
    EXPECT_EQ(bmp.bits, 8);
    EXPECT_EQ(bmp.paletteEntries, 256u);
    EXPECT_EQ(bmp.pixelOffset, 14u + 40u + 256u * 4u);
    EXPECT_EQ(assets::kMainBackgroundBmpSize, bmp.pixelOffset + 640u * 480u);
    EXPECT_EQ(U32(assets::kMainBackgroundBmp, 2), assets::kMainBackgroundBmpSize) << "bfSize";
    for (std::size_t i = 0; i < 256; ++i)
        EXPECT_EQ(assets::kMainBackgroundBmp[54 + 4 * i + 3], 0) << "reserved byte of colour " << i;
}

TEST_F(MainBackground, MakesUseOfItsPalette)
{
    ASSERT_TRUE(bmp.ok);
    std::set<int> used;
    for (int y = 0; y < bmp.height; ++y)
        for (int x = 0; x < bmp.width; ++x)
            used.insert(bmp.Index(x, y));
    // A picture with gradients and glows needs most of its 256 colours; a
    // handful would mean the colour reduction went wrong.
    EXPECT_GE(used.size(), 200u);
}

TEST_F(MainBackground, BlackLabelTextReadsOnIt)
{
    ASSERT_TRUE(bmp.ok);
    struct Label {
        const char* what;
        int left, top, width, height;
    };
    // The window's labels draw black text on a transparent background. Only
    // the top 425 rows of the picture show.
    const Label labels[] = {
        {"version", 0, 408, 97, 17},
        {"maker", 207, 376, 153, 17},
        {"Internal Use Only", 207, 392, 153, 17},
    };
    for (const Label& l : labels) {
        SCOPED_TRACE(l.what);
        double worst = 1e9, sum = 0;
        int count = 0;
        for (int y = l.top; y < std::min(l.top + l.height, 425); ++y) {
            for (int x = l.left; x < l.left + l.width; ++x) {
                const double c = ContrastWithBlack(bmp.Rgb(x, y));
                worst = std::min(worst, c);
                sum += c;
                ++count;
            }
        }
        EXPECT_GE(worst, 4.5);
        EXPECT_GE(sum / count, 7.0);
    }
}

// ---- Icon and cursor ----------------------------------------------------------

TEST(AppIcon, Is32By32WithARoundTransparentOutline)
{
    const assets::RgbaImage& icon = assets::kAppIcon;
    ASSERT_EQ(icon.width, 32);
    ASSERT_EQ(icon.height, 32);
    auto alpha = [&](int x, int y) { return icon.rgba[(y * 32 + x) * 4 + 3]; };
    for (const auto& [x, y] : {std::pair{0, 0}, {31, 0}, {0, 31}, {31, 31}})
        EXPECT_EQ(alpha(x, y), 0) << x << "," << y;
    for (int y = 6; y < 26; ++y)
        for (int x = 6; x < 26; ++x)
            EXPECT_EQ(alpha(x, y), 255) << x << "," << y;
}

TEST(AppIcon, BmpIsTheSamePictureOnAWindowFace)
{
    const Bitmap bmp = Bitmap::Parse(assets::kAppIconBmp, assets::kAppIconBmpSize);
    ASSERT_TRUE(bmp.ok);
    ASSERT_EQ(bmp.width, 32);
    ASSERT_EQ(bmp.height, 32);
    ASSERT_EQ(bmp.bits, 24);
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            const std::uint8_t* p = &assets::kAppIcon.rgba[(y * 32 + x) * 4];
            const double a = p[3] / 255.0;
            const std::array<int, 3> got = bmp.Rgb(x, y);
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(got[static_cast<std::size_t>(k)], p[k] * a + 192 * (1 - a), 1.0) << x << "," << y;
        }
    }
}

TEST(HandCursor, IsAMonochromeHandPointingWithItsHotSpot)
{
    const assets::CursorImage& c = assets::kHandCursor;
    ASSERT_EQ(c.width, 32);
    ASSERT_EQ(c.height, 32);
    EXPECT_EQ(c.hotX, 5);
    EXPECT_EQ(c.hotY, 0);
    auto px = [&](int x, int y) { return &c.rgba[(y * 32 + x) * 4]; };
    auto opaque = [&](int x, int y) { return x >= 0 && y >= 0 && x < 32 && y < 32 && px(x, y)[3] == 255; };

    // Black, white or fully transparent, nothing between.
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            const std::uint8_t* p = px(x, y);
            const bool black = p[0] == 0 && p[1] == 0 && p[2] == 0 && p[3] == 255;
            const bool white = p[0] == 255 && p[1] == 255 && p[2] == 255 && p[3] == 255;
            EXPECT_TRUE(black || white || p[3] == 0) << x << "," << y;
        }
    }
    // The hot spot is on the hand, on its black outline.
    ASSERT_TRUE(opaque(c.hotX, c.hotY));
    EXPECT_EQ(px(c.hotX, c.hotY)[0], 0);
    // The white fill is closed in by the outline: no white pixel touches a
    // transparent one or the edge.
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            if (!opaque(x, y) || px(x, y)[0] != 255)
                continue;
            EXPECT_TRUE(opaque(x - 1, y) && opaque(x + 1, y) && opaque(x, y - 1) && opaque(x, y + 1)) << x << "," << y;
        }
    }
    // One piece: every opaque pixel is reached from the hot spot.
    std::vector<bool> seen(32 * 32, false);
    std::vector<std::pair<int, int>> todo = {{c.hotX, c.hotY}};
    seen[static_cast<std::size_t>(c.hotY * 32 + c.hotX)] = true;
    int reached = 0;
    while (!todo.empty()) {
        const auto [x, y] = todo.back();
        todo.pop_back();
        ++reached;
        for (const auto& [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
            if (opaque(x + dx, y + dy) && !seen[static_cast<std::size_t>((y + dy) * 32 + x + dx)]) {
                seen[static_cast<std::size_t>((y + dy) * 32 + x + dx)] = true;
                todo.push_back({x + dx, y + dy});
            }
        }
    }
    int total = 0;
    for (int i = 0; i < 32 * 32; ++i)
        total += c.rgba[static_cast<std::size_t>(i) * 4 + 3] == 255;
    EXPECT_EQ(reached, total);
    EXPECT_GT(total, 150) << "a hand, not a speck";
}

} // namespace
