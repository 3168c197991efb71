/*
 * Tests the text routines against fonts built in memory: a pack with an 8x8 bitmap font and two
 * proportional fonts is installed, the first drawing call loads them, and each test draws into the
 * back buffer and compares it pixel by pixel with a model painted by the fixture's helpers. The
 * back buffer sits in a block with one guard row above and one below, filled with kGuard, so a
 * write outside the frame is caught. Highlight frames depend on two globals, blinkCounter and
 * liveClock.smoothUnits, which the fixture resets so each test starts at counter 0 advancing one
 * step per frame.
 */
#include "fonts.h"

#include "clock.h"
#include "errlog.h"
#include "gfwrite.h"
#include "respack.h"

#include "core_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

using coretest::PackBuilder;
using coretest::ReadFile;
using coretest::TempDir;

// Frame fill that differs from every colour the fixture glyphs and outlines use, so each written
// pixel is visible against it.
constexpr std::uint8_t kBackground = 0xEE;
// Value of the guard rows; ExpectFrame asserts they still hold it after drawing.
constexpr std::uint8_t kGuard = 0x5A;

// A glyph as the tests define it; pixels row by row from the top.
struct TestGlyph {
    // Rows above the baseline, rows below it, and columns; below may be -1, in which case the
    // glyph ends on the row above the baseline.
    int above, below, width;
    std::vector<std::uint8_t> pixels;
    // The baseline row is counted once, so above 3 and below 0 give 4 rows, and above 2 and below
    // -1 give 2.
    int Rows() const { return above + below + 1; }
    std::uint8_t At(int row, int col) const { return pixels[static_cast<std::size_t>(row * width + col)]; }
};

// Row-major colours from seed + r * width + i, wrapped to a byte, with a transparent 0 wherever (r
// + i) % 3 == 2; for 'A' (seed 20, width 4) the top row is 20, 21, 0, 23.
TestGlyph Patterned(int above, int below, int width, int seed)
{
    TestGlyph g{above, below, width, {}};
    for (int r = 0; r < g.Rows(); ++r)
        for (int i = 0; i < width; ++i)
            g.pixels.push_back((r + i) % 3 == 2 ? 0 : static_cast<std::uint8_t>(seed + r * width + i));
    return g;
}

// Columns listed are drawn in colour 7, the rest are transparent.
TestGlyph Columns(int width, std::vector<int> cols)
{
    // A single row lying on the baseline itself, all transparent until the listed columns are set.
    TestGlyph g{0, 0, width, std::vector<std::uint8_t>(static_cast<std::size_t>(width), 0)};
    for (int c : cols)
        g.pixels[static_cast<std::size_t>(c)] = 7;
    return g;
}

// Builds the layout the font routines read: a table of kPropFontTableBytes holding, at byte 4 *
// code, the little-endian offset of that code's record, and each record as a signed above byte, a
// signed below byte, a width byte and then the pixels. Codes whose slot stays 0 get no record.
std::vector<std::uint8_t> MakePropFont(const std::map<int, TestGlyph>& glyphs)
{
    std::vector<std::uint8_t> font(kPropFontTableBytes, 0);
    for (const auto& [code, g] : glyphs) {
        // The record goes where the font currently ends, so the first one starts right after the
        // table.
        const auto offset = static_cast<std::uint32_t>(font.size());
        for (int b = 0; b < 4; ++b)
            font[static_cast<std::size_t>(4 * code + b)] = static_cast<std::uint8_t>(offset >> (8 * b));
        // Casting through int8_t stores a below of -1 as the byte 0xFF.
        font.push_back(static_cast<std::uint8_t>(static_cast<std::int8_t>(g.above)));
        font.push_back(static_cast<std::uint8_t>(static_cast<std::int8_t>(g.below)));
        // One byte, so widths above 255 cannot be built; 200 and 101 fit.
        font.push_back(static_cast<std::uint8_t>(g.width));
        font.insert(font.end(), g.pixels.begin(), g.pixels.end());
    }
    // Pads the whole font to a multiple of four bytes.
    while (font.size() % 4 != 0)
        font.push_back(0);
    return font;
}

