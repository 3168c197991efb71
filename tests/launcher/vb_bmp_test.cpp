/*
 * Tests vb::bmp::Decode, which turns the bytes of a BMP file into an Image, or into an empty
 * result with a reason written to the optional string. The Image holds Width, Height and RGBA
 * bytes with the top row first. Well-formed files come from GoodCases in the support header.
 * Malformed files start from the small 8-bit layout Base8: either the layout is changed before
 * Build, or the built bytes are patched. Later tests cover run-length runs cut at the row's end, a
 * file made by the external convert tool, the configurable Limits, every truncation of a file, and
 * random mutation.
 */
#include "vb/bmp.h"

#include "vb_bmp_test_support.h"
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

using namespace bmptest;

// Each pixel is 4 bytes, row after row: on a 4-wide image, pixel (1,1) starts at byte (1 × 4 + 1)
// × 4 = 20.
uint32_t PixelOf(const vb::bmp::Image& image, int x, int y)
{
    const uint8_t* p = &image.Rgba[static_cast<size_t>((y * image.Width + x) * 4)];
    return Rgba(p[0], p[1], p[2], p[3]);
}

TEST(BmpDecode, WellFormedFilesOfEachKind)
{
    for (const GoodCase& c : GoodCases()) {
        std::string why;
        const std::optional<vb::bmp::Image> image = vb::bmp::Decode(c.file, &why);
        ASSERT_TRUE(image.has_value()) << c.name << ": " << why;
        ASSERT_EQ(image->Width, c.width) << c.name;
        ASSERT_EQ(image->Height, c.height) << c.name;
        // The size is checked first, so PixelOf never reads past Rgba.
        ASSERT_EQ(image->Rgba.size(), static_cast<size_t>(c.width * c.height * 4)) << c.name;
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x)
                EXPECT_EQ(PixelOf(*image, x, y), c.expected(x, y)) << c.name << " at " << x << "," << y;
    }
}

BmpLayout Base8()
{
    BmpLayout s;
    s.width = 4;
    s.height = 2;
    s.bitCount = 8;
    s.palette = Palette(4);
    // A 4 × 2 picture with a 4-colour palette; each pixel's index is its x, so both rows read 0,
    // 1, 2, 3.
    s.pixels = PackRows(4, 2, 8, false, [](int x, int) { return static_cast<uint32_t>(x); });
    return s;
}

