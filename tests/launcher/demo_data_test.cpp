// The package's data for the windows that show pictures and start programs:
// the grid's cell pictures and clips in "Demo1" and the charts in "Demo2" as
// the build leaves them in the package, and the pictures of the Demo4 and
// Demo5 buttons compiled into the program. Pictures are read back through the
// launcher's own bitmap reader; clips through Debian's ffmpeg, a decoder no
// one here wrote.
#include "assets/assets.h"
#include "bmp_write.h"
#include "vb/files.h"
#include "vb/picture.h"

#include "vb_test_support.h"

#include <sys/wait.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <span>
#include <string>
#include <vector>

namespace {

std::uint32_t U16(std::span<const std::uint8_t> b, std::size_t at)
{
    return static_cast<std::uint32_t>(b[at] | (b[at + 1] << 8));
}

std::uint32_t U32(std::span<const std::uint8_t> b, std::size_t at)
{
    return U16(b, at) | (U16(b, at + 2) << 16);
}

// What a bitmap file's headers declare.
struct BmpHeader {
    int width = 0, height = 0, bits = 0;
    std::uint32_t compression = 0, coloursUsed = 0, infoSize = 0, fileSize = 0;

    static BmpHeader Read(std::span<const std::uint8_t> b)
    {
        BmpHeader h;
        if (b.size() < 54 || b[0] != 'B' || b[1] != 'M')
            return h;
        h.fileSize = U32(b, 2);
        h.infoSize = U32(b, 14);
        h.width = static_cast<std::int32_t>(U32(b, 18));
        h.height = static_cast<std::int32_t>(U32(b, 22));
        h.bits = static_cast<int>(U16(b, 28));
        h.compression = U32(b, 30);
        h.coloursUsed = U32(b, 46);
        return h;
    }
};

// WCAG contrast of black text on a pixel of a picture (0xRRGGBBAA).
double ContrastWithBlack(std::uint32_t rgba)
{
    double l = 0;
    const double weight[3] = {0.2126, 0.7152, 0.0722};
    for (int k = 0; k < 3; ++k) {
        const double c = ((rgba >> (24 - 8 * k)) & 0xFF) / 255.0;
        l += weight[k] * (c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4));
    }
    return (l + 0.05) / 0.05;
}

// ---- The button pictures ----------------------------------------------------------

struct ButtonPicture {
    const char* name;
    const unsigned char* bytes;
    std::size_t size;
    int width, height, bits;
};

const ButtonPicture kButtonPictures[] = {
    {"Demo4.cmdPlay", assets::kDemo4PlayBmp, assets::kDemo4PlayBmpSize, 642, 482, 8},
    {"Demo5.cmdPlay1", assets::kDemo5Play1Bmp, assets::kDemo5Play1BmpSize, 314, 196, 24},
    {"Demo5.cmdPlay2", assets::kDemo5Play2Bmp, assets::kDemo5Play2BmpSize, 302, 202, 24},
};

TEST(ButtonPictures, HaveTheSizesAndColourDepthsOfTheirButtons)
{
    for (const ButtonPicture& p : kButtonPictures) {
        SCOPED_TRACE(p.name);
        const std::span<const std::uint8_t> file(p.bytes, p.size);
        const BmpHeader h = BmpHeader::Read(file);
        EXPECT_EQ(h.fileSize, p.size) << "bfSize";
        EXPECT_EQ(h.infoSize, 40u) << "BITMAPINFOHEADER";
        EXPECT_EQ(h.width, p.width);
        EXPECT_EQ(h.height, p.height);
        EXPECT_EQ(h.bits, p.bits);
        EXPECT_EQ(h.compression, 0u) << "uncompressed";
        if (p.bits == 8) {
            EXPECT_TRUE(h.coloursUsed == 256 || h.coloursUsed == 0) << "a palette of 256 colours, not " << h.coloursUsed;
        }

        const vb::Picture picture = vb::LoadPictureFromMemory(file);
        ASSERT_FALSE(picture.IsEmpty());
        EXPECT_EQ(picture.Width(), p.width);
        EXPECT_EQ(picture.Height(), p.height);
    }
}

