/*
 * Tests the four RLE sprite draw routines against hand-built code streams and against a pixel
 * model of each form. Every draw goes through RleTest::Run, which resets the frame to kBackground,
 * copies the codes into a Stream sized exactly to them, calls the form's routine and checks the
 * frame's guards. Sprite encodes random sprites into the same code format the hand cases use:
 * 0x00-0x7F literal, 0x80-0xFD repeat, 0xFE row end, 0xFF stream end. It also predicts the
 * finished frame, so the random test compares whole frames. Each Form's mirrorX and flipY flags
 * describe how its routine places a sprite's pixels.
 */
#include "rlesprite.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "raster_support.h"

namespace {

using raster_test::TestFrame;

// The frame is filled with this value before each draw, so any pixel still holding it was not
// written, whether it was a transparent zero or fell outside the frame.
constexpr std::uint8_t kBackground = 0xEE;

// A code stream in a block of exactly its own size, so that a sanitizer sees
// any read past its end.
class Stream {
public:
    explicit Stream(const std::vector<std::uint8_t>& codes) : bytes_(new std::uint8_t[codes.size()])
    {
        std::copy(codes.begin(), codes.end(), bytes_.get());
    }
    const std::uint8_t* data() const { return bytes_.get(); }

private:
    std::unique_ptr<std::uint8_t[]> bytes_;
};

using DrawFn = void (*)(std::int32_t, std::int32_t, const RleSprite*, const std::uint8_t*);

// Sprite::Expected reads the flags: a mirrored form puts row pixel k at x + width - 1 - k, and a
// flipped form puts stream row r at y + height - 1 - r.
struct Form {
    const char* name;
    DrawFn draw;
    bool mirrorX;
    bool flipY;
};

const Form kForms[] = {
    {"DrawRle", DrawRle, false, false},
    {"DrawRleMirrorX", DrawRleMirrorX, true, false},
    {"DrawRleFlipY", DrawRleFlipY, false, true},
    {"DrawRleFlipXY", DrawRleFlipXY, true, true},
};

// A sprite as plain pixels, its stream, and where each form puts its pixels.
struct Sprite {
    int width = 0;
    std::vector<std::vector<std::uint8_t>> rows;  // each at most width pixels

    RleSprite Size() const { return RleSprite{width, static_cast<std::int32_t>(rows.size())}; }

    // Encodes with runs chosen at random: literal runs of 1-128 bytes and
    // repeat runs of 4-129 where a value repeats.
    std::vector<std::uint8_t> Encode(std::mt19937& rng) const
    {
        std::vector<std::uint8_t> out;
        for (const auto& row : rows) {
            std::size_t k = 0;
            while (k < row.size()) {
                std::size_t same = 1;
                // Counts how many pixels from k on equal row[k], capped at 129, the longest run
                // one repeat code can carry.
                while (k + same < row.size() && row[k + same] == row[k] && same < 129)
                    ++same;
                // A run of four or more becomes a repeat code three times in four; otherwise it
                // falls to a literal, so repeated values also appear inside literal runs.
                if (same >= 4 && rng() % 4 != 0) {
                    // Repeat code is 0x7C plus the length: 4 gives 0x80 and 129 gives 0xFD, the
                    // two ends RunCodes checks by hand.
                    out.push_back(static_cast<std::uint8_t>(0x7C + same));
                    out.push_back(row[k]);
                    k += same;
                } else {
                    // Literal length is the least of the remaining pixels, a random 1-128, and
                    // 128; its code is length - 1, so always 0x00-0x7F.
                    const std::size_t len = std::min<std::size_t>({row.size() - k, 1 + rng() % 128, 128});
                    out.push_back(static_cast<std::uint8_t>(len - 1));
                    out.insert(out.end(), row.begin() + k, row.begin() + k + len);
                    k += len;
                }
            }
            // Every row gets 0xFE, even an empty one, and the whole stream ends with a single
            // 0xFF.
            out.push_back(0xFE);
        }
        out.push_back(0xFF);
        return out;
    }

