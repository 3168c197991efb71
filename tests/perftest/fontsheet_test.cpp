// Draws a page of text with the program's own fonts from the real pack into
// the back buffer and saves it as a PNG through the pack's palette
// (fontsheet.png in the test's working directory), so a person can look at
// the fonts. The assertions check that the real fonts keep the placement
// rules the pages rely on.
#include "fonts.h"
#include "gfwrite.h"
#include "memory.h"
#include "respack.h"
#include "pack/respack_data.h"

#include "png_write.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct InkBox {
    int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
    bool empty() const { return left > right; }
};

InkBox InkIn(int x0, int y0, int x1, int y1)
{
    InkBox box;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            if (BackBuffer[y * kFrameWidth + x] != 0) {
                box.left = std::min(box.left, x);
                box.right = std::max(box.right, x);
                box.top = std::min(box.top, y);
                box.bottom = std::max(box.bottom, y);
            }
    return box;
}

class FontSheet : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResPackInstall(ResPackData, ResPackSize);
        frame_.assign(static_cast<std::size_t>(kFrameWidth) * (kFrameHeight + 2), 0);
        BackBuffer = frame_.data() + kFrameWidth;
    }
    void TearDown() override { BackBuffer = nullptr; }

    std::vector<std::uint8_t> frame_;
};

TEST_F(FontSheet, DrawsEveryFontAndSavesThePicture)
{
    const char* bigLine = "CPU/Video Gamers Zarn";
    const char* smallLine = "Pentium 166  P-Pro 200  Elapsed: 1:5.3";
    const char* fixedLine = "Raw: 1.4000  The quick brown fox 0123456789";

    // Big font, centred, baseline 40.
    DrawTextBigCentred(0, 40, bigLine);
    const InkBox big = InkIn(0, 0, kFrameWidth - 1, 60);
    ASSERT_FALSE(big.empty());
    const int bigX = (kFrameWidth - TextWidthBig(bigLine)) / 2;
    EXPECT_GE(big.left, bigX);
    EXPECT_LT(big.right, bigX + TextWidthBig(bigLine));
    // Capitals stand 27 to 29 rows above the baseline; nothing hangs lower
    // than the deepest descender allowed (6 rows).
    EXPECT_GE(40 - big.top, 27);
    EXPECT_LE(40 - big.top, 37);
    EXPECT_LE(big.bottom - 40, 6);

    // Small font at x 10, baseline 100: capitals end on the row above it.
    DrawTextSmall(0, 10, 100, "PENTIUM");
    const InkBox caps = InkIn(0, 70, kFrameWidth - 1, 110);
    ASSERT_FALSE(caps.empty());
    EXPECT_EQ(caps.bottom, 99);
    EXPECT_GE(100 - caps.top, 13);
    EXPECT_LE(100 - caps.top, 15);
    EXPECT_GE(caps.left, 10);

    DrawTextSmallCentred(0, 130, smallLine);
    const InkBox small = InkIn(0, 111, kFrameWidth - 1, 140);
    ASSERT_FALSE(small.empty());
    EXPECT_GE(small.left, (kFrameWidth - TextWidthSmall(smallLine)) / 2);

    // The picture glyphs of the small font, codes 1-31 and 128-146.
    std::string pictures;
    for (int c = 1; c <= 18; ++c)
        pictures.push_back(static_cast<char>(c));
    DrawTextSmall(0, 10, 170, pictures.c_str());
    pictures.clear();
    for (int c = 19; c <= 31; ++c)
        pictures.push_back(static_cast<char>(c));
    for (int c = 128; c <= 132; ++c)
        pictures.push_back(static_cast<char>(c));
    DrawTextSmall(0, 10, 200, pictures.c_str());
    EXPECT_EQ(TextWidthSmall("\x01\x02"), 62); // 31 pixels each

    // The 8 x 8 font in colour 4 at (10, 220), the "Raw:" line's place.
    DrawText8(4, 10, 220, fixedLine);
    const InkBox fixed = InkIn(0, 215, kFrameWidth - 1, 235);
    ASSERT_FALSE(fixed.empty());
    EXPECT_GE(fixed.top, 220);
    EXPECT_LE(fixed.bottom, 227);
    EXPECT_LT(fixed.right, 10 + 8 * static_cast<int>(std::strlen(fixedLine)));
    for (int y = 220; y < 228; ++y)
        for (int x = 10; x < 10 + 8 * static_cast<int>(std::strlen(fixedLine)); ++x) {
            const std::uint8_t p = BackBuffer[y * kFrameWidth + x];
            ASSERT_TRUE(p == 0 || p == 4) << x << "," << y;
        }

    // Accented capitals and the scaled big font.
    DrawTextBig(0, 10, 290, "\xC0\xC9\xD6\xDC \xE7\xE9\xF1 \xAB\xBB");
    DrawTextBigScaled(0, 10, 340, "Scaled 0.5 and", 0.5f);
    DrawTextBigScaled(0, 200, 350, "x1.5", 1.5f);
    DrawTextBig(1, 400, 340, "Frame");

    const unsigned char* palette = ResPackFind("SYS_PAL");
    std::vector<std::uint8_t> rgb(palette, palette + 768);
    rgb[0] = rgb[1] = rgb[2] = 0; // the program blackens colour 0
    ASSERT_TRUE(korrin::WritePngIndexed("fontsheet.png", kFrameWidth, kFrameHeight, kFrameWidth,
                                        BackBuffer, rgb.data()));
}

} // namespace