TEST(ButtonPictures, TheBlackCaptionReadsWhereTheButtonDrawsIt)
{
    // A graphical button centres its picture above its caption and draws the
    // caption on the bottom line of its inside. Demo4's button (529 x 297)
    // shows x 59..581, y 105..395 of its picture, and its caption
    // "<Click to &Play Demo>" (12 pt bold) covers x 241..400, y 380..394 of
    // it on screen: the letters on rows 380..391, the tail of the "y" and the
    // underline below them.
    const vb::Picture demo4 = vb::LoadPictureFromMemory({assets::kDemo4PlayBmp, assets::kDemo4PlayBmpSize});
    ASSERT_FALSE(demo4.IsEmpty());
    double worst = 1e9;
    for (int y = 379; y < 396; ++y)
        for (int x = 239; x < 403; ++x)
            worst = std::min(worst, ContrastWithBlack(demo4.PixelAt(x, y)));
    EXPECT_GE(worst, 7.0);

    // The game pictures are cut at their buttons' sides (273 wide) and end
    // where the caption's line begins; their last rows are the grey of the
    // button's face, so that no edge shows between picture and caption.
    for (const ButtonPicture& p : kButtonPictures) {
        if (p.bits != 24)
            continue;
        SCOPED_TRACE(p.name);
        const vb::Picture picture = vb::LoadPictureFromMemory({p.bytes, p.size});
        ASSERT_FALSE(picture.IsEmpty());
        for (int y = p.height - 3; y < p.height; ++y) {
            for (int x = 0; x < p.width; ++x) {
                const std::uint32_t px = picture.PixelAt(x, y);
                for (int k = 0; k < 3; ++k)
                    ASSERT_NEAR(static_cast<int>((px >> (24 - 8 * k)) & 0xFF), 0xC0, 2) << x << "," << y;
            }
        }
    }
}

// ---- The run-length bitmaps the grid and the charts are stored as --------------------

TEST(RunLengthBitmaps, ReadBackThroughTheLaunchersReader)
{
    // Widths around the four-byte row padding of uncompressed rows, and runs
    // longer than one count byte holds (255).
    struct Case {
        int width, height;
        const char* pattern;
    };
    const Case cases[] = {{1, 1, "flat"}, {2, 3, "stripes"}, {3, 2, "noise"}, {5, 4, "stripes"}, {321, 241, "bands"}, {600, 2, "flat"}};
    const std::uint8_t palette[4 * 3] = {255, 0, 0, 0, 255, 0, 0, 0, 255, 10, 20, 30};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << ", " << c.pattern);
        std::vector<std::uint8_t> indices;
        unsigned seed = 12345;
        for (int y = 0; y < c.height; ++y) {
            for (int x = 0; x < c.width; ++x) {
                const std::string p = c.pattern;
                seed = seed * 1103515245u + 12345u;
                indices.push_back(static_cast<std::uint8_t>(p == "flat" ? 3 : p == "stripes" ? x % 3 : p == "noise" ? (seed >> 16) % 4 : (x / 40 + y) % 4));
            }
        }
        const std::vector<std::uint8_t> file = korrin::EncodeBmp8Rle(c.width, c.height, indices.data(), palette, 4);
        const BmpHeader h = BmpHeader::Read(file);
        EXPECT_EQ(h.compression, 1u) << "BI_RLE8";
        EXPECT_EQ(h.fileSize, file.size());
        vb::Picture picture;
        ASSERT_NO_THROW(picture = vb::LoadPictureFromMemory(file));
        ASSERT_EQ(picture.Width(), c.width);
        ASSERT_EQ(picture.Height(), c.height);
        for (int y = 0; y < c.height; ++y) {
            for (int x = 0; x < c.width; ++x) {
                const std::uint8_t* rgb = palette + 3 * indices[static_cast<std::size_t>(y * c.width + x)];
                const std::uint32_t want = (static_cast<std::uint32_t>(rgb[0]) << 24) | (rgb[1] << 16) | (rgb[2] << 8) | 0xFFu;
                ASSERT_EQ(picture.PixelAt(x, y), want) << x << "," << y;
            }
        }
    }
}

// ---- The grid's and the charts' files in the package ------------------------------

struct Row {
    char letter;
    const char* stem;
};

