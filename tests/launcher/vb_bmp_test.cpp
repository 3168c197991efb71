#include "vb/bmp.h"

#include "vb_test_support.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;
using Rgb = std::array<uint8_t, 3>;

void Put16(Bytes& b, size_t at, uint32_t v)
{
    b[at] = static_cast<uint8_t>(v);
    b[at + 1] = static_cast<uint8_t>(v >> 8);
}

void Put32(Bytes& b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// The parts of a bitmap file, written as the format lays them out.
struct Spec {
    uint32_t headerSize = 40;
    int32_t width = 0;
    int32_t height = 0;  // negative: rows from the top
    uint16_t bitCount = 24;
    uint32_t compression = 0;
    uint32_t colorsUsed = 0;
    uint16_t planes = 1;
    std::vector<Rgb> palette;
    std::vector<uint32_t> masks;  // R, G, B (and A in a 56+ byte header)
    Bytes pixels;                 // as stored in the file
    std::optional<uint32_t> offset;
};

Bytes Build(const Spec& s)
{
    const bool core = s.headerSize == 12;
    Bytes file(14 + s.headerSize, 0);
    file[0] = 'B';
    file[1] = 'M';
    Put32(file, 14, s.headerSize);
    if (core) {
        Put16(file, 18, static_cast<uint32_t>(s.width));
        Put16(file, 20, static_cast<uint32_t>(s.height));
        Put16(file, 22, s.planes);
        Put16(file, 24, s.bitCount);
    } else {
        Put32(file, 18, static_cast<uint32_t>(s.width));
        Put32(file, 22, static_cast<uint32_t>(s.height));
        Put16(file, 26, s.planes);
        Put16(file, 28, s.bitCount);
        Put32(file, 30, s.compression);
        Put32(file, 46, s.colorsUsed);
        if (s.headerSize > 40)
            for (size_t i = 0; i < s.masks.size() && 40 + 4 * i + 4 <= s.headerSize; ++i)
                Put32(file, 54 + 4 * i, s.masks[i]);
    }
    if (s.headerSize == 40 && s.compression == 3)
        for (uint32_t mask : s.masks) {
            file.resize(file.size() + 4);
            Put32(file, file.size() - 4, mask);
        }
    for (const Rgb& c : s.palette) {
        file.push_back(c[2]);
        file.push_back(c[1]);
        file.push_back(c[0]);
        if (!core)
            file.push_back(0);
    }
    const uint32_t offset = s.offset.value_or(static_cast<uint32_t>(file.size()));
    if (file.size() < offset)
        file.resize(offset, 0);
    Put32(file, 10, offset);
    file.insert(file.end(), s.pixels.begin(), s.pixels.end());
    Put32(file, 2, static_cast<uint32_t>(file.size()));
    return file;
}

// Rows of packed pixel values, padded to 4 bytes, in the file's row order.
Bytes PackRows(int width, int height, int bits, bool topDown, const std::function<uint32_t(int, int)>& value)
{
    const size_t stride = (static_cast<size_t>(width) * bits + 31) / 32 * 4;
    Bytes data(stride * static_cast<size_t>(height), 0);
    for (int row = 0; row < height; ++row) {
        const int y = topDown ? row : height - 1 - row;
        uint8_t* p = &data[static_cast<size_t>(row) * stride];
        for (int x = 0; x < width; ++x) {
            const uint32_t v = value(x, y);
            switch (bits) {
            case 1: p[x / 8] |= static_cast<uint8_t>((v & 1) << (7 - x % 8)); break;
            case 4: p[x / 2] |= static_cast<uint8_t>((v & 15) << (x % 2 == 0 ? 4 : 0)); break;
            case 8: p[x] = static_cast<uint8_t>(v); break;
            case 16: p[2 * x] = static_cast<uint8_t>(v); p[2 * x + 1] = static_cast<uint8_t>(v >> 8); break;
            case 24: p[3 * x] = static_cast<uint8_t>(v); p[3 * x + 1] = static_cast<uint8_t>(v >> 8); p[3 * x + 2] = static_cast<uint8_t>(v >> 16); break;
            case 32: for (int i = 0; i < 4; ++i) p[4 * x + i] = static_cast<uint8_t>(v >> (8 * i)); break;
            }
        }
    }
    return data;
}

std::vector<Rgb> Palette(size_t n)
{
    std::vector<Rgb> palette(n);
    for (size_t i = 0; i < n; ++i)
        palette[i] = Rgb{static_cast<uint8_t>(i * 37 + 1), static_cast<uint8_t>(255 - i * 11), static_cast<uint8_t>(i * 5)};
    return palette;
}

using Expect = std::function<uint32_t(int x, int y)>;  // 0xRRGGBBAA, y from the top

uint32_t Rgba(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255)
{
    return static_cast<uint32_t>(r) << 24 | static_cast<uint32_t>(g) << 16 | static_cast<uint32_t>(b) << 8 | a;
}

uint32_t Of(const std::vector<Rgb>& palette, uint32_t index)
{
    return index < palette.size() ? Rgba(palette[index][0], palette[index][1], palette[index][2]) : Rgba(0, 0, 0);
}

struct GoodCase {
    const char* name;
    Bytes file;
    int width;
    int height;
    Expect expected;
};

uint32_t PixelOf(const vb::bmp::Image& image, int x, int y)
{
    const uint8_t* p = &image.Rgba[static_cast<size_t>((y * image.Width + x) * 4)];
    return Rgba(p[0], p[1], p[2], p[3]);
}

std::vector<GoodCase> GoodCases()
{
    std::vector<GoodCase> cases;
    auto index = [](int mod) { return [mod](int x, int y) { return static_cast<uint32_t>((x * 3 + y * 5) % mod); }; };

    for (const auto& [bits, width, height, topDown, headerSize] :
         std::vector<std::tuple<int, int, int, bool, uint32_t>>{{1, 13, 5, false, 40},
                                                                {4, 7, 3, true, 40},
                                                                {8, 5, 4, false, 40},
                                                                {8, 6, 2, false, 12},
                                                                {1, 9, 2, true, 124},
                                                                {4, 3, 3, false, 108},
                                                                {8, 4, 4, false, 52},
                                                                {8, 4, 4, false, 56}}) {
        const auto palette = Palette(size_t{1} << bits);
        Spec s;
        s.headerSize = headerSize;
        s.width = width;
        s.height = topDown ? -height : height;
        s.bitCount = static_cast<uint16_t>(bits);
        s.palette = palette;
        s.pixels = PackRows(width, height, bits, topDown, index(1 << bits));
        cases.push_back({"palette", Build(s), width, height,
                         [palette, f = index(1 << bits)](int x, int y) { return Of(palette, f(x, y)); }});
    }

    {  // A palette shorter than 2^bits: indices beyond it are black.
        const auto palette = Palette(3);
        Spec s;
        s.width = 6;
        s.height = 2;
        s.bitCount = 8;
        s.colorsUsed = 3;
        s.palette = palette;
        s.pixels = PackRows(6, 2, 8, false, [](int x, int) { return static_cast<uint32_t>(x < 3 ? x : 200 + x); });
        cases.push_back({"short palette", Build(s), 6, 2, [palette](int x, int) { return Of(palette, x < 3 ? x : 999); }});
    }
    {  // No colours used given, and the pixels start where 2 entries end.
        const auto palette = Palette(2);
        Spec s;
        s.width = 4;
        s.height = 1;
        s.bitCount = 8;
        s.palette = palette;
        s.pixels = {0, 1, 2, 1};
        cases.push_back({"palette ends at the pixels", Build(s), 4, 1, [palette](int x, int) {
                             const uint32_t idx[] = {0, 1, 2, 1};
                             return Of(palette, idx[x]);
                         }});
    }

    auto rgb = [](int x, int y) { return Rgba(static_cast<uint8_t>(x * 40), static_cast<uint8_t>(y * 60), static_cast<uint8_t>(x * y + 7)); };
    auto rgb24 = [rgb](int x, int y) {
        const uint32_t c = rgb(x, y);
        return (c >> 24) << 16 | ((c >> 16) & 255) << 8 | ((c >> 8) & 255);  // stored as B, G, R
    };
    for (bool topDown : {false, true}) {
        Spec s;
        s.width = 3;
        s.height = topDown ? -4 : 4;
        s.bitCount = 24;
        s.pixels = PackRows(3, 4, 24, topDown, rgb24);
        cases.push_back({topDown ? "24 bits top-down" : "24 bits", Build(s), 3, 4, rgb});
    }
    {
        Spec s;
        s.headerSize = 12;
        s.width = 2;
        s.height = 3;
        s.bitCount = 24;
        s.pixels = PackRows(2, 3, 24, false, rgb24);
        cases.push_back({"24 bits core header", Build(s), 2, 3, rgb});
    }
    {  // The last row without its padding.
        Spec s;
        s.width = 3;
        s.height = 2;
        s.bitCount = 24;
        s.pixels = PackRows(3, 2, 24, false, rgb24);
        s.pixels.resize(s.pixels.size() - 3);
        cases.push_back({"unpadded last row", Build(s), 3, 2, rgb});
    }
    {  // 32 bits without bit fields: the fourth byte is not alpha.
        Spec s;
        s.width = 3;
        s.height = 2;
        s.bitCount = 32;
        s.pixels = PackRows(3, 2, 32, false, [rgb24](int x, int y) { return rgb24(x, y) | (x == 1 ? 0x7Fu << 24 : 0u); });
        cases.push_back({"32 bits", Build(s), 3, 2, rgb});
    }
    {  // 16 bits 5-5-5.
        Spec s;
        s.width = 3;
        s.height = 2;
        s.bitCount = 16;
        s.pixels = PackRows(3, 2, 16, false, [](int x, int y) { return static_cast<uint32_t>((31 << 10) * (x == 0) | (31 << 5) * (x == 1) | (y * 16)); });
        // Blue 16 of 31 is 131.6 of 255.
        cases.push_back({"16 bits 555", Build(s), 3, 2, [](int x, int y) {
                             return Rgba(x == 0 ? 255 : 0, x == 1 ? 255 : 0, y == 1 ? 132 : 0);
                         }});
    }
    {  // 16 bits 5-6-5 through bit fields after a 40-byte header.
        Spec s;
        s.width = 2;
        s.height = 1;
        s.bitCount = 16;
        s.compression = 3;
        s.masks = {0xF800, 0x07E0, 0x001F};
        s.pixels = {0x00, 0xF8, 0x20, 0x00};  // pure red; green 1 of 63
        // Green 1 of 63 is 4.05 of 255.
        cases.push_back({"16 bits 565", Build(s), 2, 1, [](int x, int) {
                             return x == 0 ? Rgba(255, 0, 0) : Rgba(0, 4, 0);
                         }});
    }
    {  // 32 bits with an alpha mask in a V5 header.
        Spec s;
        s.headerSize = 124;
        s.width = 2;
        s.height = -1;
        s.bitCount = 32;
        s.compression = 3;
        s.masks = {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000};
        s.pixels = {0x30, 0x20, 0x10, 0x80, 0xFF, 0xFF, 0xFF, 0x00};
        cases.push_back({"32 bits with alpha", Build(s), 2, 1,
                         [](int x, int) { return x == 0 ? Rgba(0x10, 0x20, 0x30, 0x80) : Rgba(255, 255, 255, 0); }});
    }

    const auto palette = Palette(16);
    {  // RLE8: a run, an absolute run of odd length with its pad, a delta,
       // the end of a line and the end of the picture. Skipped pixels take
       // palette entry 0.
        Spec s;
        s.width = 6;
        s.height = 3;
        s.bitCount = 8;
        s.compression = 1;
        s.palette = palette;
        s.pixels = {3, 5,               // bottom row: 5 5 5
                    0, 3, 1, 2, 3, 0,   //             1 2 3 (padded)
                    0, 0,               // end of line
                    0, 2, 2, 1,         // delta: two right, one up (to the top row)
                    2, 7,               // top row x 2..3: 7 7
                    0, 1};              // end of bitmap
        cases.push_back({"RLE8", Build(s), 6, 3, [palette](int x, int y) {
                             if (y == 2)
                                 return Of(palette, x < 3 ? 5u : static_cast<uint32_t>(x - 2));
                             if (y == 0 && (x == 2 || x == 3))
                                 return Of(palette, 7);
                             return Of(palette, 0);
                         }});
    }
    {  // RLE4: a run of alternating nibbles, an absolute run of 3 nibbles
       // (2 bytes) padded to a word, then the data ends without the end mark.
        Spec s;
        s.width = 8;
        s.height = 1;
        s.bitCount = 4;
        s.compression = 2;
        s.palette = palette;
        s.pixels = {5, 0x9A, 0, 3, 0x12, 0x30};
        cases.push_back({"RLE4", Build(s), 8, 1, [palette](int x, int) {
                             const uint32_t idx[] = {9, 10, 9, 10, 9, 1, 2, 3};
                             return Of(palette, idx[x]);
                         }});
    }
    return cases;
}

TEST(BmpDecode, WellFormedFilesOfEachKind)
{
    for (const GoodCase& c : GoodCases()) {
        std::string why;
        const std::optional<vb::bmp::Image> image = vb::bmp::Decode(c.file, &why);
        ASSERT_TRUE(image.has_value()) << c.name << ": " << why;
        ASSERT_EQ(image->Width, c.width) << c.name;
        ASSERT_EQ(image->Height, c.height) << c.name;
        ASSERT_EQ(image->Rgba.size(), static_cast<size_t>(c.width * c.height * 4)) << c.name;
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x)
                EXPECT_EQ(PixelOf(*image, x, y), c.expected(x, y)) << c.name << " at " << x << "," << y;
    }
}

