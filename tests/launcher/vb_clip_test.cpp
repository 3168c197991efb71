// The clip decoder on its own: clips made by Debian's ffmpeg and by our own
// writer, frame for frame against ffmpeg's decoding, palettes, rates, the
// pixel conversion and the copy into the control's area.
#include "vb/clip.h"

#include "avi_edit.h"
#include "avi_write.h"
#include "vb_clip_test_support.h"
#include "vb_test_support.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <tuple>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;
using Frames = std::vector<Bytes>;
using std::chrono::microseconds;

// Every frame of one pass, first to last, as the decoder gives them.
Frames OnePass(vb::ClipDecoder& clip)
{
    Frames frames{clip.Rgba()};
    while (clip.Next() && clip.Repeats() == 0)
        frames.push_back(clip.Rgba());
    return frames;
}

Bytes Joined(const Frames& frames)
{
    Bytes out;
    for (const Bytes& f : frames)
        out.insert(out.end(), f.begin(), f.end());
    return out;
}

Bytes SmallClip(int width, int height, int frames, bool rle, int rate = 15, int scale = 1)
{
    Frames indices;
    for (int f = 0; f < frames; ++f)
        indices.push_back(cliptest::MixedIndices(width, height, 7 + f));
    const Bytes palette = cliptest::RampPalette();
    return korrin::EncodeAvi8(width, height, rate, scale, indices, palette.data(), 256, rle);
}

// ------------------------------------------------------------ clips made by ffmpeg

struct FfmpegCase {
    const char* name;
    const char* arguments;  // ffmpeg's input and encoder
    int width;
    int height;
};

const FfmpegCase kFfmpegCases[] = {
    {"raw 24-bit, odd width", "-f lavfi -i testsrc=size=321x241:rate=10 -c:v rawvideo -pix_fmt bgr24", 321, 241},
    {"raw 24-bit, tiny", "-f lavfi -i testsrc=size=7x3:rate=10 -c:v rawvideo -pix_fmt bgr24", 7, 3},
    {"raw 8-bit, a new palette every frame",
     "-f lavfi -i 'testsrc=size=321x241:rate=10,split[a][b];[a]palettegen=stats_mode=single[p];[b][p]paletteuse=new=1' "
     "-c:v rawvideo -pix_fmt pal8",
     321, 241},
    {"raw 16-bit", "-f lavfi -i testsrc=size=33x17:rate=10 -c:v rawvideo -pix_fmt rgb555le", 33, 17},
    {"Video-1", "-f lavfi -i testsrc=size=320x240:rate=10 -c:v msvideo1", 320, 240},
    {"Cinepak", "-f lavfi -i testsrc=size=320x240:rate=10 -c:v cinepak", 320, 240},
};

class ClipDecoderFfmpeg : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!cliptest::HaveFfmpeg())
            GTEST_SKIP() << "the ffmpeg command is not installed";
    }
    vbtest::TempDir dir_;
};