// The grid's rows as the window names their files.
const Row kRows[] = {{'V', "vireo"}, {'K', "oskaro"}, {'B', "drimble"}, {'P', "pellanor"}, {'H', "qel"}};

// AppDir: the package folder, ending in a separator as the windows build
// their paths from it.
std::string AppDir()
{
    const char* dir = std::getenv("KORRIN_PACKAGE_DIR");
    return std::string(dir ? dir : "") + "/";
}

// The clip of a cell: "static.avi" in column 0 of every row.
std::string ClipName(const Row& row, int column)
{
    return column == 0 ? std::string("static.avi") : row.stem + std::to_string(column) + ".avi";
}

TEST(GridFiles, EveryCellPictureLoadsFromTheGridsFolderAndFillsTheDisplayArea)
{
    vbtest::CwdGuard cwd;
    vb::ChDir(AppDir() + "Demo1");
    std::set<std::vector<std::uint8_t>> distinct;
    for (const Row& row : kRows) {
        for (int column = 0; column <= 4; ++column) {
            const std::string name = row.stem + std::to_string(column) + ".bmp";
            SCOPED_TRACE(name);
            vb::Picture picture;
            ASSERT_NO_THROW(picture = vb::LoadPicture(name));
            ASSERT_FALSE(picture.IsEmpty());
            EXPECT_EQ(picture.Width(), 321);
            EXPECT_EQ(picture.Height(), 241);
            distinct.insert(std::vector<std::uint8_t>(picture.Rgba(), picture.Rgba() + 321 * 241 * 4));
        }
    }
    // A click on another cell changes what the area shows.
    EXPECT_EQ(distinct.size(), 25u);
}

TEST(GridFiles, TheClipCheckOfTheGridFindsStaticAvi)
{
    // The window offers clips when the attributes of this path, spelt as it
    // spells it, are not 0.
    int32_t attributes = 0;
    ASSERT_NO_THROW(attributes = vb::GetAttr(AppDir() + "demo1\\static.avi"));
    EXPECT_EQ(attributes & vb::vbDirectory, 0);
    EXPECT_NE(attributes, 0);
}

TEST(GridFiles, EveryChartLoadsFromTheChartsFolderAndFitsItsWindow)
{
    vbtest::CwdGuard cwd;
    vb::ChDir(AppDir() + "Demo2");
    for (const char* name : {"chart1.bmp", "chart2.bmp", "chart3.bmp"}) {
        SCOPED_TRACE(name);
        vb::Picture picture;
        ASSERT_NO_THROW(picture = vb::LoadPicture(name));
        ASSERT_FALSE(picture.IsEmpty());
        // Shown unscaled from the top-left of a 540 x 415 area: all of it
        // shows, and the whole area answers a click.
        EXPECT_EQ(picture.Width(), 540);
        EXPECT_EQ(picture.Height(), 415);
    }
}

TEST(GridFiles, TheGridsAndChartsDataLeaveRoomInThePackage)
{
    // The package stays under 25 MB; the two programs and the 3D
    // demonstration's waves take about 11 MB of it.
    std::uintmax_t bytes = 0;
    for (const char* folder : {"Demo1", "Demo2"})
        for (const auto& entry : std::filesystem::directory_iterator(AppDir() + folder))
            bytes += entry.file_size();
    EXPECT_LT(bytes, 12u * 1000 * 1000);
    EXPECT_GT(bytes, 0u);
}

// ---- The clips, decoded by ffmpeg ---------------------------------------------------

bool HaveFfmpeg()
{
    return std::system("ffmpeg -version >/dev/null 2>&1 && ffprobe -version >/dev/null 2>&1") == 0;
}