    // The frame as the form should leave it.
    std::vector<std::uint8_t> Expected(const Form& f, int x, int y) const
    {
        std::vector<std::uint8_t> frame(kFrameWidth * kFrameHeight, kBackground);
        const int height = static_cast<int>(rows.size());
        for (int r = 0; r < height; ++r) {
            const int fy = f.flipY ? y + height - 1 - r : y + r;
            for (int k = 0; k < static_cast<int>(rows[r].size()); ++k) {
                // Mirroring counts from the sprite width, not the row length, so a row shorter
                // than the width ends up right-aligned.
                const int fx = f.mirrorX ? x + width - 1 - k : x + k;
                const std::uint8_t v = rows[r][k];
                // Zero pixels are transparent, and positions off the frame are clipped; both leave
                // the background in place.
                if (v != 0 && fx >= 0 && fx < kFrameWidth && fy >= 0 && fy < kFrameHeight)
                    frame[fy * kFrameWidth + fx] = v;
            }
        }
        return frame;
    }
};

class RleTest : public ::testing::Test {
protected:
    std::vector<std::uint8_t> Run(const Form& f, int x, int y, RleSprite size, const std::vector<std::uint8_t>& codes)
    {
        // Resets the whole frame so that pixels from one draw never show up in the next.
        std::fill(BackBuffer, BackBuffer + kFrameWidth * kFrameHeight, kBackground);
        Stream s(codes);
        f.draw(x, y, &size, s.data());
        EXPECT_TRUE(frame_.GuardsIntact());
        return frame_.Pixels();
    }

    // Both from and to are included.
    std::vector<std::uint8_t> RowOf(int y, int from, int to) const
    {
        std::vector<std::uint8_t> px;
        for (int x = from; x <= to; ++x)
            px.push_back(frame_.At(x, y));
        return px;
    }

