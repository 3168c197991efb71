/*
 * Checks the 8-bit AVI writer from the outside. EncodeRle8 output is run through StrictRle8, a
 * decoder defined here that accepts only a narrow form of BI_RLE8, and must give back the exact
 * indices. EncodeAvi8 output is checked for its RIFF header and even length, and for the arguments
 * it throws on. Where the ffmpeg command is installed, its decoded rgb24 pixels, palette changes
 * and frame rate are compared with what was written. The ffmpeg tests share the AviWriteFfmpeg
 * fixture, which skips when the command is missing and gives each test a temporary directory.
 */
#include "avi_write.h"

#include "vb_clip_test_support.h"
#include "vb_test_support.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;
using Frames = std::vector<Bytes>;

// A strict BI_RLE8 reader: rows bottom-up, every row ended by an end of line
// (the last by the end of bitmap), no run past the row's end, absolute runs
// of at least three bytes padded to a word, no deltas. nullopt when the data
// breaks any of these. Returns indices top row first.
std::optional<Bytes> StrictRle8(const Bytes& data, int width, int height)
{
    // Widened to size_t before multiplying, so a large width times height is not computed in int.
    Bytes out(static_cast<size_t>(width) * height);
    size_t p = 0;
    // Hands out one byte and advances p. It returns false at the end of the data, so a stream cut
    // short yields nullopt instead of a read past the vector.
    auto next = [&](uint8_t& v) {
        if (p >= data.size())
            return false;
        v = data[p++];
        return true;
    };
    for (int row = 0; row < height; ++row) {
        // Stream row 0 is the bottom picture row. With height 3, stream row 0 fills out row 2 and
        // stream row 2 fills out row 0, which is why the result comes back top row first.
        uint8_t* line = out.data() + static_cast<size_t>(height - 1 - row) * width;
        int x = 0;
        for (;;) {
            // Each step reads a pair: a count and a value, or a zero and an escape code.
            uint8_t a, b;
            if (!next(a) || !next(b))
                return std::nullopt;
            // An encoded run repeats b a times. The width check rejects a run that would spill
            // into the next row: width 5, x 3, a 3 gives 6 > 5.
            if (a > 0) {
                if (x + a > width)
                    return std::nullopt;
                for (int i = 0; i < a; ++i)
                    line[x++] = b;
            } else if (b == 0 || b == 1) {
                // An escape of 0 or 1 ends the row, and it is accepted only once the row is full.
                // The end-of-bitmap code (1) is accepted only on the last row: with height 3, rows
                // 0 and 1 must end in 0,0 and row 2 in 0,1.
                if (x != width || (b == 1) != (row == height - 1))
                    return std::nullopt;
                break;
            } else if (b == 2) {
                // Code 2 is the delta escape, which this reader refuses outright.
                return std::nullopt;
            } else {
                // Codes 3 and up start absolute mode: b literal bytes follow, and they too may not
                // pass the row's end.
                if (x + b > width)
                    return std::nullopt;
                for (int i = 0; i < b; ++i)
                    if (!next(line[x++]))
                        return std::nullopt;
                uint8_t pad = 0;
                // An odd literal count is followed by one zero pad byte, so b = 5 takes 2 + 5 + 1
                // = 8 bytes in all, an even number.
                if (b % 2 && (!next(pad) || pad != 0))
                    return std::nullopt;
            }
        }
    }
    // Bytes left over after the end of the bitmap also count as malformed.
    if (p != data.size())
        return std::nullopt;
    return out;
}

// One row pattern to encode, with a label for the failure trace. The pattern's length must equal
// width, because the test reads c.row[x] for each x below width.
struct RowCase {
    const char* name;
    int width;
    Bytes row;
};

// Cycles the pattern until length bytes exist, cutting the last cycle short. Repeat({1, 1, 2, 2},
// 301) is 75 full cycles and then a single 1.
Bytes Repeat(std::initializer_list<uint8_t> pattern, size_t length)
{
    Bytes out;
    while (out.size() < length)
        for (uint8_t v : pattern)
            if (out.size() < length)
                out.push_back(v);
    return out;
}