TEST_F(ClipDecoderFfmpeg, ClipsMadeByFfmpegDecodeAsFfmpegDecodesThem)
{
    for (const FfmpegCase& c : kFfmpegCases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir_ / "clip.avi";
        ASSERT_TRUE(cliptest::FfmpegMake(std::string(c.arguments) + " -frames:v 5", path));
        const Bytes expected = cliptest::FfmpegDecode(path);
        ASSERT_EQ(expected.size(), static_cast<size_t>(c.width) * c.height * 4 * 5);

        auto clip = vb::ClipDecoder::OpenFile(path);
        EXPECT_EQ(clip->Width(), c.width);
        EXPECT_EQ(clip->Height(), c.height);
        EXPECT_EQ(clip->FrameDuration(), microseconds(100'000));
        const Frames pass = OnePass(*clip);
        EXPECT_EQ(pass.size(), 5u);
        EXPECT_EQ(clip->FramesPerPass(), 5);
        EXPECT_TRUE(Joined(pass) == expected) << "the frames differ from ffmpeg's";
    }
}

// Every video encoder ffmpeg offers writes a clip of two frames where it can
// (four at a time; uncompressed frames as BGR, without the experimental
// tags ffmpeg's own reader does not know). A clip whose container names a clip codec may open (many
// encoders' clips are marked as uncompressed frames, and then their bytes are
// read as such, within the header's size); every other codec is refused
// from the clip's headers, before any of its frames is decoded.
TEST_F(ClipDecoderFfmpeg, OnlyTheCodecsOfSuchClipsOpenAndEveryOtherIsRefusedFromItsHeaders)
{
    const std::string folder = dir_ / "clips";
    std::filesystem::create_directory(folder);
    const std::string command =
        "ffmpeg -hide_banner -encoders 2>/dev/null | awk '$1 ~ /^V/ {print $2}' | grep -v '^=' | "
        "xargs -P 4 -I {} sh -c 'set -- -strict experimental; [ {} = rawvideo ] && set -- -pix_fmt bgr24; "
        "timeout 60 ffmpeg -nostdin -hide_banner -loglevel quiet -y -f lavfi -i testsrc=size=64x48:rate=10 "
        "-frames:v 2 -c:v {} $@ " + cliptest::Quote(folder) + "/{}.avi || rm -f " +
        cliptest::Quote(folder) + "/{}.avi'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const std::vector<std::string> clipCodecs = {"rawvideo", "msvideo1", "cinepak", "msrle"};
    auto isClipCodec = [&](const std::string& name) {
        return std::find(clipCodecs.begin(), clipCodecs.end(), name) != clipCodecs.end();
    };
    std::vector<std::string> opened;
    std::vector<std::string> refused;
    std::map<std::string, std::string> why;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string encoder = entry.path().stem().string();
        // The codec the clip's container names, as ffprobe reads it (it
        // names none for a clip it cannot read itself).
        auto declared = [&] { return cliptest::FfprobeStream(entry.path().string(), "codec_name"); };
        try {
            auto clip = vb::ClipDecoder::OpenFile(entry.path().string());
            EXPECT_TRUE(isClipCodec(declared())) << encoder << " opened as " << declared();
            EXPECT_EQ(clip->Width(), 64) << encoder;
            opened.push_back(encoder);
        } catch (const vb::ClipError& e) {
            why[encoder] = e.what();
            const bool byCodec = std::string(e.what()).find("not a codec of such clips") != std::string::npos;
            if (!byCodec) {
                const std::string named = declared();
                EXPECT_TRUE(named.empty() || isClipCodec(named)) << encoder << " (" << named << "): " << e.what();
            }
            if (byCodec)
                refused.push_back(encoder);
        }
    }
    std::sort(opened.begin(), opened.end());
    for (const char* needed : {"cinepak", "msvideo1", "rawvideo"})
        EXPECT_TRUE(std::binary_search(opened.begin(), opened.end(), std::string(needed))) << needed << ": " << why[needed];
    for (const char* modern : {"libx264", "libvpx-vp9", "jpeg2000", "ffv1", "mjpeg", "prores", "huffyuv", "snow"})
        EXPECT_TRUE(std::find(refused.begin(), refused.end(), modern) != refused.end()) << modern << ": " << why[modern];
}

// A clip whose first video stream is in another codec and whose second is a
// clip codec plays the second; streams it does not show are never decoded.
TEST_F(ClipDecoderFfmpeg, TheFirstStreamInAClipCodecPlaysAndTheOthersAreNotRead)
{
    const std::string path = dir_ / "clip.avi";
    ASSERT_TRUE(cliptest::FfmpegMake("-f lavfi -i testsrc=size=64x64:rate=10:duration=0.3 "
                                     "-f lavfi -i testsrc2=size=96x80:rate=10:duration=0.3 -f lavfi -i sine=duration=0.3 "
                                     "-map 0 -map 1 -map 2 -c:v:0 libx264 -c:v:1 msvideo1 -c:a pcm_s16le",
                                     path));
    auto clip = vb::ClipDecoder::OpenFile(path);
    EXPECT_EQ(clip->Width(), 96);
    EXPECT_EQ(clip->Height(), 80);
    const Frames pass = OnePass(*clip);
    EXPECT_EQ(pass.size(), 3u);
}

TEST_F(ClipDecoderFfmpeg, OurRunLengthAndRawClipsDecodeAsFfmpegDecodesThem)
{
    for (bool rle : {false, true}) {
        for (int width : {1, 2, 321}) {
            SCOPED_TRACE(std::string(rle ? "run-length" : "raw") + " width " + std::to_string(width));
            const std::string path = dir_ / "ours.avi";
            vbtest::WriteFile(path, SmallClip(width, 241, 3, rle));
            auto clip = vb::ClipDecoder::OpenFile(path);
            EXPECT_TRUE(Joined(OnePass(*clip)) == cliptest::FfmpegDecode(path));
        }
    }
}

// ------------------------------------------------------------ our own clips

TEST(ClipDecoder, FramesComeOutAsTheirIndicesThroughThePalette)
{
    const Bytes palette = cliptest::RampPalette();
    for (bool rle : {false, true}) {
        SCOPED_TRACE(rle ? "run-length" : "raw");
        Frames indices;
        for (int f = 0; f < 3; ++f)
            indices.push_back(cliptest::MixedIndices(321, 241, 40 + f));
        auto clip = vb::ClipDecoder::OpenMemory(korrin::EncodeAvi8(321, 241, 15, 1, indices, palette.data(), 256, rle));
        const Frames pass = OnePass(*clip);
        ASSERT_EQ(pass.size(), 3u);
        for (size_t f = 0; f < pass.size(); ++f)
            EXPECT_TRUE(pass[f] == cliptest::ThroughPalette(indices[f], palette)) << "frame " << f;
    }
}

TEST(ClipDecoder, PaletteChangesShowFromTheirFrameOnAndTheRepeatStartsWithTheFirstPalette)
{
    const Bytes first = cliptest::RampPalette();
    Bytes second(3 * 256);
    for (size_t i = 0; i < second.size(); ++i)
        second[i] = static_cast<uint8_t>(255 - first[i]);
    const Bytes indices = cliptest::MixedIndices(17, 5, 3);
    korrin::Avi8Options options;
    options.paletteChanges.push_back({1, 0, second});
    for (bool rle : {false, true}) {
        for (bool index : {true, false}) {
            SCOPED_TRACE(std::string(rle ? "run-length" : "raw") + (index ? "" : ", no index"));
            options.rle = rle;
            options.index = index;
            auto clip = vb::ClipDecoder::OpenMemory(
                korrin::EncodeAvi8(17, 5, 15, 1, {indices, indices, indices}, first.data(), 256, options));
            EXPECT_TRUE(clip->Rgba() == cliptest::ThroughPalette(indices, first));
            ASSERT_TRUE(clip->Next());
            EXPECT_TRUE(clip->Rgba() == cliptest::ThroughPalette(indices, second));
            ASSERT_TRUE(clip->Next());
            EXPECT_TRUE(clip->Rgba() == cliptest::ThroughPalette(indices, second));
            ASSERT_TRUE(clip->Next());
            EXPECT_EQ(clip->Repeats(), 1);
            EXPECT_EQ(clip->FrameIndex(), 0);
            EXPECT_TRUE(clip->Rgba() == cliptest::ThroughPalette(indices, first)) << "the repeat kept the changed palette";
        }
    }
}

TEST(ClipDecoder, TheClipRepeatsForeverFromItsFirstFrame)
{
    auto clip = vb::ClipDecoder::OpenMemory(SmallClip(9, 4, 4, true));
    const Frames pass = OnePass(*clip);
    ASSERT_EQ(pass.size(), 4u);
    for (int repeat = 1; repeat <= 3; ++repeat) {
        EXPECT_EQ(clip->Repeats(), repeat);
        for (size_t f = 0; f < pass.size(); ++f) {
            EXPECT_EQ(clip->FrameIndex(), static_cast<int64_t>(f));
            EXPECT_TRUE(clip->Rgba() == pass[f]) << "repeat " << repeat << " frame " << f;
            ASSERT_TRUE(clip->Next());
        }
    }
}

TEST(ClipDecoder, AStillPictureRepeatsWithoutChanging)
{
    auto clip = vb::ClipDecoder::OpenMemory(SmallClip(5, 5, 1, false));
    const Bytes still = clip->Rgba();
    for (int i = 1; i <= 5; ++i) {
        ASSERT_TRUE(clip->Next());
        EXPECT_EQ(clip->Repeats(), i);
        EXPECT_EQ(clip->FrameIndex(), 0);
        EXPECT_TRUE(clip->Rgba() == still);
    }
}

TEST(ClipDecoder, RewindGoesBackToTheFirstFrame)
{
    auto clip = vb::ClipDecoder::OpenMemory(SmallClip(6, 6, 3, true));
    const Bytes first = clip->Rgba();
    ASSERT_TRUE(clip->Next());
    ASSERT_TRUE(clip->Next());
    EXPECT_FALSE(clip->Rgba() == first);
    ASSERT_TRUE(clip->Rewind());
    EXPECT_EQ(clip->FrameIndex(), 0);
    EXPECT_TRUE(clip->Rgba() == first);
}

TEST(ClipDecoder, TheFrameDurationIsOnePeriodOfTheHeadersRateWithinLimits)
{
    const struct {
        int rate;
        int scale;
        microseconds expected;
    } cases[] = {
        {15, 1, microseconds(66'667)},
        {2997, 100, microseconds(33'367)},
        {1000000, 66667, microseconds(66'667)},
        {100, 1, microseconds(10'000)},
        {1000000, 1, vb::kMinFrameDuration},       // a million frames a second
        {1, 100, vb::kMaxFrameDuration},           // one frame every 100 s
        {0, 1, microseconds(40'000)},              // no rate: FFmpeg takes 25 a second
        {15, 0, microseconds(40'000)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.rate) + "/" + std::to_string(c.scale));
        auto clip = vb::ClipDecoder::OpenMemory(SmallClip(4, 4, 2, true, c.rate, c.scale));
        EXPECT_EQ(clip->FrameDuration(), c.expected);
    }
}

TEST(ClipDecoder, FrameDurationForRateClampsAndFallsBack)
{
    const struct {
        int64_t num;
        int64_t den;
        microseconds expected;
    } cases[] = {
        {15, 1, microseconds(66'667)},
        {30000, 1001, microseconds(33'367)},
        {0, 1, vb::kDefaultFrameDuration},
        {-15, 1, vb::kDefaultFrameDuration},
        {15, 0, vb::kDefaultFrameDuration},
        {INT64_MAX, 1, vb::kMinFrameDuration},
        {1, INT64_MAX, vb::kMaxFrameDuration},
        {1, 10, microseconds(10'000'000)},
        {101, 1, vb::kMinFrameDuration},
    };
    for (const auto& c : cases)
        EXPECT_EQ(vb::FrameDurationForRate(c.num, c.den), c.expected) << c.num << "/" << c.den;
}

// ------------------------------------------------------------ what fails

TEST(ClipDecoder, WhatIsNotAPlayableClipFailsToOpen)
{
    const Bytes good = SmallClip(8, 8, 3, false);
    const size_t firstFrame = [&] {
        const char tag[] = "00dc";
        return static_cast<size_t>(std::search(good.begin(), good.end(), tag, tag + 4) - good.begin());
    }();
    const Bytes bitmap = [] {
        Bytes b(58, 0);
        b[0] = 'B';
        b[1] = 'M';
        return b;
    }();
    const struct {
        const char* name;
        Bytes bytes;
    } cases[] = {
        {"empty", {}},
        {"text", Bytes{'h', 'e', 'l', 'l', 'o'}},
        {"a bitmap's start", bitmap},
        {"a wave file's header", Bytes{'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W', 'A', 'V', 'E'}},
        {"the headers alone", Bytes(good.begin(), good.begin() + 200)},
        {"cut before the first frame's pixels", Bytes(good.begin(), good.begin() + static_cast<ptrdiff_t>(firstFrame) + 6)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_THROW(vb::ClipDecoder::OpenMemory(c.bytes), vb::ClipError);
    }
    EXPECT_THROW(vb::ClipDecoder::OpenFile("/nonexistent/clip.avi"), vb::ClipError);
    vbtest::TempDir dir;
    EXPECT_THROW(vb::ClipDecoder::OpenFile(dir.path()), vb::ClipError);
}

TEST(ClipDecoder, AClipCutAfterItsFirstFramesPlaysTheFramesItHas)
{
    const Bytes good = SmallClip(8, 8, 6, false);
    // Two whole frames and the start of the third's chunk header. (A frame
    // cut inside its pixels is FFmpeg's to show as it can.)
    const char tag[] = "00dc";
    auto at = good.begin();
    for (int i = 0; i < 3; ++i)
        at = std::search(at + 1, good.end(), tag, tag + 4);
    auto clip = vb::ClipDecoder::OpenMemory(Bytes(good.begin(), at + 6));
    const Frames pass = OnePass(*clip);
    EXPECT_EQ(pass.size(), 2u);
    EXPECT_EQ(clip->Repeats(), 1);
}

TEST(ClipDecoder, AFrameSizeBeyondTheLimitsIsRefused)
{
    // The header claims a huge picture; the frames are a few bytes of
    // run-length data that would fill it.
    const Bytes small = SmallClip(3, 3, 1, true);
    for (const auto& [width, height] : {std::pair{vb::kMaxClipSide + 1, 2}, std::pair{2, vb::kMaxClipSide + 1},
                                        std::pair{vb::kMaxClipSide, vb::kMaxClipSide}}) {
        SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
        Bytes big = small;
        // avih's width and height, strh's frame and strf's size all say so.
        auto put32 = [&](size_t at, uint32_t v) {
            for (int i = 0; i < 4; ++i)
                big[at + i] = static_cast<uint8_t>(v >> (8 * i));
        };
        const char strf[] = "strf";
        const size_t f = static_cast<size_t>(std::search(big.begin(), big.end(), strf, strf + 4) - big.begin());
        put32(f + 12, static_cast<uint32_t>(width));
        put32(f + 16, static_cast<uint32_t>(height));
        EXPECT_THROW(vb::ClipDecoder::OpenMemory(big), vb::ClipError);
    }
}

// Collects what is written to the process's standard error meanwhile.
class StderrCapture {
public:
    StderrCapture() : file_(std::tmpfile()), saved_(dup(2))
    {
        std::fflush(stderr);
        dup2(fileno(file_), 2);
    }
    ~StderrCapture()
    {
        Restore();
        std::fclose(file_);
    }
    std::string Text()
    {
        Restore();
        std::string text;
        std::rewind(file_);
        for (int c; (c = std::fgetc(file_)) != EOF;)
            text += static_cast<char>(c);
        return text;
    }

private:
    void Restore()
    {
        if (saved_ < 0)
            return;
        std::fflush(stderr);
        dup2(saved_, 2);
        close(saved_);
        saved_ = -1;
    }
    std::FILE* file_;
    int saved_;
};

TEST(ClipDecoder, ABrokenClipPrintsNothing)
{
    const Bytes good = SmallClip(8, 8, 3, false);
    StderrCapture capture;
    // FFmpeg warns of a zero rate and of a file cut short, unless silenced.
    auto zeroRate = vb::ClipDecoder::OpenMemory(SmallClip(4, 4, 2, true, 0, 1));
    while (zeroRate->Repeats() == 0 && zeroRate->Next()) {
    }
    try {
        vb::ClipDecoder::OpenMemory(Bytes(good.begin(), good.begin() + 1300));  // cut inside its first frame
    } catch (const vb::ClipError&) {
    }
    EXPECT_THROW(vb::ClipDecoder::OpenMemory(Bytes{'R', 'I', 'F', 'F', 0, 0, 0, 0, 'A', 'V', 'I', ' '}), vb::ClipError);
    EXPECT_EQ(capture.Text(), "");
}

// ------------------------------------------------------------ bytes after the clip

// Zeros after the clip's end, as `truncate -s` leaves them (sparse: they cost
// no disk). FFmpeg's reader, asked for a chunk after the last one, searches
// such bytes one by one.
constexpr uintmax_t kPaddedSize = 64u << 20;
constexpr int kPasses = 3;
// What FFmpeg reads beyond a clip's own bytes in a pass: its 32 KiB buffer
// filled past the end, and the header read again at each repeat.
constexpr int64_t kReadSlack = 128 * 1024;

struct Played {
    Frames frames;          // every frame shown, the repeats' too
    int64_t mostBytes = 0;  // the most any pass read, its opening included
    int64_t framesPerPass = 0;
};

Played PlayPasses(const std::string& path)
{
    auto clip = vb::ClipDecoder::OpenFile(path);
    Played out;
    out.frames.push_back(clip->Rgba());
    int64_t passStart = 0;
    while (clip->Repeats() < kPasses) {
        const int64_t repeats = clip->Repeats();
        if (!clip->Next()) {
            ADD_FAILURE() << "the clip stopped after " << out.frames.size() << " frames";
            break;
        }
        if (clip->Repeats() != repeats) {
            out.mostBytes = std::max(out.mostBytes, clip->BytesRead() - passStart);
            passStart = clip->BytesRead();
        }
        out.frames.push_back(clip->Rgba());
    }
    out.framesPerPass = clip->FramesPerPass();
    return out;
}

// The clip at `path` padded with zeros to kPaddedSize plays exactly as the
// clip alone, and no pass reads the padding.
void ExpectPaddingIsNotRead(const std::string& path)
{
    const std::string padded = path + ".padded.avi";
    std::filesystem::copy_file(path, padded, std::filesystem::copy_options::overwrite_existing);
    std::filesystem::resize_file(padded, kPaddedSize);
    const auto clipBytes = static_cast<int64_t>(std::filesystem::file_size(path));

    const Played plain = PlayPasses(path);
    const Played long_ = PlayPasses(padded);
    EXPECT_EQ(long_.framesPerPass, plain.framesPerPass);
    ASSERT_EQ(long_.frames.size(), plain.frames.size());
    for (size_t f = 0; f < plain.frames.size(); ++f)
        EXPECT_TRUE(long_.frames[f] == plain.frames[f]) << "frame " << f << " of " << kPasses << " passes";
    EXPECT_LE(long_.mostBytes, 2 * clipBytes + kReadSlack)
        << "a pass of a " << clipBytes << "-byte clip read " << long_.mostBytes << " bytes";
}

Bytes WithCount(Bytes avi, uint32_t frames)
{
    // avih's total frames and strh's length: every count the header gives.
    const auto put32 = [&](const char* tag, size_t offset) {
        const auto at = static_cast<size_t>(std::search(avi.begin(), avi.end(), tag, tag + 4) - avi.begin());
        for (int i = 0; i < 4; ++i)
            avi.at(at + 8 + offset + i) = static_cast<uint8_t>(frames >> (8 * i));
    };
    put32("avih", 16);
    put32("strh", 32);
    return avi;
}

TEST(ClipDecoderPadded, BytesAfterTheClipAreNeitherReadNorShown)
{
    const Bytes palette = cliptest::RampPalette();
    Bytes changed(3 * 256);
    for (size_t i = 0; i < changed.size(); ++i)
        changed[i] = static_cast<uint8_t>(i * 5);
    Frames indices;
    for (int f = 0; f < 6; ++f)
        indices.push_back(cliptest::MixedIndices(321, 241, 60 + f));
    const auto make = [&](int frames, int rate, bool rle, bool index, bool paletteChange) {
        korrin::Avi8Options options;
        options.rle = rle;
        options.index = index;
        if (paletteChange)
            options.paletteChanges.push_back({2, 0, changed});
        return korrin::EncodeAvi8(321, 241, rate, 1, Frames(indices.begin(), indices.begin() + frames), palette.data(),
                                  256, options);
    };
    const struct {
        const char* name;
        Bytes clip;
    } cases[] = {
        {"run-length with an index, as the package's", make(6, 12, true, true, false)},
        {"raw without an index", make(6, 15, false, false, false)},
        {"run-length without an index, no rate", make(4, 0, true, false, false)},
        {"a palette change", make(5, 15, true, true, true)},
        {"a still picture", make(1, 15, true, true, false)},
        {"a still picture without an index", make(1, 15, false, false, false)},
        {"without an index, the header claiming fewer frames", WithCount(make(5, 15, true, false, false), 3)},
    };
    vbtest::TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir / "clip.avi";
        vbtest::WriteFile(path, c.clip);
        ExpectPaddingIsNotRead(path);
    }
}

TEST_F(ClipDecoderFfmpeg, BytesAfterClipsMadeByFfmpegAreNeitherReadNorShown)
{
    const struct {
        const char* name;
        const char* arguments;
    } cases[] = {
        {"Cinepak", "-f lavfi -i testsrc=size=64x48:rate=10 -frames:v 4 -c:v cinepak"},
        {"Video-1", "-f lavfi -i testsrc=size=64x48:rate=10 -frames:v 4 -c:v msvideo1"},
        // Two frames of every three left out: the index holds the frames,
        // the header counts the frames' times (the source's 10 a second:
        // ffmpeg 7 refuses -r beside a frame rate that is not constant).
        {"frames left out", "-f lavfi -i testsrc=size=32x24:rate=10 -vf select='not(mod(n\\,3))' -fps_mode passthrough "
                            "-frames:v 5 -c:v rawvideo -pix_fmt bgr24"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir_ / "clip.avi";
        ASSERT_TRUE(cliptest::FfmpegMake(c.arguments, path));
        ExpectPaddingIsNotRead(path);
    }
}

Bytes WithRiffSize(Bytes avi, uint32_t size)
{
    for (int i = 0; i < 4; ++i)
        avi.at(4 + i) = static_cast<uint8_t>(size >> (8 * i));
    return avi;
}

TEST(ClipDecoder, HeaderCountsAndSizesThatLieNeitherLoseNorInventFrames)
{
    // Without an index the header's count ends a pass: fewer frames than
    // the file holds shorten it; more, or none, leave it to the file's end.
    // A RIFF size short of the frames, or of the header, loses nothing.
    const Bytes clip = SmallClip(8, 6, 5, true);
    Bytes noIndex;
    {
        Frames indices;
        for (int f = 0; f < 5; ++f)
            indices.push_back(cliptest::MixedIndices(8, 6, 7 + f));
        korrin::Avi8Options options;
        options.rle = true;
        options.index = false;
        const Bytes palette = cliptest::RampPalette();
        noIndex = korrin::EncodeAvi8(8, 6, 15, 1, indices, palette.data(), 256, options);
    }
    auto reference = vb::ClipDecoder::OpenMemory(clip);
    const Frames all = OnePass(*reference);
    ASSERT_EQ(all.size(), 5u);
    const struct {
        const char* name;
        Bytes bytes;
        size_t frames;
    } cases[] = {
        {"claims 3 of 5", WithCount(noIndex, 3), 3},
        {"claims 9 of 5", WithCount(noIndex, 9), 5},
        {"claims none", WithCount(noIndex, 0), 5},
        {"claims 1 of 5", WithCount(noIndex, 1), 1},
        {"the index's 5 against a header's 2", WithCount(clip, 2), 5},
        {"the index's 5 against a header's 99", WithCount(clip, 99), 5},
        {"a RIFF size that ends in the header", WithRiffSize(clip, 100), 5},
        {"a RIFF size that ends in the frames", WithRiffSize(clip, static_cast<uint32_t>(clip.size() / 2)), 5},
        {"a RIFF size that ends in the frames, no index",
         WithRiffSize(noIndex, static_cast<uint32_t>(noIndex.size() / 2)), 5},
        {"a RIFF size past the file's end", WithRiffSize(clip, 0xFFFFFFF0u), 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto decoder = vb::ClipDecoder::OpenMemory(c.bytes);
        for (int pass = 0; pass < 2; ++pass) {
            Frames frames{decoder->Rgba()};
            while (decoder->Next() && decoder->Repeats() == pass)
                frames.push_back(decoder->Rgba());
            ASSERT_EQ(frames.size(), c.frames) << "pass " << pass;
            EXPECT_EQ(decoder->FramesPerPass(), static_cast<int64_t>(c.frames));
            EXPECT_EQ(decoder->Repeats(), pass + 1);
            for (size_t f = 0; f < frames.size(); ++f)
                EXPECT_TRUE(frames[f] == all[f]) << "pass " << pass << " frame " << f;
        }
    }
}

// ------------------------------------------------------------ damaged clips

// Clips whose header, index, RIFF or chunk sizes lie, followed by zeros up
// to half a gigabyte or four (sparse), as korrin::DamageAvi makes them.
// Played for 12 s of their frames, each reads at most kMostBytesIn12s, shows
// the clip's own frames (all of them, but where a frame's chunk lies), and
// stays within kMostExtraPeakKib of the plain clip's peak memory.
constexpr int64_t kMostBytesIn12s = 64LL << 20;
constexpr long kMostExtraPeakKib = 100L << 10;
const uintmax_t kDamagePaddings[] = {512ull << 20, 4ull << 30};

struct PlayedFor12s {
    Frames pass;        // the frames of the first pass
    int64_t bytes = 0;  // read from the opening to the end
};

PlayedFor12s PlayFor12s(const std::string& path)
{
    auto clip = vb::ClipDecoder::OpenFile(path);
    PlayedFor12s out;
    out.pass.push_back(clip->Rgba());
    const int64_t frames = std::chrono::seconds(12) / clip->FrameDuration();
    for (int64_t f = 1; f < frames && clip->Next(); ++f)
        if (clip->Repeats() == 0)
            out.pass.push_back(clip->Rgba());
    out.bytes = clip->BytesRead();
    return out;
}

// A line of /proc/self/status in KiB ("VmRSS:", "VmHWM:").
long StatusKib(const std::string& key)
{
    std::ifstream status("/proc/self/status");
    std::string word;
    long value = -1;
    while (status >> word)
        if (word == key && status >> value)
            break;
    return value;
}

// What opening the clip and playing it for 12 s of its frames adds to a
// process's peak memory, in KiB: measured in a child of this process, whose
// peak starts from what it shares with this one.
long PeakKibOfPlaying(const std::string& path)
{
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return -1;
    const pid_t child = fork();
    if (child == 0) {
        close(pipeEnds[0]);
        const long start = StatusKib("VmRSS:");
        try {
            PlayFor12s(path);
        } catch (...) {
        }
        const long grown = StatusKib("VmHWM:") - start;
        _exit(write(pipeEnds[1], &grown, sizeof grown) == sizeof grown ? 0 : 1);
    }
    close(pipeEnds[1]);
    long grown = -1;
    if (child < 0 || read(pipeEnds[0], &grown, sizeof grown) != sizeof grown)
        grown = -1;
    close(pipeEnds[0]);
    int status = 0;
    if (child > 0 && (waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0))
        grown = -1;
    return grown;
}

void ExpectDamageIsBounded(const std::string& plainPath)
{
    const PlayedFor12s plain = PlayFor12s(plainPath);
    const long plainPeak = PeakKibOfPlaying(plainPath);
    ASSERT_GE(plainPeak, 0);
    const std::string damagedPath = plainPath + ".damaged.avi";
    const std::string text = vbtest::ReadText(plainPath);
    const Bytes clip(text.begin(), text.end());
    for (const uintmax_t padding : kDamagePaddings) {
        for (const std::string& kind : korrin::AviDamageKinds()) {
            SCOPED_TRACE(kind + " followed by zeros to " + std::to_string(padding >> 20) + " MiB");
            const Bytes damaged = korrin::DamageAvi(clip, kind, padding);
            vbtest::WriteFile(damagedPath, damaged);
            std::filesystem::resize_file(damagedPath, padding);
            PlayedFor12s played;
            try {
                played = PlayFor12s(damagedPath);
            } catch (const vb::ClipError& e) {
                ADD_FAILURE() << "did not open: " << e.what();
                continue;
            }
            EXPECT_LE(played.bytes, kMostBytesIn12s);
            if (kind.rfind("chunk-", 0) == 0) {
                // The lying chunk's frame is lost, and the frames that build
                // on it (Video-1's, Cinepak's) show as FFmpeg decodes them.
                ASSERT_FALSE(played.pass.empty());
                EXPECT_TRUE(played.pass[0] == plain.pass[0]);
                EXPECT_LE(played.pass.size(), plain.pass.size());
            } else {
                EXPECT_EQ(played.pass.size(), plain.pass.size());
                EXPECT_TRUE(played.pass == plain.pass);
            }
            const long peak = PeakKibOfPlaying(damagedPath);
            EXPECT_GE(peak, 0);
            EXPECT_LE(peak, plainPeak + kMostExtraPeakKib) << "the plain clip's peak: " << plainPeak << " KiB";
        }
    }
    std::filesystem::remove(damagedPath);
}

TEST(ClipDecoderDamaged, ClipsOfOurWriterReadLittleAndShowTheirFrames)
{
    Frames indices;
    for (int f = 0; f < 12; ++f)
        indices.push_back(cliptest::MixedIndices(321, 241, 90 + f));
    const Bytes palette = cliptest::RampPalette();
    vbtest::TempDir dir;
    for (bool rle : {true, false}) {
        SCOPED_TRACE(rle ? "run-length" : "raw");
        const std::string path = dir / "clip.avi";
        vbtest::WriteFile(path, korrin::EncodeAvi8(321, 241, 12, 1, indices, palette.data(), 256, rle));
        ExpectDamageIsBounded(path);
    }
}

TEST_F(ClipDecoderFfmpeg, ClipsOfFfmpegReadLittleAndShowTheirFrames)
{
    const struct {
        const char* name;
        const char* arguments;
    } cases[] = {
        {"Video-1", "-f lavfi -i testsrc=size=324x244:rate=12 -frames:v 12 -c:v msvideo1"},
        {"Cinepak", "-f lavfi -i testsrc=size=324x244:rate=12 -frames:v 12 -c:v cinepak"},
        {"raw", "-f lavfi -i testsrc=size=324x244:rate=12 -frames:v 12 -c:v rawvideo -pix_fmt bgr24"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir_ / "clip.avi";
        ASSERT_TRUE(cliptest::FfmpegMake(c.arguments, path));
        ExpectDamageIsBounded(path);
    }
}

// ------------------------------------------------------------ conversion and copy

// The plain model: each pixel's index looked up and taken apart by shifts.
Bytes ModelPaletted(const Bytes& indices, int stride, int width, int height, const uint32_t* palette)
{
    Bytes out;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const uint32_t c = palette[indices[static_cast<size_t>(y) * stride + x]];
            out.push_back(static_cast<uint8_t>((c >> 16) & 0xFF));
            out.push_back(static_cast<uint8_t>((c >> 8) & 0xFF));
            out.push_back(static_cast<uint8_t>(c & 0xFF));
            out.push_back(255);
        }
    return out;
}

TEST(ClipConversion, PalettedPixelsMatchThePlainModelForEveryWidthAndStride)
{
    std::mt19937 rng(5);
    uint32_t palette[256];
    for (uint32_t& c : palette)
        c = static_cast<uint32_t>(rng());  // alpha bytes of every value
    for (const auto& [width, height, stride] : {std::tuple{1, 1, 1}, std::tuple{321, 241, 336}, std::tuple{3, 5, 64},
                                                std::tuple{17, 2, 17}, std::tuple{255, 3, 256}}) {
        SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height) + " stride " + std::to_string(stride));
        Bytes indices(static_cast<size_t>(stride) * height);
        for (uint8_t& i : indices)
            i = static_cast<uint8_t>(rng());
        Bytes out(static_cast<size_t>(width) * height * 4, 0xCD);
        vb::PalettedToRgba(indices.data(), stride, width, height, palette, out.data());
        EXPECT_TRUE(out == ModelPaletted(indices, stride, width, height, palette));
    }
}

// The plain model of the area: each area pixel is the frame's pixel at the
// same place when there is one, else 0.
Bytes ModelArea(const Bytes& frame, int fw, int fh, int aw, int ah)
{
    Bytes out;
    for (int y = 0; y < ah; ++y)
        for (int x = 0; x < aw; ++x)
            for (int k = 0; k < 4; ++k)
                out.push_back(x < fw && y < fh ? frame[(static_cast<size_t>(y) * fw + x) * 4 + k] : 0);
    return out;
}

TEST(ClipConversion, TheAreaShowsTheFrameAtItsTopLeftCutAtItsEdges)
{
    const struct {
        const char* name;
        int fw, fh, aw, ah;
    } cases[] = {
        {"same size", 321, 241, 321, 241}, {"smaller", 160, 120, 321, 241}, {"larger", 640, 480, 321, 241},
        {"wider, shorter", 400, 100, 321, 241}, {"narrower, taller", 100, 400, 321, 241},
        {"one pixel", 1, 1, 321, 241}, {"into a one-pixel area", 5, 5, 1, 1},
    };
    std::mt19937 rng(9);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes frame(static_cast<size_t>(c.fw) * c.fh * 4);
        for (uint8_t& b : frame)
            b = static_cast<uint8_t>(rng() | 1);
        Bytes area(static_cast<size_t>(c.aw) * c.ah * 4, 0xCD);
        vb::CopyIntoArea(frame.data(), c.fw, c.fh, area.data(), c.aw, c.ah);
        EXPECT_TRUE(area == ModelArea(frame, c.fw, c.fh, c.aw, c.ah));
    }
    uint8_t untouched = 0xCD;
    vb::CopyIntoArea(nullptr, 0, 0, &untouched, 0, 0);
    EXPECT_EQ(untouched, 0xCD);
}

}  // namespace
