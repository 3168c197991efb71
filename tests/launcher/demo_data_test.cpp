// The package's data for the windows that show pictures and start programs:
// the pictures of the Demo4 and Demo5 buttons compiled into the program, read
// back through the launcher's own bitmap reader.
#include "assets/assets.h"
#include "vb/picture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <span>
#include <string>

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
    // caption at its bottom; a picture larger than the button lies under the
    // caption. Demo4's button is 529 x 297 with "<Click to &Play Demo>"
    // (12 pt bold, about 190 x 19 pixels) at the bottom: whether the picture
    // is centred in the space above the caption or in the whole button, the
    // caption covers about x 221..421, y 367..396 of the picture.
    const vb::Picture demo4 = vb::LoadPictureFromMemory({assets::kDemo4PlayBmp, assets::kDemo4PlayBmpSize});
    ASSERT_FALSE(demo4.IsEmpty());
    double worst = 1e9;
    for (int y = 367; y < 397; ++y)
        for (int x = 221; x < 422; ++x)
            worst = std::min(worst, ContrastWithBlack(demo4.PixelAt(x, y)));
    EXPECT_GE(worst, 7.0);

    // The game pictures fill their buttons' width (273 wide) and leave the
    // caption the space beneath them; wherever a toolkit puts the caption,
    // their last rows are the grey of the button's face.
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

} // namespace