TEST(AviWrite, RunLengthFramesDecodeStrictlyToTheIndicesWritten)
{
    // The rows probe the one-byte counts: runs of 255 and 256 and one of 1000 pixels, literal
    // stretches of odd length, and short tails after a literal or a run.
    const std::vector<RowCase> cases = {
        {"one pixel", 1, {7}},
        {"two pixels", 2, {7, 8}},
        {"a run across 1000 pixels", 1000, Repeat({9}, 1000)},
        {"a run of exactly 255", 255, Repeat({9}, 255)},
        {"a run of 256", 256, Repeat({9}, 256)},
        {"600 distinct neighbours", 600, Repeat({1, 2, 3, 4, 5}, 600)},
        {"pairs", 301, Repeat({1, 1, 2, 2}, 301)},
        {"literal then short tail", 5, {1, 2, 3, 4, 4}},
        {"run then two singles", 6, {5, 5, 5, 5, 6, 7}},
        {"odd literal", 7, {1, 2, 3, 4, 5, 6, 7}},
    };
    for (const RowCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Three rows: the row, its mirror, and the row shifted by one, so
        // rows differ and the bottom-up order shows.
        Bytes frame = c.row;
        // The second row is the first reversed.
        frame.insert(frame.end(), c.row.rbegin(), c.row.rend());
        // The third row is each index plus one; the uint8_t cast wraps 255 to 0.
        for (int x = 0; x < c.width; ++x)
            frame.push_back(static_cast<uint8_t>(c.row[x] + 1));
        // A frame is width x 3 with its top row first. It must decode to exactly those bytes,
        // order included.
        const auto decoded = StrictRle8(korrin::EncodeRle8(c.width, 3, frame.data()), c.width, 3);
        ASSERT_TRUE(decoded.has_value());
        EXPECT_EQ(*decoded, frame);
    }
    for (unsigned seed = 1; seed <= 20; ++seed) {
        // Widths spread over 1..400: seed 1 gives 38, and seed 11 gives 1 + 407 % 400 = 8.
        const int width = 1 + static_cast<int>(seed * 37 % 400);
        // Nine rows of index data from the shared clip test helpers, a different pattern for each
        // seed.
        const Bytes frame = cliptest::MixedIndices(width, 9, seed);
        const auto decoded = StrictRle8(korrin::EncodeRle8(width, 9, frame.data()), width, 9);
        ASSERT_TRUE(decoded.has_value()) << "seed " << seed;
        EXPECT_EQ(*decoded, frame) << "seed " << seed;
    }
}

TEST(AviWrite, TheRiffSizeCoversTheWholeFileAndChunksStayEven)
{
    const Bytes palette = cliptest::RampPalette();
    for (bool rle : {false, true}) {
        const Frames frames = {cliptest::MixedIndices(5, 3, 1), cliptest::MixedIndices(5, 3, 2)};
        const Bytes avi = korrin::EncodeAvi8(5, 3, 15, 1, frames, palette.data(), 256, rle);
        ASSERT_GE(avi.size(), 12u);
        EXPECT_EQ(std::string(avi.begin(), avi.begin() + 4), "RIFF");
        EXPECT_EQ(std::string(avi.begin() + 8, avi.begin() + 12), "AVI ");
        // The size field is little-endian at bytes 4 to 7. The top byte is cast before the 24-bit
        // shift so the shift happens in uint32_t, not in the promoted int.
        const uint32_t riff = avi[4] | avi[5] << 8 | avi[6] << 16 | static_cast<uint32_t>(avi[7]) << 24;
        // The RIFF size excludes the 8 bytes of the tag and the size field itself, so it plus 8
        // must equal the file length.
        EXPECT_EQ(riff + 8, avi.size());
        EXPECT_EQ(avi.size() % 2, 0u);
    }
}

TEST(AviWrite, RefusesSizesFramesAndPalettesItCannotWrite)
{
    const Bytes palette = cliptest::RampPalette();
    const Frames two = {Bytes(6), Bytes(6)};
    // Refused: zero width, negative height, and a frame of 5 bytes where 2 x 3 needs 6.
    EXPECT_THROW(korrin::EncodeAvi8(0, 3, 15, 1, {}, palette.data(), 256, false), std::invalid_argument);
    EXPECT_THROW(korrin::EncodeAvi8(2, -1, 15, 1, {}, palette.data(), 256, true), std::invalid_argument);
    EXPECT_THROW(korrin::EncodeAvi8(2, 3, 15, 1, {Bytes(6), Bytes(5)}, palette.data(), 256, false),
                 std::invalid_argument);
    // Also refused: a palette of 257 entries.
    EXPECT_THROW(korrin::EncodeAvi8(2, 3, 15, 1, two, palette.data(), 257, false), std::invalid_argument);
    korrin::Avi8Options late;
    // A change for frame 1 that starts at entry 250 with 7 RGB entries (21 bytes) would end at
    // 257, past a 256-entry palette.
    late.paletteChanges.push_back({1, 250, Bytes(3 * 7)});
    EXPECT_THROW(korrin::EncodeAvi8(2, 3, 15, 1, two, palette.data(), 256, late), std::invalid_argument);
    // The run-length encoder refuses zero width on its own, before it reads the null pixel
    // pointer.
    EXPECT_THROW(korrin::EncodeRle8(0, 1, nullptr), std::invalid_argument);
}

// What the frames look like through their palettes, as ffmpeg writes rgb24.
Bytes ThroughPalette(const Frames& frames, const std::vector<Bytes>& palettes)
{
    // Concatenates each frame's rgb24 pixels through its own palette, so palettes needs at least
    // one entry per frame.
    Bytes out;
    for (size_t f = 0; f < frames.size(); ++f) {
        const Bytes rgb = cliptest::ThroughPalette(frames[f], palettes[f], false);
        out.insert(out.end(), rgb.begin(), rgb.end());
    }
    return out;
}

struct ClipCase {
    const char* name;
    int width;
    int height;
    bool rle;
};

