// The launcher's built-in pictures (background, icon, hand cursor) and the
// bitmap writer that makes them.
#include "assets/assets.h"
#include "bmp_write.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace {

std::uint32_t U16(const std::uint8_t* b, std::size_t at)
{
    // Little-endian with no bounds check. Parse requires at least 54 bytes before reading any
    // header field.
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

    // Always returns a Bitmap with bytes and size set. ok is true only for a 40-byte info header,
    // one plane, no compression, positive width and height (so bottom-up rows only), 8 or 24 bits,
    // pixels after the palette, and every padded row inside the buffer. On a failed check, fields
    // are left partly filled.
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
        // For 8 bits, a colour count of 0 means 256 entries. For 24 bits the stored count is taken
        // as it is.
        bm.paletteEntries = bm.bits == 8 ? (used ? used : 256) : used;
        // Rounds each row's bits up to a whole 32-bit word: 5 pixels at 24 bits is 120 bits, (120
        // + 31) / 32 = 4 words, so 16 bytes.
        bm.stride = ((static_cast<std::size_t>(bm.width) * static_cast<std::size_t>(bm.bits) + 31) / 32) * 4;
        bm.ok = U16(b, 26) == 1 && U32(b, 30) == 0 && bm.width > 0 && bm.height > 0 &&
                (bm.bits == 8 || bm.bits == 24) && bm.pixelOffset >= 54 + 4 * bm.paletteEntries &&
                bm.pixelOffset + bm.stride * static_cast<std::size_t>(bm.height) <= size;
        return bm;
    }

    // Red, green, blue of pixel (x, y), y counted from the top.
    std::array<int, 3> Rgb(int x, int y) const
    {
        // Rows are stored bottom-up, so the top row, y 0, is the last one stored, at row height -
        // 1.
        const std::uint8_t* row = bytes + pixelOffset + stride * static_cast<std::size_t>(height - 1 - y);
        // An 8-bit pixel looks up the palette right after the 54 header bytes. Palette entries and
        // 24-bit pixels are both blue, green, red, hence the reversed return.
        const std::uint8_t* p = bits == 8 ? bytes + 54 + 4 * static_cast<std::size_t>(row[x]) : row + 3 * static_cast<std::size_t>(x);
        return {p[2], p[1], p[0]};
    }

    // Index only makes sense for 8-bit pictures: it returns the palette index with the same
    // bottom-up row order as Rgb.
    int Index(int x, int y) const { return bytes[pixelOffset + stride * static_cast<std::size_t>(height - 1 - y) + static_cast<std::size_t>(x)]; }
};

// ---- The writer ----------------------------------------------------------------

TEST(BmpWriter, RowsArePaddedToFourBytesAndStoredBottomUp)
{
    struct Case {
        int width, bits;
        std::size_t stride;
    };
    // Each case is width, bits and the expected stride: 3 pixels at 24 bits are 9 bytes padded to
    // 12, and 5 at 8 bits are padded to 8.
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
        // The file must end right after the last padded row, with nothing trailing.
        EXPECT_EQ(file.size(), bm.pixelOffset + c.stride * height);
        EXPECT_EQ(U32(file.data(), 2), file.size()) << "bfSize";
        EXPECT_EQ(U32(file.data(), 34), c.stride * height) << "biSizeImage";
        for (int x = 0; x < c.width; ++x) {
            // Row y 0 was given first and must read back as the top row, which shows that rows are
            // stored bottom-up.
            EXPECT_EQ(bm.Rgb(x, 0), (std::array<int, 3>{40, 50, 60}));
            EXPECT_EQ(bm.Rgb(x, 1), (std::array<int, 3>{70, 80, 90}));
        }
    }
}

// ---- The main window's background -------------------------------------------