// The fixture fonts.
const std::map<int, TestGlyph>& BigGlyphs()
{
    // Built once per process. 'B' has ink only in its first and last columns, 'W' only in its
    // first, and 'M' is a one-column blank, so the centring tests can find exactly where a line
    // starts.
    static const std::map<int, TestGlyph> glyphs = {
        {'A', Patterned(3, 0, 4, 20)},
        {'g', Patterned(1, 2, 3, 60)},   // a descender
        {'-', Patterned(2, -1, 5, 90)},  // ends above the baseline row
        {'B', Columns(101, {0, 100})},
        {'W', Columns(200, {0})},
        {'M', Columns(1, {})},
        {0xC9, Patterned(5, 0, 2, 120)}, // a code above 127
    };
    return glyphs;
}

const std::map<int, TestGlyph>& SmallGlyphs()
{
    static const std::map<int, TestGlyph> glyphs = {
        {'C', Patterned(3, -1, 3, 30)},  // a capital that ends one row up
        {'Q', Patterned(3, 1, 3, 40)},
        {1, Patterned(2, 0, 31, 100)},   // a picture glyph
        {0xC8, Patterned(1, 0, 31, 140)},
    };
    return glyphs;
}

// Eight bytes per code, one per row, with bit 7 as the leftmost pixel; the 'A', a solid block at
// 127 and a single top-left pixel at code 1 give three distinct shapes, and every other code is
// empty.
std::vector<std::uint8_t> MakeFont8x8()
{
    std::vector<std::uint8_t> f(kFont8x8Bytes, 0);
    const std::uint8_t a[8] = {0x18, 0x24, 0x42, 0x7E, 0x42, 0x42, 0x81, 0x00};
    std::memcpy(&f[8 * 'A'], a, 8);
    for (int r = 0; r < 8; ++r)
        f[static_cast<std::size_t>(8 * 127 + r)] = 0xFF; // a full block in the last glyph
    f[8 * 1] = 0x80;
    return f;
}

std::vector<std::uint8_t> FullPack()
{
    return PackBuilder()
        .Add("F8", MakeFont8x8())
        .Add("FONTBIG", MakePropFont(BigGlyphs()))
        .Add("FONTSML", MakePropFont(SmallGlyphs()))
        .Build();
}