Spec Base8()
{
    Spec s;
    s.width = 4;
    s.height = 2;
    s.bitCount = 8;
    s.palette = Palette(4);
    s.pixels = PackRows(4, 2, 8, false, [](int x, int) { return static_cast<uint32_t>(x); });
    return s;
}

Spec BaseRle8(Bytes data)
{
    Spec s = Base8();
    s.compression = 1;
    s.pixels = std::move(data);
    return s;
}

TEST(BmpDecode, MalformedFilesAreRefused)
{
    struct BadCase {
        const char* name;
        Bytes file;
    };
    std::vector<BadCase> cases;
    auto with = [&](const char* name, const std::function<void(Spec&)>& change) {
        Spec s = Base8();
        change(s);
        cases.push_back({name, Build(s)});
    };
    auto patched = [&](const char* name, const std::function<void(Bytes&)>& change) {
        Bytes file = Build(Base8());
        change(file);
        cases.push_back({name, file});
    };

    cases.push_back({"empty", {}});
    const Bytes base = Build(Base8());
    cases.push_back({"file header only", Bytes(base.begin(), base.begin() + 14)});
    patched("not BM", [](Bytes& f) { f[1] = 'A'; });
    patched("info header cut", [](Bytes& f) { f.resize(30); });
    patched("pixels cut", [](Bytes& f) { f.resize(f.size() - 5); });
    patched("palette cut", [](Bytes& f) { f.resize(14 + 40 + 6); });
    with("width 0", [](Spec& s) { s.width = 0; });
    with("negative width", [](Spec& s) { s.width = -4; });
    with("height 0", [](Spec& s) { s.height = 0; });
    with("height INT32_MIN", [](Spec& s) { s.height = INT32_MIN; });
    with("huge width", [](Spec& s) { s.width = 1 << 30; });
    with("huge height", [](Spec& s) { s.height = -(1 << 30); });
    with("wider than 16384", [](Spec& s) { s.width = 16385; });
    with("beyond the pixel budget", [](Spec& s) {
        s.width = 16384;
        s.height = 16384;
    });
    with("planes 0", [](Spec& s) { s.planes = 0; });
    with("planes 2", [](Spec& s) { s.planes = 2; });
    with("2 bits", [](Spec& s) { s.bitCount = 2; });
    with("0 bits", [](Spec& s) { s.bitCount = 0; });
    with("64 bits", [](Spec& s) { s.bitCount = 64; });
    with("JPEG inside", [](Spec& s) { s.compression = 4; });
    with("PNG inside", [](Spec& s) { s.compression = 5; });
    with("unknown compression", [](Spec& s) { s.compression = 99; });
    with("RLE4 with 8 bits", [](Spec& s) { s.compression = 2; });
    with("bit fields with 8 bits", [](Spec& s) { s.compression = 3; });
    with("header size 64", [](Spec& s) { s.headerSize = 64; });
    patched("header size 0", [](Bytes& f) { Put32(f, 14, 0); });
    patched("header size 0xFFFFFFFF", [](Bytes& f) { Put32(f, 14, 0xFFFFFFFF); });
    with("core header with 32 bits", [](Spec& s) {
        s.headerSize = 12;
        s.bitCount = 32;
    });
    patched("offset past the end", [](Bytes& f) { Put32(f, 10, static_cast<uint32_t>(f.size() + 1)); });
    patched("offset 0xFFFFFFFF", [](Bytes& f) { Put32(f, 10, 0xFFFFFFFF); });
    patched("offset inside the header", [](Bytes& f) { Put32(f, 10, 20); });
    patched("offset 0", [](Bytes& f) { Put32(f, 10, 0); });
    patched("offset leaves too few pixels", [](Bytes& f) { Put32(f, 10, static_cast<uint32_t>(f.size() - 4)); });

    auto bitfields = [&](const char* name, std::vector<uint32_t> masks, uint16_t bits) {
        Spec s;
        s.width = 1;
        s.height = 1;
        s.bitCount = bits;
        s.compression = 3;
        s.masks = std::move(masks);
        s.pixels = Bytes(4, 0);
        cases.push_back({name, Build(s)});
    };
    bitfields("zero mask", {0xF800, 0, 0x1F}, 16);
    bitfields("gapped mask", {0xF0F0, 0x0700, 0x000F}, 16);
    bitfields("mask wider than 16 bits", {0x1F0000, 0x07E0, 0x001F}, 16);
    bitfields("24 bits with bit fields", {0xFF0000, 0xFF00, 0xFF}, 24);
    {
        Spec s;
        s.width = 1;
        s.height = 1;
        s.bitCount = 32;
        s.compression = 3;
        cases.push_back({"bit-field masks cut off", Build(s)});
    }

    auto rle = [&](const char* name, Bytes data, const std::function<void(Spec&)>& change = {}) {
        Spec s = BaseRle8(std::move(data));
        if (change)
            change(s);
        cases.push_back({name, Build(s)});
    };
    rle("absolute run cut off", {0, 4, 1, 2});
    rle("delta cut off", {0, 2, 1});
    rle("delta past the right edge", {0, 2, 5, 0, 0, 1});
    rle("delta past the top", {0, 2, 0, 3, 0, 1});
    rle("pixels after the last line", {0, 0, 0, 0, 1, 1, 0, 1});
    rle("line past the picture", {0, 0, 0, 0, 0, 0, 0, 1});
    rle("run past the row's end above the picture", {0, 0, 0, 0, 5, 1, 0, 1});
    rle("absolute run above the picture", {0, 0, 0, 0, 0, 3, 1, 2, 3, 0});
    rle("top-down RLE", {0, 1}, [](Spec& s) { s.height = -2; });

    for (const BadCase& c : cases) {
        std::string why;
        EXPECT_FALSE(vb::bmp::Decode(c.file, &why).has_value()) << c.name;
        EXPECT_FALSE(why.empty()) << c.name;
    }
}