    TestFrame frame_{kBackground};
};

TEST_F(RleTest, RunCodes)
{
    struct Case {
        const char* what;
        std::vector<std::uint8_t> codes;
        std::vector<std::uint8_t> row;  // expected columns 0.. of frame row 10
    };
    const std::vector<std::uint8_t> b(1, kBackground);
    // Each case draws a one-row sprite at row 10 from column 0. In the 0x81 0 case, five
    // transparent pixels (0x81 - 0x7C) are skipped, so the literal 9 lands at column 5.
    const Case cases[] = {
        {"only the end", {0xFF}, {kBackground}},
        {"0x80 7: four pixels", {0x80, 7, 0xFE, 0xFF}, {7, 7, 7, 7, kBackground}},
        {"0x00 5: one pixel", {0x00, 5, 0xFE, 0xFF}, {5, kBackground}},
        {"literal of three", {0x02, 1, 2, 3, 0xFE, 0xFF}, {1, 2, 3, kBackground}},
        {"literal zeros are transparent", {0x02, 4, 0, 6, 0xFE, 0xFF}, {4, kBackground, 6, kBackground}},
        {"repeat of 0 moves on", {0x81, 0, 0x00, 9, 0xFE, 0xFF}, {kBackground, kBackground, kBackground, kBackground,
                                                                  kBackground, 9, kBackground}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Run(kForms[0], 0, 10, RleSprite{200, 1}, c.codes);
        EXPECT_EQ(RowOf(10, 0, static_cast<int>(c.row.size()) - 1), c.row);
    }
    // 0xFD: 129 pixels.
    Run(kForms[0], 0, 10, RleSprite{200, 1}, {0xFD, 7, 0xFE, 0xFF});
    // 0xFD - 0x7C = 129 pixels fill columns 0-128, and column 129 stays untouched.
    EXPECT_EQ(RowOf(10, 0, 128), std::vector<std::uint8_t>(129, 7));
    EXPECT_EQ(frame_.At(129, 10), kBackground);
}

TEST_F(RleTest, ClippingAtTheFrameEdges)
{
    // A 10 x 1 sprite with pixels 1..10.
    const std::vector<std::uint8_t> codes{0x09, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 0xFE, 0xFF};
    const RleSprite size{10, 1};
    struct Case {
        const Form* form;
        int x;
        int from;                         // first frame column expected
        std::vector<std::uint8_t> pixels; // on the columns from there
    };
    // At x = 595 the last five sprite columns fall off the right edge, and at x = -5 the first
    // five fall off the left edge. The mirrored forms show the surviving pixels in reverse order.
    const Case cases[] = {
        {&kForms[0], 595, 595, {1, 2, 3, 4, 5}},
        {&kForms[1], 595, 595, {10, 9, 8, 7, 6}},
        {&kForms[0], -5, 0, {6, 7, 8, 9, 10}},
        {&kForms[1], -5, 0, {5, 4, 3, 2, 1}},
        {&kForms[2], -5, 0, {6, 7, 8, 9, 10}},
        {&kForms[3], 595, 595, {10, 9, 8, 7, 6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.form->name) + " x=" + std::to_string(c.x));
        const std::vector<std::uint8_t> drawn = Run(*c.form, c.x, 20, size, codes);
        std::vector<std::uint8_t> expected(kFrameWidth * kFrameHeight, kBackground);
        std::copy(c.pixels.begin(), c.pixels.end(), expected.begin() + 20 * kFrameWidth + c.from);
        EXPECT_EQ(drawn, expected);
    }
}

TEST_F(RleTest, RowsAboveAndBelowTheFrameAreParsedOnly)
{
    // Eight rows; row r holds r transparent pixels (a literal run of zeros),
    // then one pixel of value r + 1, so it shows at column r.
    std::vector<std::uint8_t> codes;
    // Row r's literal, code r - 1, holds r zeros; then 0x00 r+1 puts one visible pixel at column
    // r.
    for (int r = 0; r < 8; ++r) {
        if (r > 0) {
            codes.push_back(static_cast<std::uint8_t>(r - 1));
            codes.insert(codes.end(), r, 0);
        }
        codes.insert(codes.end(), {0x00, static_cast<std::uint8_t>(r + 1), 0xFE});
    }
    codes.push_back(0xFF);
    const RleSprite size{20, 8};
    const auto count = [this]() {
        int drawn = 0;
        for (int y = 0; y < kFrameHeight; ++y)
            for (int x = 0; x < kFrameWidth; ++x)
                drawn += frame_.At(x, y) != kBackground;
        return drawn;
    };
    // y = -2: the third row lands on row 0.
    Run(kForms[0], 0, -2, size, codes);
    // Stream rows 0 and 1 lie above the frame, so stream row r shows at frame row r - 2, and six
    // pixels are drawn in all.
    for (int r = 2; r < 8; ++r)
        EXPECT_EQ(frame_.At(r, r - 2), r + 1) << "stream row " << r;
    EXPECT_EQ(count(), 6);
    // Flipped at y = 355: rows 0-2 belong to rows 362-360; row 3 lands on 359.
    Run(kForms[2], 0, 355, size, codes);
    // With height 8 at y = 355, stream row r goes to frame row 362 - r, so only rows 3-7 show:
    // five pixels.
    for (int r = 3; r < 8; ++r)
        EXPECT_EQ(frame_.At(r, 362 - r), r + 1) << "stream row " << r;
    EXPECT_EQ(count(), 5);
}

TEST_F(RleTest, MirroredRowsArePaddedToTheWidth)
{
    // A row of 6 pixels in a sprite 10 wide at x = 0 lands on columns 4-9.
    Run(kForms[1], 0, 30, RleSprite{10, 1}, {0x05, 1, 2, 3, 4, 5, 6, 0xFE, 0xFF});
    // Pixel k of the row goes to column 9 - k, so 1 lands at column 9 and 6 at column 4.
    EXPECT_EQ(RowOf(30, 0, 10), (std::vector<std::uint8_t>{kBackground, kBackground, kBackground, kBackground, 6, 5,
                                                            4, 3, 2, 1, kBackground}));
    // A row cut short by 0xFF is drawn by the straight forms only.
    const std::vector<std::uint8_t> open{0x01, 1, 2, 0xFF};
    for (const Form& f : kForms) {
        SCOPED_TRACE(f.name);
        Run(f, 100, 30, RleSprite{10, 1}, open);
        // Straight forms put 1 and 2 at columns 100-101, and mirrored ones would put them at
        // 109-108; only the straight forms are expected to show anything.
        EXPECT_EQ(frame_.At(100, 30) != kBackground || frame_.At(109, 30) != kBackground, !f.mirrorX);
    }
}

TEST_F(RleTest, SpritesWhollyOutsideReadNothing)
{
    const RleSprite size{10, 4};
    for (const Form& f : kForms) {
        SCOPED_TRACE(f.name);
        // A null stream: any read would fault.
        f.draw(600, 0, &size, nullptr);
        // x = -10 with width 10 and y = -4 with height 4 end just before the first column and row;
        // x = 600 and y = 360 start just past the last ones.
        f.draw(-10, 0, &size, nullptr);
        f.draw(0, 360, &size, nullptr);
        f.draw(0, -4, &size, nullptr);
        EXPECT_TRUE(frame_.GuardsIntact());
    }
}

TEST_F(RleTest, DrawingStopsWhereTheFrameEnds)
{
    // Rows beyond the frame's last row are never read: the stream below ends
    // after the rows that fit (rows 355-359), with no end code.
    std::vector<std::uint8_t> codes;
    for (int r = 0; r < 5; ++r)
        codes.insert(codes.end(), {0x00, 9, 0xFE});
    // Stream rows 0-4 fill frame rows 355-359 and rows 5-9 lie below the frame. Because Stream is
    // sized exactly, reading those rows would run past the block.
    Run(kForms[0], 0, 355, RleSprite{4, 10}, codes);
    EXPECT_EQ(frame_.At(0, 359), 9);
    // Flipped at y = -5 with height 10, stream row r goes to frame row 4 - r. Rows 0-4 land on
    // rows 4 down to 0, and rows 5-9 lie above the frame, again unread.
    Run(kForms[2], 0, -5, RleSprite{4, 10}, codes);
    EXPECT_EQ(frame_.At(0, 0), 9);
    EXPECT_EQ(frame_.At(0, 4), 9);
}

TEST_F(RleTest, RandomSpritesLandWhereTheFormsSay)
{
    // The fixed seed makes every run identical, so the sprite number in a failure message can be
    // reproduced.
    std::mt19937 rng(31337);
    for (int i = 0; i < 400; ++i) {
        for (const Form& f : kForms) {
            Sprite sprite;
            sprite.width = 1 + static_cast<int>(rng() % (f.mirrorX ? 256 : 600));
            const int height = 1 + static_cast<int>(rng() % 80);
            for (int r = 0; r < height; ++r) {
                // Row lengths run from 0 to the width, so empty and short rows occur. The value
                // changes on about one pixel in five, and a new value is zero one time in three,
                // which gives both transparent and repeated runs.
                const int length = static_cast<int>(rng() % (sprite.width + 1));
                std::vector<std::uint8_t> row(length);
                std::uint8_t v = 0;
                for (auto& px : row) {
                    if (rng() % 5 == 0)
                        v = rng() % 3 == 0 ? 0 : static_cast<std::uint8_t>(rng());
                    px = v;
                }
                sprite.rows.push_back(row);
            }
            // x spans -width to 799 - width and y spans -height to 499 - height, so sprites land
            // inside the frame, across an edge, or wholly outside.
            const int x = static_cast<int>(rng() % 800) - sprite.width;
            const int y = static_cast<int>(rng() % 500) - height;
            const std::vector<std::uint8_t> codes = sprite.Encode(rng);
            // ASSERT stops at the first failing sprite, so one fault reports once instead of for
            // every later sprite.
            ASSERT_EQ(Run(f, x, y, sprite.Size(), codes), sprite.Expected(f, x, y))
                << f.name << " sprite " << i << " " << sprite.width << "x" << height << " at " << x << "," << y;
        }
    }
}

}  // namespace