// Compression 1 is the RLE8 case checked at the file test below. The given stream replaces the
// pixels, and Base8's size and palette are kept.
BmpLayout BaseRle8(Bytes data)
{
    BmpLayout s = Base8();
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
    // with changes the layout before Build, so the other header fields stay consistent with it.
    // patched edits the bytes after Build, for fields that Build would otherwise derive itself.
    auto with = [&](const char* name, const std::function<void(BmpLayout&)>& change) {
        BmpLayout s = Base8();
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
    // The 14-byte file header alone, with no info header after it.
    cases.push_back({"file header only", Bytes(base.begin(), base.begin() + 14)});
    patched("not BM", [](Bytes& f) { f[1] = 'A'; });
    patched("info header cut", [](Bytes& f) { f.resize(30); });
    patched("pixels cut", [](Bytes& f) { f.resize(f.size() - 5); });
    // The file header, the 40-byte info header, and 6 of the palette's 16 bytes.
    patched("palette cut", [](Bytes& f) { f.resize(14 + 40 + 6); });
    with("width 0", [](BmpLayout& s) { s.width = 0; });
    with("negative width", [](BmpLayout& s) { s.width = -4; });
    with("height 0", [](BmpLayout& s) { s.height = 0; });
    with("height INT32_MIN", [](BmpLayout& s) { s.height = INT32_MIN; });
    with("huge width", [](BmpLayout& s) { s.width = 1 << 30; });
    with("huge height", [](BmpLayout& s) { s.height = -(1 << 30); });
    // One pixel wider than the default width limit. The next case stays within the width but
    // exceeds the pixel budget.
    with("wider than 16384", [](BmpLayout& s) { s.width = 16385; });
    with("beyond the pixel budget", [](BmpLayout& s) {
        s.width = 16384;
        s.height = 16384;
    });
    with("planes 0", [](BmpLayout& s) { s.planes = 0; });
    with("planes 2", [](BmpLayout& s) { s.planes = 2; });
    with("2 bits", [](BmpLayout& s) { s.bitCount = 2; });
    with("0 bits", [](BmpLayout& s) { s.bitCount = 0; });
    with("64 bits", [](BmpLayout& s) { s.bitCount = 64; });
    with("JPEG inside", [](BmpLayout& s) { s.compression = 4; });
    with("PNG inside", [](BmpLayout& s) { s.compression = 5; });
    with("unknown compression", [](BmpLayout& s) { s.compression = 99; });
    with("RLE4 with 8 bits", [](BmpLayout& s) { s.compression = 2; });
    with("bit fields with 8 bits", [](BmpLayout& s) { s.compression = 3; });
    with("header size 64", [](BmpLayout& s) { s.headerSize = 64; });
    // Offset 14 holds the info header's size; offset 10, patched below, holds where the pixel data
    // starts.
    patched("header size 0", [](Bytes& f) { Put32(f, 14, 0); });
    patched("header size 0xFFFFFFFF", [](Bytes& f) { Put32(f, 14, 0xFFFFFFFF); });
    with("core header with 32 bits", [](BmpLayout& s) {
        s.headerSize = 12;
        s.bitCount = 32;
    });
    patched("offset past the end", [](Bytes& f) { Put32(f, 10, static_cast<uint32_t>(f.size() + 1)); });
    patched("offset 0xFFFFFFFF", [](Bytes& f) { Put32(f, 10, 0xFFFFFFFF); });
    patched("offset inside the header", [](Bytes& f) { Put32(f, 10, 20); });
    patched("offset 0", [](Bytes& f) { Put32(f, 10, 0); });
    // Four bytes remain, but the 4 × 2 picture at 8 bits needs 8.
    patched("offset leaves too few pixels", [](Bytes& f) { Put32(f, 10, static_cast<uint32_t>(f.size() - 4)); });

    // Builds 1 × 1 bit-field files. A mask that is zero, has gaps, or is wider than the pixel is
    // refused, and 24 bits cannot use bit fields at all.
    auto bitfields = [&](const char* name, std::vector<uint32_t> masks, uint16_t bits) {
        BmpLayout s;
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
        BmpLayout s;
        s.width = 1;
        s.height = 1;
        s.bitCount = 32;
        s.compression = 3;
        // No masks are set, so the file ends where the masks should stand.
        cases.push_back({"bit-field masks cut off", Build(s)});
    }

    auto rle = [&](const char* name, Bytes data, const std::function<void(BmpLayout&)>& change = {}) {
        BmpLayout s = BaseRle8(std::move(data));
        if (change)
            change(s);
        cases.push_back({name, Build(s)});
    };
    // In RLE8, a pair (count, index) is a run; 0 0 ends a line, 0 1 ends the picture, 0 2 dx dy
    // moves, and 0 n starts an absolute run of n indices. Here 4 indices are announced and only 2
    // follow.
    rle("absolute run cut off", {0, 4, 1, 2});
    rle("delta cut off", {0, 2, 1});
    // A move of 5 on a 4-wide row, then a move up 3 lines on a 2-line picture.
    rle("delta past the right edge", {0, 2, 5, 0, 0, 1});
    rle("delta past the top", {0, 2, 0, 3, 0, 1});
    // Two line ends finish both lines, so any run that follows lies outside the picture.
    rle("pixels after the last line", {0, 0, 0, 0, 1, 1, 0, 1});
    rle("line past the picture", {0, 0, 0, 0, 0, 0, 0, 1});
    rle("run past the row's end above the picture", {0, 0, 0, 0, 5, 1, 0, 1});
    rle("absolute run above the picture", {0, 0, 0, 0, 0, 3, 1, 2, 3, 0});
    // A negative height means top-down, and run-length data in that form is refused.
    rle("top-down RLE", {0, 1}, [](BmpLayout& s) { s.height = -2; });

    for (const BadCase& c : cases) {
        std::string why;
        EXPECT_FALSE(vb::bmp::Decode(c.file, &why).has_value()) << c.name;
        // Every refusal must also say why.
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
    // Rows are decoded bottom-up, so the stream fills y = 1 first. In "RLE8 absolute run", the
    // indices 1, 2, 3, 1, 2 and a pad byte go to the bottom row as 1, 2, 3, 1, and the fifth is
    // dropped. 0 0 ends the line, the run 1 × 3 gives the top row 3, 0, 0, 0, and 0 1 ends the
    // picture.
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
        BmpLayout s = Base8();
        s.bitCount = static_cast<uint16_t>(c.bits);
        s.compression = c.bits == 8 ? 1 : 2;
        // Sixteen colours, so every RLE4 index up to 15 exists.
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
    // The test is skipped unless the convert tool is on the PATH.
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
    BmpLayout s;
    s.width = kWidth;
    s.height = kHeight;
    s.bitCount = 8;
    s.palette = colours;
    s.pixels = PackRows(kWidth, kHeight, 8, false, colourAt);

    vbtest::TempDir folder;
    vbtest::WriteFile(folder / "plain.bmp", Build(s));
    // -type Palette with -compress RLE and the BMP3 prefix asks for an 8-bit run-length file,
    // which the next checks confirm.
    const std::string command =
        "convert '" + folder / "plain.bmp" + "' -type Palette -compress RLE 'BMP3:" + folder / "rle.bmp" + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    const std::string text = vbtest::ReadText(folder / "rle.bmp");
    const Bytes file(text.begin(), text.end());
    ASSERT_GE(file.size(), 54u);
    // In the 40-byte header, byte 28 holds the bit count and byte 30 the compression.
    ASSERT_EQ(file[28], 8) << "8 bits per pixel";
    ASSERT_EQ(file[30], 1) << "run-length compressed (RLE8)";

    std::string why;
    const std::optional<vb::bmp::Image> image = vb::bmp::Decode(file, &why);
    ASSERT_TRUE(image.has_value()) << why;
    ASSERT_EQ(image->Width, kWidth);
    ASSERT_EQ(image->Height, kHeight);
    // Counts every wrong pixel but reports only the first five.
    int wrong = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            if (PixelOf(*image, x, y) != Of(colours, colourAt(x, y)) && ++wrong <= 5)
                ADD_FAILURE() << "pixel " << x << "," << y;
    EXPECT_EQ(wrong, 0);
}

TEST(BmpDecode, LimitsAreConfigurable)
{
    BmpLayout s = Base8();
    const Bytes file = Build(s);
    EXPECT_TRUE(vb::bmp::Decode(file).has_value());
    // Limits are a width and a pixel count. Base8 is 4 wide with 8 pixels, so {4, 8} passing shows
    // both limits are inclusive.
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
        // The padded row length minus its data bytes: 24 bits × 3 pixels = 72 bits gives 12 − 9 =
        // 3 bytes.
        const size_t lastRowPadding = (rowBits + 31) / 32 * 4 - (rowBits + 7) / 8;
        // Every length from 0 up to, but not including, the file's size minus that padding must
        // fail.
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
            // Each round overwrites 1 to 4 random bytes and, one round in three, cuts the file to
            // a random length from 0 up to its full size.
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
            // The sizes are multiplied as size_t, so the product cannot overflow int.
            ASSERT_EQ(image->Rgba.size(), static_cast<size_t>(image->Width) * static_cast<size_t>(image->Height) * 4);
        }
    }
    EXPECT_GT(decoded, 0) << "some mutations leave a readable picture";
}

}  // namespace
