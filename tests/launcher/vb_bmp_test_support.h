// Bitmap files made byte by byte, for the bitmap reader's tests and the seed
// corpus of its fuzz target: a writer of every header, depth and compression
// the format has (with room for what it forbids), packed pixel rows, and the
// well-formed files of each kind with the colours each pixel must show.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <tuple>
#include <vector>

namespace bmptest {

using Bytes = std::vector<uint8_t>;
using Rgb = std::array<uint8_t, 3>;

inline void Put16(Bytes& b, size_t at, uint32_t v)
{
    b[at] = static_cast<uint8_t>(v);
    b[at + 1] = static_cast<uint8_t>(v >> 8);
}

inline void Put32(Bytes& b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// The parts of a bitmap file, written as the format lays them out.
struct BmpLayout {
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

inline Bytes Build(const BmpLayout& s)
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
inline Bytes PackRows(int width, int height, int bits, bool topDown, const std::function<uint32_t(int, int)>& value)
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

inline std::vector<Rgb> Palette(size_t n)
{
    std::vector<Rgb> palette(n);
    for (size_t i = 0; i < n; ++i)
        palette[i] = Rgb{static_cast<uint8_t>(i * 37 + 1), static_cast<uint8_t>(255 - i * 11), static_cast<uint8_t>(i * 5)};
    return palette;
}

using Expect = std::function<uint32_t(int x, int y)>;  // 0xRRGGBBAA, y from the top

inline uint32_t Rgba(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255)
{
    return static_cast<uint32_t>(r) << 24 | static_cast<uint32_t>(g) << 16 | static_cast<uint32_t>(b) << 8 | a;
}

inline uint32_t Of(const std::vector<Rgb>& palette, uint32_t index)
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


inline std::vector<GoodCase> GoodCases()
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
        BmpLayout s;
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
        BmpLayout s;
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
        BmpLayout s;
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
        BmpLayout s;
        s.width = 3;
        s.height = topDown ? -4 : 4;
        s.bitCount = 24;
        s.pixels = PackRows(3, 4, 24, topDown, rgb24);
        cases.push_back({topDown ? "24 bits top-down" : "24 bits", Build(s), 3, 4, rgb});
    }
    {
        BmpLayout s;
        s.headerSize = 12;
        s.width = 2;
        s.height = 3;
        s.bitCount = 24;
        s.pixels = PackRows(2, 3, 24, false, rgb24);
        cases.push_back({"24 bits core header", Build(s), 2, 3, rgb});
    }
    {  // The last row without its padding.
        BmpLayout s;
        s.width = 3;
        s.height = 2;
        s.bitCount = 24;
        s.pixels = PackRows(3, 2, 24, false, rgb24);
        s.pixels.resize(s.pixels.size() - 3);
        cases.push_back({"unpadded last row", Build(s), 3, 2, rgb});
    }
    {  // 32 bits without bit fields: the fourth byte is not alpha.
        BmpLayout s;
        s.width = 3;
        s.height = 2;
        s.bitCount = 32;
        s.pixels = PackRows(3, 2, 32, false, [rgb24](int x, int y) { return rgb24(x, y) | (x == 1 ? 0x7Fu << 24 : 0u); });
        cases.push_back({"32 bits", Build(s), 3, 2, rgb});
    }
    {  // 16 bits 5-5-5.
        BmpLayout s;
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
        BmpLayout s;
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
        BmpLayout s;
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
        BmpLayout s;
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
        BmpLayout s;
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

}  // namespace bmptest