// The frame and one guard row above and below it, drawn on directly.
class FontTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pack_ = FullPack();
        ResPackInstall(pack_.data(), pack_.size());
        // Marks the fonts as not loaded, so the first text call looks them up in this test's pack.
        fontsLoaded = 0;
        font8x8 = fontBig = fontSmall = nullptr;
        blinkCounter = 0;
        // At one unit, each highlight frame advances blinkCounter by one.
        liveClock.smoothUnits = 1.0f;
        // The frame plus one row on each side, all kGuard; BackBuffer starts one row in, so row -1
        // and row kFrameHeight are the guards.
        block_.assign(static_cast<std::size_t>(kFrameWidth * (kFrameHeight + 2)), kGuard);
        BackBuffer = block_.data() + kFrameWidth;
        std::memset(BackBuffer, kBackground, kFrameBytes);
    }
    void TearDown() override
    {
        BackBuffer = nullptr;
        ResPackInstall(nullptr, 0);
        fontsLoaded = 0;
        liveClock.smoothUnits = 1.0f;
        blinkCounter = 0;
    }

    std::vector<std::uint8_t> Frame() const { return {BackBuffer, BackBuffer + kFrameBytes}; }
    void Restore(const std::vector<std::uint8_t>& f) { std::memcpy(BackBuffer, f.data(), f.size()); }

    // Sets a pixel on a model of the frame the way the frame's memory lies:
    // column -1 is the end of the row above.
    static void Put(std::vector<std::uint8_t>& f, int x, int y, std::uint8_t c)
    {
        // No bounds check: an x of -1 lands on the last pixel of the row above, where the draw
        // routines' own writes land too.
        f[static_cast<std::size_t>(y * kFrameWidth + x)] = c;
    }
    // The glyph's top row is baseline - above, and 0 pixels are skipped as transparent, so 'A'
    // (above 3) at baseline 100 covers rows 97 to 100.
    static void PutGlyph(std::vector<std::uint8_t>& f, const TestGlyph& g, int pen, int baseline)
    {
        for (int r = 0; r < g.Rows(); ++r)
            for (int i = 0; i < g.width; ++i)
                if (g.At(r, i) != 0)
                    Put(f, pen + i, baseline - g.above + r, g.At(r, i));
    }
    static void PutBox(std::vector<std::uint8_t>& f, std::uint8_t c, int x1, int y1, int x2, int y2)
    {
        for (int y = y1; y <= y2; ++y)
            for (int x = x1; x <= x2; ++x)
                if (y == y1 || y == y2 || x == x1 || x == x2)
                    Put(f, x, y, c);
    }
    // The two outlines of the highlight frame for a box already clamped.
    static void PutBlink(std::vector<std::uint8_t>& f, int x1, int y1, int x2, int y2, bool swapped)
    {
        // Inner outline one pixel out to the sides and shifted down a row, outer outline two out
        // to the sides and two below; colour 2 inside and 1 outside, or the reverse when swapped.
        PutBox(f, swapped ? 1 : 2, x1 - 1, y1 + 1, x2 + 1, y2 + 1);
        PutBox(f, swapped ? 2 : 1, x1 - 2, y1, x2 + 2, y2 + 2);
    }

    // Reports at most ten wrong pixels so one misplaced glyph does not flood the output, then
    // asserts that both guard rows are untouched.
    void ExpectFrame(const std::vector<std::uint8_t>& expected) const
    {
        int wrong = 0;
        for (int i = 0; i < kFrameBytes && wrong < 10; ++i) {
            if (BackBuffer[i] != expected[static_cast<std::size_t>(i)]) {
                ADD_FAILURE() << "pixel (" << i % kFrameWidth << ", " << i / kFrameWidth << ") is "
                              << int(BackBuffer[i]) << ", expected " << int(expected[static_cast<std::size_t>(i)]);
                ++wrong;
            }
        }
        for (int x = 0; x < kFrameWidth; ++x) {
            ASSERT_EQ(block_[static_cast<std::size_t>(x)], kGuard) << "guard row above, column " << x;
            ASSERT_EQ(block_[static_cast<std::size_t>(kFrameWidth * (kFrameHeight + 1) + x)], kGuard)
                << "guard row below, column " << x;
        }
    }

    std::vector<std::uint8_t> pack_;
    std::vector<std::uint8_t> block_;
};