// A 4 x 2 run-length picture: its pixels as palette indices, top row first.
struct ClipCase {
    const char* name;
    int bits;
    Bytes data;
    std::array<uint8_t, 8> indices;
};

TEST(BmpDecode, RunsPastTheRowsEndAreCutThereAndTheStreamGoesOn)
{
    const ClipCase cases[] = {
        {"RLE8 run", 8, {5, 1, 0, 1}, {0, 0, 0, 0, 1, 1, 1, 1}},
        {"RLE8 run after pixels", 8, {3, 1, 2, 2, 0, 0, 2, 3, 0, 1}, {3, 3, 0, 0, 1, 1, 1, 2}},
        // The absolute run's bytes past the end are skipped with its padding,
        // and the next command is read where it stands.
        {"RLE8 absolute run", 8, {0, 5, 1, 2, 3, 1, 2, 0, 0, 0, 1, 3, 0, 1}, {3, 0, 0, 0, 1, 2, 3, 1}},
        {"RLE8 run starting at the row's end", 8, {4, 1, 3, 2, 0, 0, 4, 3, 0, 1}, {3, 3, 3, 3, 1, 1, 1, 1}},
        {"RLE8 runs after the row's end, then one longer than the row", 8, {4, 2, 0, 3, 1, 2, 0, 0, 0, 0, 255, 0, 0, 1},
         {0, 0, 0, 0, 2, 2, 2, 2}},
        {"RLE4 run", 4, {9, 0x12, 0, 1}, {0, 0, 0, 0, 1, 2, 1, 2}},
        {"RLE4 absolute run", 4, {0, 6, 0x12, 0x34, 0x56, 0x00, 0, 0, 2, 0x77, 0, 1}, {7, 7, 0, 0, 1, 2, 3, 4}},
    };
    for (const ClipCase& c : cases) {
        SCOPED_TRACE(c.name);
        Spec s = Base8();
        s.bitCount = static_cast<uint16_t>(c.bits);
        s.compression = c.bits == 8 ? 1 : 2;
        s.palette = Palette(16);
        s.pixels = c.data;
        std::string why;
        const std::optional<vb::bmp::Image> image = vb::bmp::Decode(Build(s), &why);
        ASSERT_TRUE(image.has_value()) << why;
        ASSERT_EQ(image->Width, 4);
        ASSERT_EQ(image->Height, 2);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 4; ++x)
                EXPECT_EQ(PixelOf(*image, x, y), Of(s.palette, c.indices[static_cast<size_t>(y * 4 + x)]))
                    << x << "," << y;
    }
}