// Skips the whole test in SetUp when ffmpeg is absent, so no test body runs without it.
class AviWriteFfmpeg : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!cliptest::HaveFfmpeg())
            GTEST_SKIP() << "the ffmpeg command is not installed";
    }
    // A temporary directory for the written clips.
    vbtest::TempDir dir_;
};

TEST_F(AviWriteFfmpeg, FfmpegDecodesTheFramesWritten)
{
    // Sizes include 1 x 1, odd widths and heights, and run-length rows of exactly 255 and of 700
    // pixels.
    const std::vector<ClipCase> cases = {
        {"raw 1 x 1", 1, 1, false},       {"run-length 1 x 1", 1, 1, true},
        {"raw 321 x 241", 321, 241, false}, {"run-length 321 x 241", 321, 241, true},
        {"raw 3 x 7", 3, 7, false},       {"run-length 700 x 3", 700, 3, true},
        {"raw 64 x 48", 64, 48, false},   {"run-length 255 x 2", 255, 2, true},
        {"run-length 1 x 9, as long as uncompressed", 1, 9, true},
    };
    const Bytes palette = cliptest::RampPalette();
    for (const ClipCase& c : cases) {
        SCOPED_TRACE(c.name);
        Frames frames;
        for (unsigned f = 0; f < 3; ++f)
            frames.push_back(cliptest::MixedIndices(c.width, c.height, 100 * f + c.width));
        // Every case writes to the same path, replacing the previous clip.
        const std::string path = dir_ / "clip.avi";
        vbtest::WriteFile(path, korrin::EncodeAvi8(c.width, c.height, 15, 1, frames, palette.data(), 256, c.rle));
        EXPECT_EQ(cliptest::FfmpegDecode(path, "rgb24"), ThroughPalette(frames, {palette, palette, palette}));
    }
}

TEST_F(AviWriteFfmpeg, PaletteChangesApplyFromTheirFrameOn)
{
    const Bytes first = cliptest::RampPalette();
    // second is first with entries 8 to 23 replaced by a 16-step grey ramp (0, 16, ..., 240).
    Bytes second = first;
    const Bytes greys = [] {
        Bytes g;
        for (int i = 0; i < 16; ++i)
            g.insert(g.end(), {static_cast<uint8_t>(i * 16), static_cast<uint8_t>(i * 16), static_cast<uint8_t>(i * 16)});
        return g;
    }();
    std::copy(greys.begin(), greys.end(), second.begin() + 3 * 8);
    Bytes third = second;
    // third inverts first, not second, so it differs from second everywhere, the grey entries
    // included.
    for (size_t i = 0; i < third.size(); ++i)
        third[i] = static_cast<uint8_t>(255 - first[i]);

    korrin::Avi8Options options;
    // Frame 1 changes 16 entries from index 8, and frame 2 replaces all 256 entries. Frame 0
    // therefore shows first, frame 1 second, and frame 2 third, each change lasting until the
    // next.
    options.paletteChanges.push_back({1, 8, greys});
    options.paletteChanges.push_back({2, 0, Bytes(third.begin(), third.end())});
    for (bool rle : {false, true}) {
        // The index option is tried on and off with both encodings, and the palette must apply
        // from its frame either way.
        for (bool index : {true, false}) {
            SCOPED_TRACE(std::string(rle ? "run-length" : "raw") + (index ? " with index" : " without index"));
            // The same options object is reused: only rle and index are reassigned, and
            // paletteChanges stays as set above.
            options.rle = rle;
            options.index = index;
            Frames frames;
            for (unsigned f = 0; f < 3; ++f)
                frames.push_back(cliptest::MixedIndices(33, 9, f + 1));
            const std::string path = dir_ / "palette.avi";
            // Frames are 33 x 9 at 10 frames per unit of 1.
            vbtest::WriteFile(path, korrin::EncodeAvi8(33, 9, 10, 1, frames, first.data(), 256, options));
            EXPECT_EQ(cliptest::FfmpegDecode(path, "rgb24"), ThroughPalette(frames, {first, second, third}));
        }
    }
}

TEST_F(AviWriteFfmpeg, TheFrameRateIsRateOverScale)
{
    // The probed r_frame_rate must read rate/scale unreduced, as with 2997/100.
    const struct {
        int rate;
        int scale;
        const char* expected;
    } cases[] = {
        {15, 1, "15/1"},
        {2997, 100, "2997/100"},
        {1000000, 66667, "1000000/66667"},
        {1000000000, 1, "1000000000/1"},  // a byte rate beyond 32 bits
    };
    const Bytes palette = cliptest::RampPalette();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        const std::string path = dir_ / "rate.avi";
        // Two 4 x 4 frames of index 0, run-length encoded.
        vbtest::WriteFile(path, korrin::EncodeAvi8(4, 4, c.rate, c.scale, {Bytes(16), Bytes(16)}, palette.data(), 256, true));
        EXPECT_EQ(cliptest::FfprobeStream(path, "r_frame_rate"), c.expected);
        // Both frames must also be counted by the probe.
        EXPECT_EQ(cliptest::FfprobeStream(path, "nb_read_frames", true), "2");
    }
}

}  // namespace