// WCAG contrast of black text on a colour: (L + 0.05) / 0.05.
double ContrastWithBlack(const std::array<int, 3>& rgb)
{
    // Relative luminance, linearising each sRGB channel before weighting. Black has luminance 0,
    // so white gives 1.05 / 0.05 = 21, and black gives 1.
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
    // A 14-byte file header, a 40-byte info header and 256 four-byte colours, 1078 bytes in all.
    EXPECT_EQ(bmp.pixelOffset, 14u + 40u + 256u * 4u);
    // 640 one-byte pixels per row is already a multiple of 4, so rows carry no padding.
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
        // Rows from 425 down are left out, as they do not show. The version label, from 408 with
        // height 17, ends exactly there.
        for (int y = l.top; y < std::min(l.top + l.height, 425); ++y) {
            for (int x = l.left; x < l.left + l.width; ++x) {
                const double c = ContrastWithBlack(bmp.Rgb(x, y));
                worst = std::min(worst, c);
                sum += c;
                ++count;
            }
        }
        // 4.5 and 7.0 are the WCAG ratios for normal text at levels AA and AAA. The worst pixel
        // must meet the first and the average the second.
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
    // Each of the four corners must be fully transparent, and the 20 x 20 square from 6 to 25
    // fully opaque.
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

// The icon the install rules put into the hicolor theme, drawn by the build
// at the theme's sizes into KORRIN_THEME_ICON_DIR: <n>x<n>.png.
constexpr int kThemeSizes[] = {16, 32, 48, 64, 128, 256};

std::uint32_t BigEndian32(const std::vector<std::uint8_t>& b, std::size_t at)
{
    // PNG stores its numbers big-endian, unlike the bitmaps above.
    return (static_cast<std::uint32_t>(b[at]) << 24) | (static_cast<std::uint32_t>(b[at + 1]) << 16) |
           (static_cast<std::uint32_t>(b[at + 2]) << 8) | b[at + 3];
}

// An 8-bit RGBA PNG without interlace whose rows are all unfiltered, as the
// build's writer makes them; anything else leaves rgba empty.
struct RgbaPng {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;

    std::uint8_t At(int x, int y, int channel) const
    {
        return rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4 +
                    static_cast<std::size_t>(channel)];
    }

    static RgbaPng Read(const std::string& path)
    {
        RgbaPng png;
        std::ifstream in(path, std::ios::binary);
        const std::vector<std::uint8_t> b{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        static const std::uint8_t kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
        if (b.size() < 8 || !std::equal(std::begin(kSignature), std::end(kSignature), b.begin()))
            return png;
        std::vector<std::uint8_t> packed;
        // Each chunk is a 4-byte length, a 4-byte type, the data and a 4-byte CRC, so there are 12
        // bytes besides the data. The CRC is skipped, not checked.
        for (std::size_t at = 8; at + 12 <= b.size();) {
            const std::size_t length = BigEndian32(b, at);
            // The length is compared against the bytes left rather than added to at, so a huge
            // length cannot wrap around. The loop condition keeps the subtraction from going below
            // zero.
            if (length > b.size() - at - 12)
                return png;
            const std::string type(b.begin() + static_cast<std::ptrdiff_t>(at + 4), b.begin() + static_cast<std::ptrdiff_t>(at + 8));
            const std::size_t data = at + 8;
            if (type == "IHDR") {
                // Only a 13-byte header with bit depth 8, colour type 6 (RGBA) and no interlace is
                // accepted.
                if (length != 13 || b[data + 8] != 8 || b[data + 9] != 6 || b[data + 12] != 0)
                    return png;
                png.width = static_cast<int>(BigEndian32(b, data));
                png.height = static_cast<int>(BigEndian32(b, data + 4));
            } else if (type == "IDAT") {
                packed.insert(packed.end(), b.begin() + static_cast<std::ptrdiff_t>(data),
                              b.begin() + static_cast<std::ptrdiff_t>(data + length));
            }
            at = data + length + 4;
        }
        // A file without a header chunk leaves the width at 0 and is rejected here. The 4096 cap
        // bounds the buffer allocated next.
        if (png.width <= 0 || png.height <= 0 || png.width > 4096 || png.height > 4096)
            return png;
        const std::size_t row = static_cast<std::size_t>(png.width) * 4;
        // Each row starts with one filter byte: a 16-wide row is 1 + 64 = 65 bytes.
        std::vector<std::uint8_t> raw((row + 1) * static_cast<std::size_t>(png.height));
        uLongf rawSize = static_cast<uLongf>(raw.size());
        // The data chunks joined make one zlib stream. It must inflate to exactly the expected
        // size, no less.
        if (uncompress(raw.data(), &rawSize, packed.data(), static_cast<uLong>(packed.size())) != Z_OK || rawSize != raw.size())
            return png;
        for (int y = 0; y < png.height; ++y) {
            const std::uint8_t* line = &raw[static_cast<std::size_t>(y) * (row + 1)];
            // Only filter 0, the raw row, is decoded. Any other filter empties rgba, which the
            // tests treat as unreadable.
            if (line[0] != 0) {
                png.rgba.clear();
                return png;
            }
            png.rgba.insert(png.rgba.end(), line + 1, line + 1 + row);
        }
        return png;
    }
};

std::string ThemeIconPath(int size)
{
    // Size 48 gives the icon folder followed by /48x48.png.
    return std::string(KORRIN_THEME_ICON_DIR) + "/" + std::to_string(size) + "x" + std::to_string(size) + ".png";
}

TEST(ThemeIcons, EverySizeIsAnRgbaPngOfThatSizeWithARoundTransparentOutline)
{
    for (int size : kThemeSizes) {
        SCOPED_TRACE(ThemeIconPath(size));
        const RgbaPng png = RgbaPng::Read(ThemeIconPath(size));
        ASSERT_FALSE(png.rgba.empty());
        ASSERT_EQ(png.width, size);
        ASSERT_EQ(png.height, size);
        const int last = size - 1, middle = size / 2;
        for (const auto& [x, y] : {std::pair{0, 0}, {last, 0}, {0, last}, {last, last}})
            EXPECT_EQ(png.At(x, y, 3), 0) << x << "," << y;
        // The points 3 * size / 16 in from an edge, such as 3 for size 16 and 48 for size 256,
        // must still be opaque along with the centre.
        for (const auto& [x, y] : {std::pair{middle, middle}, {middle, 3 * size / 16}, {3 * size / 16, middle}})
            EXPECT_EQ(png.At(x, y, 3), 255) << x << "," << y;
    }
}

TEST(ThemeIcons, The32PixelOneIsTheWindowsIcon)
{
    const RgbaPng png = RgbaPng::Read(ThemeIconPath(32));
    ASSERT_EQ(png.rgba.size(), 32u * 32u * 4u);
    EXPECT_TRUE(std::equal(png.rgba.begin(), png.rgba.end(), assets::kAppIcon.rgba));
}

// The windows carry the theme's icons themselves, pixel for pixel, at every
// size the theme gets, so that a task bar shows the picture the menu shows.
TEST(ThemeIcons, TheWindowsCarryEveryOneOfThem)
{
    // The windows' sizes must match the theme's in count and in order, because index i is compared
    // with kThemeSizes[i].
    ASSERT_EQ(assets::kAppIconSizeCount, std::size(kThemeSizes));
    for (std::size_t i = 0; i < assets::kAppIconSizeCount; ++i) {
        const assets::RgbaImage& icon = assets::kAppIconSizes[i];
        SCOPED_TRACE(icon.width);
        ASSERT_EQ(icon.width, kThemeSizes[i]);
        ASSERT_EQ(icon.height, kThemeSizes[i]);
        const RgbaPng png = RgbaPng::Read(ThemeIconPath(icon.width));
        ASSERT_EQ(png.rgba.size(), static_cast<std::size_t>(icon.width) * static_cast<std::size_t>(icon.height) * 4);
        EXPECT_TRUE(std::equal(png.rgba.begin(), png.rgba.end(), icon.rgba));
    }
}

// Averaged down to 16 x 16, every size shows the 16 x 16 icon: the same
// drawing, not a part of it or a shifted one.
TEST(ThemeIcons, EverySizeShowsTheSameDrawing)
{
    const RgbaPng small = RgbaPng::Read(ThemeIconPath(16));
    ASSERT_EQ(small.rgba.size(), 16u * 16u * 4u);
    // Premultiplied, so that the colour of a transparent pixel counts for nothing.
    auto premultiplied = [](const RgbaPng& png, int x, int y, int channel) {
        // Multiplies colour by alpha / 255, so a transparent pixel adds 0 whatever colour it
        // stores. Alpha itself is returned as it is.
        return channel == 3 ? png.At(x, y, 3) : png.At(x, y, channel) * png.At(x, y, 3) / 255.0;
    };
    for (int size : kThemeSizes) {
        SCOPED_TRACE(size);
        const RgbaPng png = RgbaPng::Read(ThemeIconPath(size));
        ASSERT_EQ(png.width, size);
        // Each 16 x 16 cell averages an f x f block: at size 256, f is 16, so 256 pixels are
        // averaged. Size 16 has f of 1 and is compared with itself.
        const int f = size / 16;
        double sum = 0, worst = 0;
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 16; ++x) {
                for (int c = 0; c < 4; ++c) {
                    double v = 0;
                    for (int j = 0; j < f; ++j)
                        for (int i = 0; i < f; ++i)
                            v += premultiplied(png, x * f + i, y * f + j, c);
                    // The difference is in colour levels from 0 to 255, summed and tracked at its
                    // worst over every cell and channel.
                    const double d = std::abs(v / (f * f) - premultiplied(small, x, y, c));
                    sum += d;
                    worst = std::max(worst, d);
                }
            }
        }
        // Drawn apart, the sizes differ by less than one level on average
        // and a few levels at worst; a drawing one pixel off differs by
        // a hundred levels along its edges.
        EXPECT_LT(sum / (16 * 16 * 4), 1.0);
        EXPECT_LT(worst, 8.0);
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
    // Treats anything outside the 32 x 32 image as not opaque, so a white pixel on the border
    // fails the enclosure check below.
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
    // Only red is checked, but the loop above allows an opaque pixel to be only black or white, so
    // red 0 means black.
    EXPECT_EQ(px(c.hotX, c.hotY)[0], 0);
    // The white fill is closed in by the outline: no white pixel touches a
    // transparent one or the edge.
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            if (!opaque(x, y) || px(x, y)[0] != 255)
                continue;
            // A white pixel needs all four neighbours opaque. Its transparent surroundings and the
            // image edge both count as not opaque.
            EXPECT_TRUE(opaque(x - 1, y) && opaque(x + 1, y) && opaque(x, y - 1) && opaque(x, y + 1)) << x << "," << y;
        }
    }
    // One piece: every opaque pixel is reached from the hot spot.
    std::vector<bool> seen(32 * 32, false);
    // Depth-first flood fill with a stack over the four neighbours of each opaque pixel. Marking
    // pixels as seen when they are pushed counts each one once.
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
    // reached counts only the opaque pixels linked to the hot spot, which was asserted opaque
    // above. Equality with the total means the hand is in one piece.
    EXPECT_EQ(reached, total);
    EXPECT_GT(total, 150) << "a hand, not a speck";
}

} // namespace