// ImageMagick's run-length 8-bit bitmaps of pictures whose width is not a
// multiple of four encode each row's padding too, so their runs end past the
// row: such a file shows the picture it was made from.
TEST(BmpDecode, ARunLengthBitmapWrittenByImageMagickShowsItsPicture)
{
    if (std::system("command -v convert >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "ImageMagick's convert is not installed";
    // 321 x 9 in a few colours: bands, a block, single pixels at the edges.
    constexpr int kWidth = 321;
    constexpr int kHeight = 9;
    const std::vector<Rgb> colours = {{255, 255, 255}, {200, 16, 16}, {16, 16, 200}, {16, 160, 16}, {0, 0, 0}};
    auto colourAt = [](int x, int y) -> uint32_t {
        if (x == 0 || x == kWidth - 1)
            return 4;
        if (y >= 2 && y <= 6 && x >= 200)
            return 2;
        if (x >= 10 && x <= 100)
            return 1;
        return (x / 7 + y) % 5 == 0 ? 3 : 0;
    };
    Spec s;
    s.width = kWidth;
    s.height = kHeight;
    s.bitCount = 8;
    s.palette = colours;
    s.pixels = PackRows(kWidth, kHeight, 8, false, colourAt);

    vbtest::TempDir folder;
    vbtest::WriteFile(folder / "plain.bmp", Build(s));
    const std::string command =
        "convert '" + folder / "plain.bmp" + "' -type Palette -compress RLE 'BMP3:" + folder / "rle.bmp" + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    const std::string text = vbtest::ReadText(folder / "rle.bmp");
    const Bytes file(text.begin(), text.end());
    ASSERT_GE(file.size(), 54u);
    ASSERT_EQ(file[28], 8) << "8 bits per pixel";
    ASSERT_EQ(file[30], 1) << "run-length compressed (RLE8)";

    std::string why;
    const std::optional<vb::bmp::Image> image = vb::bmp::Decode(file, &why);
    ASSERT_TRUE(image.has_value()) << why;
    ASSERT_EQ(image->Width, kWidth);
    ASSERT_EQ(image->Height, kHeight);
    int wrong = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            if (PixelOf(*image, x, y) != Of(colours, colourAt(x, y)) && ++wrong <= 5)
                ADD_FAILURE() << "pixel " << x << "," << y;
    EXPECT_EQ(wrong, 0);
}

TEST(BmpDecode, LimitsAreConfigurable)
{
    Spec s = Base8();
    const Bytes file = Build(s);
    EXPECT_TRUE(vb::bmp::Decode(file).has_value());
    EXPECT_FALSE(vb::bmp::Decode(file, nullptr, vb::bmp::Limits{3, 100}).has_value()) << "wider than 3";
    EXPECT_FALSE(vb::bmp::Decode(file, nullptr, vb::bmp::Limits{16, 7}).has_value()) << "more than 7 pixels";
    EXPECT_TRUE(vb::bmp::Decode(file, nullptr, vb::bmp::Limits{4, 8}).has_value());
}

TEST(BmpDecode, EveryTruncationOfAnUncompressedFileFailsCleanly)
{
    for (const GoodCase& c : GoodCases()) {
        if (std::string(c.name).rfind("RLE", 0) == 0 || std::string(c.name) == "unpadded last row")
            continue;
        // The last row's padding may go; anything shorter than its pixels may not.
        const bool core = c.file[14] == 12;
        const size_t bits = core ? c.file[24] : c.file[28];
        const size_t rowBits = bits * static_cast<size_t>(c.width);
        const size_t lastRowPadding = (rowBits + 31) / 32 * 4 - (rowBits + 7) / 8;
        for (size_t length = 0; length + lastRowPadding < c.file.size(); ++length) {
            const Bytes cut(c.file.begin(), c.file.begin() + static_cast<std::ptrdiff_t>(length));
            EXPECT_FALSE(vb::bmp::Decode(cut).has_value()) << c.name << " cut to " << length;
        }
    }
}

TEST(BmpDecode, MutatedFilesNeverReadOutsideTheirBytes)
{
    // Run under AddressSanitizer this finds any read past the file; here it
    // also checks that whatever decodes has the size it claims.
    std::mt19937 random(20240611);
    int decoded = 0;
    for (const GoodCase& c : GoodCases()) {
        for (int round = 0; round < 400; ++round) {
            Bytes file = c.file;
            const int flips = 1 + static_cast<int>(random() % 4);
            for (int i = 0; i < flips; ++i)
                file[random() % file.size()] = static_cast<uint8_t>(random());
            if (random() % 3 == 0)
                file.resize(random() % (file.size() + 1));
            const std::optional<vb::bmp::Image> image = vb::bmp::Decode(file);
            if (!image)
                continue;
            ++decoded;
            ASSERT_GT(image->Width, 0);
            ASSERT_GT(image->Height, 0);
            ASSERT_EQ(image->Rgba.size(), static_cast<size_t>(image->Width) * static_cast<size_t>(image->Height) * 4);
        }
    }
    EXPECT_GT(decoded, 0) << "some mutations leave a readable picture";
}

}  // namespace