TEST_F(FontTest, TheFirstTextLoadsTheFontsFromThePack)
{
    struct Case {
        const char* label;
        void (*draw)();
    };
    // Every entry point, even with empty text or a scale too small to draw, must trigger the
    // one-time load.
    const Case cases[] = {
        {"DrawText8", [] { DrawText8(1, 0, 0, ""); }},
        {"DrawTextBig", [] { DrawTextBig(0, 0, 50, ""); }},
        {"DrawTextSmall", [] { DrawTextSmall(0, 0, 50, ""); }},
        {"DrawTextBigCentred", [] { DrawTextBigCentred(0, 50, ""); }},
        {"DrawTextSmallCentred", [] { DrawTextSmallCentred(0, 50, ""); }},
        {"DrawTextBigScaled", [] { DrawTextBigScaled(0, 0, 50, "", 0.01f); }},
        {"DrawTextBigCentredScaled", [] { DrawTextBigCentredScaled(0, 50, "", -1.0f); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        fontsLoaded = 0;
        font8x8 = fontBig = fontSmall = nullptr;
        c.draw();
        // Loaded exactly once, with each pointer matching the pack's own lookup.
        EXPECT_EQ(fontsLoaded, 1);
        EXPECT_EQ(font8x8, ResPackFind("F8"));
        EXPECT_EQ(fontBig, ResPackFind("FONTBIG"));
        EXPECT_EQ(fontSmall, ResPackFind("FONTSML"));
    }
}

TEST(FontDeathTest, FontsAreLookedUpF8ThenSmallThenBig)
{
    struct Case {
        std::vector<std::uint8_t> pack;
        const char* missing;
    };
    // The second pack lacks both proportional fonts, yet the error names FONTSML, which shows the
    // small font is looked up before the big one.
    const Case cases[] = {
        {PackBuilder().Add("FONTBIG", {0}).Add("FONTSML", {0}).Build(), "F8"},
        {PackBuilder().Add("F8", {0}).Build(), "FONTSML"},
        {PackBuilder().Add("F8", {0}).Add("FONTSML", {0}).Build(), "FONTBIG"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.missing);
        std::vector<std::uint8_t> pack = c.pack;
        TempDir dir;
        // A missing font is fatal: the 'Error finding' line is logged and the child exits with
        // 231.
        EXPECT_EXIT(
            {
                coretest::EnterChildDir(dir.path());
                ResPackInstall(pack.data(), pack.size());
                fontsLoaded = 0;
                FontInit();
            },
            ::testing::ExitedWithCode(231), "");
        EXPECT_EQ(ReadFile(dir.File("debug.err")), std::string("Error finding ") + c.missing + "\n");
    }
}

TEST_F(FontTest, WidthsSumTheGlyphsAndBlankAdvances)
{
    struct Case {
        const char* text;
        int big, small;
    };
    // A blank advances 6 in the big font and 4 in the small one, and a code with no glyph in a
    // font advances the same. 'Cg' is 6 + 3 in the big font (no 'C') and 3 + 4 in the small one
    // (no 'g'), and 'WWWM' is 3 x 200 + 1.
    const Case cases[] = {
        {"", 0, 0},
        {" ", 6, 4},
        {"   ", 18, 12},
        {"A", 4, 4},          // no 'A' in the small font
        {"A A", 14, 12},
        {"Cg", 9, 7},
        {"B", 101, 4},
        {"WWWM", 601, 16},
        {"WWWMMM", 603, 24},
        {"\xC9\xC8", 8, 35},  // codes above 127 are glyphs, not negative indices
        {"\x01", 6, 31},
    };
    // FontInit loads the fonts up front, because the width calls come before any drawing call.
    FontInit();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(TextWidthBig(c.text), c.big);
        EXPECT_EQ(TextWidthSmall(c.text), c.small);
    }
}

TEST_F(FontTest, BigTextHangsFromTheBaselineAndSkipsTransparentPixels)
{
    const auto& g = BigGlyphs();
    std::vector<std::uint8_t> expected = Frame();
    // pen: A at 10, blank 14..19, g at 20, - at 23, A at 28, \xC9 at 32.
    PutGlyph(expected, g.at('A'), 10, 100);
    PutGlyph(expected, g.at('g'), 20, 100);
    PutGlyph(expected, g.at('-'), 23, 100);
    PutGlyph(expected, g.at('A'), 28, 100);
    PutGlyph(expected, g.at(0xC9), 32, 100);
    DrawTextBig(0, 10, 100, "A g-A\xC9");
    ExpectFrame(expected);
    EXPECT_EQ(blinkCounter, 0); // no frame, no blink
}

TEST_F(FontTest, BlanksAndCodesWithoutGlyphsDrawNothing)
{
    const std::vector<std::uint8_t> before = Frame();
    // 'z' has no big glyph, and 'A' and 'B' have none in the small font, so these codes and the
    // blanks only move the pen.
    DrawTextBig(0, 10, 100, "    zz");
    DrawTextSmall(0, 10, 100, "    AB");
    DrawText8(3, 10, 100, "    ");
    ExpectFrame(before);
}

TEST_F(FontTest, SmallCapitalsEndOneRowAboveTheBaseline)
{
    const auto& g = SmallGlyphs();
    DrawTextSmall(0, 50, 80, "C");
    // Finds the lowest inked row in the glyph's three columns; with below -1 and baseline 80 it
    // must be 79.
    int lowest = -1;
    for (int y = 0; y < kFrameHeight; ++y)
        for (int x = 50; x < 53; ++x)
            if (BackBuffer[y * kFrameWidth + x] != kBackground)
                lowest = y;
    EXPECT_EQ(lowest, 79);

    std::memset(BackBuffer, kBackground, kFrameBytes);
    std::vector<std::uint8_t> expected = Frame();
    PutGlyph(expected, g.at('Q'), 50, 80);
    PutGlyph(expected, g.at('C'), 53, 80);
    PutGlyph(expected, g.at(1), 60, 80); // after a 4-pixel blank
    PutGlyph(expected, g.at(0xC8), 91, 80);
    // Pens: Q at 50, C at 53, a blank to 60, and the 31-wide picture glyph to 91.
    DrawTextSmall(0, 50, 80, "QC \x01\xC8");
    ExpectFrame(expected);
}

TEST_F(FontTest, CentredTextStartsAtHalfTheRemainingWidthTruncatedTowardZero)
{
    struct Case {
        const char* text;
        std::vector<int> columns; // where the glyphs' visible columns land
    };
    // The start is (600 - width) / 2 in integer division, which truncates toward zero, so a width
    // of 603 starts at -1 and its first ink lands on the last pixel of row 149.
    const Case cases[] = {
        {"B", {249, 349}},            // width 101
        {"WWWM", {0, 200, 400}},      // width 601: -1 / 2 is 0
        {"WWWMMM", {-1, 199, 399}},   // width 603: -3 / 2 is -1
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::memset(BackBuffer, kBackground, kFrameBytes);
        std::vector<std::uint8_t> expected = Frame();
        for (int x : c.columns)
            Put(expected, x, 150, 7);
        DrawTextBigCentred(0, 150, c.text);
        ExpectFrame(expected);
    }
    std::memset(BackBuffer, kBackground, kFrameBytes);
    std::vector<std::uint8_t> expected = Frame();
    // (600 - 31) / 2 is 284.
    PutGlyph(expected, SmallGlyphs().at(0xC8), (600 - 31) / 2, 40);
    DrawTextSmallCentred(0, 40, "\xC8");
    ExpectFrame(expected);
}

TEST_F(FontTest, HighlightFrameSurroundsTheText)
{
    struct Case {
        const char* label;
        void (*draw)(int frame);
        int x1, y1, x2, y2; // the box handed to DrawBlinkFrame
    };
    // The box runs from the start x to the pen after the last glyph. Vertically it spans 26 rows
    // above to 5 below the baseline for the big font, and 14 above to 2 below for the small one;
    // empty text gives x1 == x2.
    const Case cases[] = {
        {"big", [](int f) { DrawTextBig(f, 100, 200, "AA"); }, 100, 174, 108, 205},
        {"small", [](int f) { DrawTextSmall(f, 100, 200, "CQ"); }, 100, 186, 106, 202},
        {"empty big", [](int f) { DrawTextBig(f, 300, 100, ""); }, 300, 74, 300, 105},
        {"empty small", [](int f) { DrawTextSmall(f, 300, 100, ""); }, 300, 86, 300, 102},
        {"centred big", [](int f) { DrawTextBigCentred(f, 100, "B"); }, 249, 74, 350, 105},
        {"centred small", [](int f) { DrawTextSmallCentred(f, 100, "Q"); }, 298, 86, 301, 102},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::memset(BackBuffer, kBackground, kFrameBytes);
        // Draws the text alone first, so the expected frame is that text plus the two outlines.
        c.draw(0);
        std::vector<std::uint8_t> expected = Frame();
        PutBlink(expected, c.x1, c.y1, c.x2, c.y2, false);

        std::memset(BackBuffer, kBackground, kFrameBytes);
        blinkCounter = 0;
        c.draw(1);
        // One step at one unit; bit 3 of the counter is still clear, so the colours are not
        // swapped.
        EXPECT_EQ(blinkCounter, 1);
        ExpectFrame(expected);
    }
}

// The pen advances 8 per character: A at 20, a blank at 28, code 127 at 36 and code 1 at 44. Row
// 352 puts the glyph's last row on row 359, the frame's last.
TEST_F(FontTest, Font8x8SetsBitsInTheColourAndLeavesTheRest)
{
    std::vector<std::uint8_t> expected = Frame();
    const std::vector<std::uint8_t> font = MakeFont8x8();
    auto putChar = [&](int code, int x, int y, std::uint8_t colour) {
        for (int r = 0; r < 8; ++r)
            for (int b = 7; b >= 0; --b)
                if (font[static_cast<std::size_t>(8 * code + r)] & (1 << b))
                    Put(expected, x + 7 - b, y + r, colour);
    };
    putChar('A', 20, 30, 9);
    putChar(127, 36, 30, 9);
    putChar(1, 44, 30, 9);
    putChar('A', 0, 352, 4);
    DrawText8(9, 20, 30, "A \x7f\x01");
    DrawChar8('A' + 256, 4, 0, 352); // taken modulo 256
    ExpectFrame(expected);
}

TEST_F(FontTest, Font8x8CodesWithoutPixels)
{
    FontInit();
    const std::vector<std::uint8_t> before = Frame();
    // Empty glyphs and codes outside 0..127 all leave the frame as it was; 256 + 32 wraps to the
    // blank.
    for (int code : {0, 32, 128, 200, 255, -1, -56, 256 + 32})
        DrawChar8(code, 9, 100, 100);
    DrawText8(9, 100, 100, "\x80\xC8\xFF");
    ExpectFrame(before);
}

// The scaled big font against a model of its fixed-point walk.
void PutScaled(std::vector<std::uint8_t>& f, const TestGlyph& g, int pen, int y, double scale)
{
    // Steps through the glyph in 16.16 fixed point: each drawn pixel moves 65536 / scale,
    // truncated, through the source and takes source pixel ((j * step) >> 16, (i * step) >> 16).
    // At scale 2 the step is 32768, so each source pixel is drawn twice in each direction.
    const int step = static_cast<int>(65536 / scale);
    // The top row is y - above * scale truncated, not rounded.
    const int top = static_cast<int>(y - g.above * scale);
    // Drawing stops once the source position passes the glyph's rows or columns, so the drawn size
    // is size * 65536 / step rounded up.
    for (int j = 0; j * step < g.Rows() * 65536; ++j)
        for (int i = 0; i * step < g.width * 65536; ++i) {
            const std::uint8_t p = g.At((j * step) >> 16, (i * step) >> 16);
            if (p != 0)
                f[static_cast<std::size_t>((top + j) * kFrameWidth + pen + i)] = p;
        }
}

TEST_F(FontTest, ScaleOneIsExactlyTheUnscaledText)
{
    // Runs both without and with a highlight frame, so the box and the counter step must match
    // too.
    for (int frame : {0, 1}) {
        SCOPED_TRACE(frame);
        std::memset(BackBuffer, kBackground, kFrameBytes);
        blinkCounter = 0;
        DrawTextBig(frame, 40, 120, "Ag -\xC9");
        const std::vector<std::uint8_t> plain = Frame();
        const std::int32_t plainBlink = blinkCounter;
        std::memset(BackBuffer, kBackground, kFrameBytes);
        blinkCounter = 0;
        DrawTextBigScaled(frame, 40, 120, "Ag -\xC9", 1.0f);
        ExpectFrame(plain);
        EXPECT_EQ(blinkCounter, plainBlink);
    }
}

TEST_F(FontTest, ScaleTwoMakesBlocksAndDoublesTheAdvance)
{
    // The top row is 100 - 3 x 2 = 94, and each source pixel becomes a 2 x 2 block.
    const TestGlyph& a = BigGlyphs().at('A');
    std::vector<std::uint8_t> expected = Frame();
    // A at 50, A at 58, a blank of 6 x 2 = 12, A at 78.
    for (int pen : {50, 58, 78})
        for (int r = 0; r < a.Rows(); ++r)
            for (int i = 0; i < a.width; ++i)
                if (a.At(r, i) != 0)
                    for (int dy = 0; dy < 2; ++dy)
                        for (int dx = 0; dx < 2; ++dx)
                            Put(expected, pen + 2 * i + dx, 100 - 6 + 2 * r + dy, a.At(r, i));
    DrawTextBigScaled(0, 50, 100, "AA A", 2.0f);
    ExpectFrame(expected);
}

TEST_F(FontTest, ScaleHalfTakesEveryOtherRowAndColumn)
{
    // The step is 131072, so only rows 0 and 2 and columns 0 and 2 of the 4 x 4 'A' are sampled.
    const TestGlyph& a = BigGlyphs().at('A');
    std::vector<std::uint8_t> expected = Frame();
    // top = trunc(100 - 1.5) = 98; advance trunc(4 x 0.5) = 2; blank trunc(3) = 3.
    for (int pen : {50, 52, 57})
        for (int j = 0; j < 2; ++j)
            for (int i = 0; i < 2; ++i)
                if (a.At(2 * j, 2 * i) != 0)
                    Put(expected, pen + i, 98 + j, a.At(2 * j, 2 * i));
    DrawTextBigScaled(0, 50, 100, "AA A", 0.5f);
    ExpectFrame(expected);
}

TEST_F(FontTest, ScaledColumnsAndAdvanceAreComputedApart)
{
    // Width 3 at 1.5: five columns drawn (3 x 65536 / 43690 rounded up) but
    // the pen moves on by four, so the next glyph overlaps by one.
    const TestGlyph& g = BigGlyphs().at('g');
    std::vector<std::uint8_t> expected = Frame();
    // The advance is trunc(3 x 1.5) = 4, so the second glyph starts at 54 and its first column
    // covers the first glyph's last one.
    PutScaled(expected, g, 50, 100, 1.5);
    PutScaled(expected, g, 54, 100, 1.5);
    DrawTextBigScaled(0, 50, 100, "gg", 1.5f);
    ExpectFrame(expected);

    // One glyph alone spans columns 50 to 54.
    std::memset(BackBuffer, kBackground, kFrameBytes);
    DrawTextBigScaled(0, 50, 100, "g", 1.5f);
    int first = kFrameWidth, last = -1;
    for (int y = 0; y < kFrameHeight; ++y)
        for (int x = 0; x < kFrameWidth; ++x)
            if (BackBuffer[y * kFrameWidth + x] != kBackground) {
                first = std::min(first, x);
                last = std::max(last, x);
            }
    EXPECT_EQ(first, 50);
    EXPECT_EQ(last, 54);
}

TEST_F(FontTest, ScalesAtOrBelowOneTwentiethDrawNothing)
{
    const std::vector<std::uint8_t> before = Frame();
    // Zero and negative scales are refused too, and even with frame 1 no highlight is drawn, so
    // blinkCounter stays 0.
    for (float scale : {0.04f, 0.0f, -2.0f}) {
        SCOPED_TRACE(scale);
        DrawTextBigScaled(1, 50, 100, "AB", scale);
        DrawTextBigCentredScaled(1, 100, "AB", scale);
        ExpectFrame(before);
        EXPECT_EQ(blinkCounter, 0);
    }
    // The float nearest 0.05 lies above the double 0.05: one source pixel,
    // on row trunc(100 - 3 x 0.05) = 99.
    ASSERT_GT(static_cast<double>(0.05f), 0.05);
    DrawTextBigScaled(0, 50, 100, "A", 0.05f);
    std::vector<std::uint8_t> expected = before;
    Put(expected, 50, 99, BigGlyphs().at('A').At(0, 0));
    ExpectFrame(expected);
}

TEST_F(FontTest, ScaledFrameFollowsTheScaledText)
{
    // The scaled box uses the big font's 26 rows above and 5 below the baseline, each multiplied
    // by the scale.
    std::vector<std::uint8_t> expected = Frame();
    PutScaled(expected, BigGlyphs().at('A'), 100, 150, 2.0);
    // (x, trunc(150 - 52), pen, trunc(150 + 10)), pen = 100 + 8.
    PutBlink(expected, 100, 98, 108, 160, false);
    DrawTextBigScaled(1, 100, 150, "A", 2.0f);
    ExpectFrame(expected);
}

TEST_F(FontTest, CentredScaledText)
{
    struct Case {
        const char* text;
        float scale;
        int x; // trunc((600 - width x scale) x 0.5)
    };
    // B at 2: (600 - 202) x 0.5 = 199; WWWM at 0.5: (600 - 300.5) x 0.5 = 149.75, truncated to
    // 149.
    const Case cases[] = {
        {"B", 2.0f, 199},
        {"WWWM", 0.5f, 149},
        {"B", 0.75f, 262},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::memset(BackBuffer, kBackground, kFrameBytes);
        std::vector<std::uint8_t> expected = Frame();
        // The model adds each glyph's scaled width and truncates the pen again; for B at 0.75 that
        // is trunc(262 + 75.75) = 337.
        int pen = c.x;
        for (const char* p = c.text; *p; ++p) {
            const TestGlyph& g = BigGlyphs().at(static_cast<unsigned char>(*p));
            PutScaled(expected, g, pen, 200, c.scale);
            pen = static_cast<int>(pen + g.width * static_cast<double>(c.scale));
        }
        DrawTextBigCentredScaled(0, 200, c.text, c.scale);
        ExpectFrame(expected);
    }
    // At 1.0 it is the plain centred text.
    std::memset(BackBuffer, kBackground, kFrameBytes);
    DrawTextBigCentred(0, 200, "AgB");
    const std::vector<std::uint8_t> plain = Frame();
    std::memset(BackBuffer, kBackground, kFrameBytes);
    DrawTextBigCentredScaled(0, 200, "AgB", 1.0f);
    ExpectFrame(plain);
}

TEST_F(FontTest, BlinkColoursSwapEveryEighthCallAtOneUnit)
{
    struct Case {
        float smoothUnits;
        std::vector<std::int32_t> counters; // after each call
    };
    // blinkCounter grows by the integer part of smoothUnits on each frame: 0.9 adds nothing, 2.5
    // adds 2 and 1.99 adds 1.
    const Case cases[] = {
        {1.0f, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17}},
        {0.9f, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {2.5f, {2, 4, 6, 8, 10, 12, 14, 16, 18}},
        {1.99f, {1, 2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.smoothUnits);
        liveClock.smoothUnits = c.smoothUnits;
        blinkCounter = 0;
        for (std::size_t call = 0; call < c.counters.size(); ++call) {
            DrawBlinkFrame(100, 100, 200, 120);
            ASSERT_EQ(blinkCounter, c.counters[call]) << "call " << call + 1;
            // Bit 3 of the counter swaps the colours, so at one unit they change every eighth
            // call, at counters 8 and 16.
            const bool swapped = (c.counters[call] & 8) != 0;
            // (99, 101) is the inner outline's top-left corner and (98, 100) the outer outline's.
            EXPECT_EQ(BackBuffer[101 * kFrameWidth + 99], swapped ? 1 : 2) << "inner, call " << call + 1;
            EXPECT_EQ(BackBuffer[100 * kFrameWidth + 98], swapped ? 2 : 1) << "outer, call " << call + 1;
        }
    }
}

TEST_F(FontTest, BlinkFrameIsClampedInsideTheFrame)
{
    struct Case {
        int x1, y1, x2, y2;
        int cx1, cy1, cx2, cy2;
    };
    // The box is clamped to x 2..597 and y 0..357, so the outer outline, two pixels out to the
    // sides and two below, still fits in 0..599 by 0..359.
    const Case cases[] = {
        {0, 0, 599, 359, 2, 0, 597, 357},
        {-50, -9, 1000, 1000, 2, 0, 597, 357},
        {10, 20, 30, 40, 10, 20, 30, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x1 << "," << c.y1 << "," << c.x2 << "," << c.y2);
        std::memset(BackBuffer, kBackground, kFrameBytes);
        std::vector<std::uint8_t> expected = Frame();
        PutBlink(expected, c.cx1, c.cy1, c.cx2, c.cy2, false);
        blinkCounter = 0;
        DrawBlinkFrame(c.x1, c.y1, c.x2, c.y2);
        ExpectFrame(expected);
    }
    // The outer outline of the whole-frame case runs on the frame's edges.
    std::memset(BackBuffer, kBackground, kFrameBytes);
    blinkCounter = 0;
    DrawBlinkFrame(0, 0, 599, 359);
    // Clamped to (2, 0, 597, 357), the outer outline runs along x 0 and 599 and y 0 and 359, in
    // colour 1.
    EXPECT_EQ(BackBuffer[0], 1);
    EXPECT_EQ(BackBuffer[599], 1);
    EXPECT_EQ(BackBuffer[359 * kFrameWidth], 1);
    EXPECT_EQ(BackBuffer[359 * kFrameWidth + 599], 1);
}

} // namespace