// A command's standard output; empty when it cannot start or fails.
std::vector<std::uint8_t> Output(const std::string& command)
{
    std::vector<std::uint8_t> out;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return out;
    std::uint8_t buffer[1 << 16];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        out.insert(out.end(), buffer, buffer + n);
    const int status = pclose(pipe);
    if (status == -1 || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        out.clear();
    return out;
}

struct Clip {
    std::string name;
    int width = 0, height = 0, frameCount = 0;
    double rate = 0;
    std::vector<std::vector<std::uint8_t>> frames; // rgb24, as ffmpeg decodes them
};

Clip Probe(const std::string& name)
{
    Clip clip;
    clip.name = name;
    const std::string path = "'" + AppDir() + "Demo1/" + name + "'";
    const std::vector<std::uint8_t> text = Output(
        "ffprobe -v error -count_frames -select_streams v:0 "
        "-show_entries stream=width,height,r_frame_rate,nb_read_frames -of default=nw=1:nk=1 " + path);
    int num = 0, den = 0;
    if (std::sscanf(std::string(text.begin(), text.end()).c_str(), "%d %d %d/%d %d", &clip.width, &clip.height, &num, &den,
                    &clip.frameCount) == 5 && den > 0)
        clip.rate = static_cast<double>(num) / den;
    const std::vector<std::uint8_t> pixels =
        Output("ffmpeg -nostdin -v error -i " + path + " -fps_mode passthrough -f rawvideo -pix_fmt rgb24 -");
    const std::size_t frameBytes = static_cast<std::size_t>(clip.width) * static_cast<std::size_t>(clip.height) * 3;
    for (std::size_t at = 0; frameBytes > 0 && at + frameBytes <= pixels.size(); at += frameBytes)
        clip.frames.emplace_back(pixels.begin() + static_cast<std::ptrdiff_t>(at),
                                 pixels.begin() + static_cast<std::ptrdiff_t>(at + frameBytes));
    return clip;
}

// How many pixels differ between two frames.
int Changed(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b)
{
    int n = 0;
    for (std::size_t i = 0; i + 2 < a.size(); i += 3)
        n += a[i] != b[i] || a[i + 1] != b[i + 1] || a[i + 2] != b[i + 2];
    return n;
}

class GridClips : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        if (!HaveFfmpeg())
            return;
        for (const Row& row : kRows)
            for (int column = 1; column <= 4; ++column)
                clips_.push_back(Probe(ClipName(row, column)));
        clips_.push_back(Probe("static.avi"));
    }
    void SetUp() override
    {
        if (!HaveFfmpeg())
            GTEST_SKIP() << "ffmpeg and ffprobe are not installed";
    }
    static std::vector<Clip> clips_;
};
std::vector<Clip> GridClips::clips_;

TEST_F(GridClips, FillTheDisplayAreaAtTenToFifteenFramesASecond)
{
    ASSERT_EQ(clips_.size(), 21u);
    for (const Clip& c : clips_) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.width, 321);
        EXPECT_EQ(c.height, 241);
        EXPECT_GE(c.rate, 10.0);
        EXPECT_LE(c.rate, 15.0);
        // At least two seconds before the loop starts again, and every frame
        // that ffprobe counts is one that ffmpeg decodes.
        EXPECT_GE(c.frameCount, 2 * c.rate);
        EXPECT_EQ(static_cast<int>(c.frames.size()), c.frameCount);
    }
}

TEST_F(GridClips, MoveInEveryFrameAndLoopWithoutAJump)
{
    for (const Clip& c : clips_) {
        SCOPED_TRACE(c.name);
        ASSERT_GE(c.frames.size(), 2u);
        int least = c.width * c.height, most = 0;
        for (std::size_t i = 0; i + 1 < c.frames.size(); ++i) {
            const int n = Changed(c.frames[i], c.frames[i + 1]);
            least = std::min(least, n);
            most = std::max(most, n);
        }
        // No frame repeats the one before: the picture never stalls.
        EXPECT_GT(least, 0);
        // From the last frame back to the first the picture changes as it
        // does from one frame to the next, not more (a jump) and not less
        // (a repeated frame, a stall at every loop).
        const int wrap = Changed(c.frames.back(), c.frames.front());
        EXPECT_LE(wrap, most);
        EXPECT_GE(wrap, least);
    }
}

TEST_F(GridClips, EveryCellHasAClipOfItsOwn)
{
    std::set<std::vector<std::uint8_t>> firstFrames;
    for (const Clip& c : clips_) {
        ASSERT_FALSE(c.frames.empty()) << c.name;
        firstFrames.insert(c.frames.front());
    }
    EXPECT_EQ(firstFrames.size(), clips_.size());
}

} // namespace
