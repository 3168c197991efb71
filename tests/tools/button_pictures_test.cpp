// The pictures of the Demo4 and Demo5 buttons against what the buttons show
// of them: a graphical button cuts a larger picture at its edges, so
// everything a user must read (the words, and the plate under Demo4's
// caption) has to lie inside the part shown.
#include "button_pictures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

namespace {

const art::Font& Bold()
{
    static const art::Font font(KORRIN_FONT_BOLD);
    return font;
}
const art::Font& BoldItalic()
{
    static const art::Font font(KORRIN_FONT_BOLD_ITALIC);
    return font;
}
const art::Font& Regular()
{
    static const art::Font font(KORRIN_FONT_REGULAR);
    return font;
}

struct Box {
    int left, top, right, bottom; // right and bottom one past the last pixel
};

struct ButtonPicture {
    const char* name;
    std::function<art::Canvas(const art::FontSet&, art::Lettering)> draw;
    int pictureWidth, pictureHeight, buttonWidth, buttonHeight;
    // What the launcher's button showed of the picture on screen (under
    // Xvfb, 12 pt bold captions in Liberation Sans Bold), and the row the
    // caption's letters stood on, in the picture's pixels.
    Box shown;
    int captionBaseline;
};

const ButtonPicture kPictures[] = {
    {"Demo4.cmdPlay", art::DrawDemo4Play, 642, 482, 529, 297, {59, 105, 582, 396}, 392},
    {"Demo5.cmdPlay1", art::DrawDemo5Play1, 314, 196, 273, 225, {23, 0, 290, 196}, 213},
    {"Demo5.cmdPlay2", art::DrawDemo5Play2, 302, 202, 273, 225, {17, 1, 284, 202}, 216},
};

// The focus rectangle's dots run along the first row and column shown and
// the last row and column but one; what must be read keeps clear of them.
constexpr int kClear = 2;

TEST(ButtonPictureLettering, TheViewIsWhatTheButtonShowsOnScreen)
{
    for (const ButtonPicture& p : kPictures) {
        SCOPED_TRACE(p.name);
        const art::ButtonView view = art::ViewThroughButton(p.buttonWidth, p.buttonHeight, p.pictureWidth, p.pictureHeight);
        EXPECT_EQ(view.left, p.shown.left);
        EXPECT_EQ(view.top, p.shown.top);
        EXPECT_EQ(view.right, p.shown.right);
        EXPECT_EQ(view.bottom, p.shown.bottom);
        EXPECT_EQ(view.captionBaseline, p.captionBaseline);
    }
}

TEST(ButtonPictureLettering, EverythingAUserMustReadLiesInsideWhatTheButtonShows)
{
    const art::FontSet fonts{Bold(), BoldItalic(), Regular()};
    for (const ButtonPicture& p : kPictures) {
        SCOPED_TRACE(p.name);
        const art::Canvas drawn = p.draw(fonts, art::Lettering::Drawn);
        const art::Canvas scene = p.draw(fonts, art::Lettering::LeftOut);
        ASSERT_EQ(drawn.Width(), p.pictureWidth);
        ASSERT_EQ(drawn.Height(), p.pictureHeight);
        ASSERT_EQ(scene.Width(), p.pictureWidth);
        ASSERT_EQ(scene.Height(), p.pictureHeight);

        // The pixels the lettering changes, as the picture is stored.
        const std::vector<std::uint8_t> a = drawn.ToRgb8(), b = scene.ToRgb8();
        Box ink{p.pictureWidth, p.pictureHeight, 0, 0};
        for (int y = 0; y < p.pictureHeight; ++y) {
            for (int x = 0; x < p.pictureWidth; ++x) {
                const std::size_t at = (static_cast<std::size_t>(y) * static_cast<std::size_t>(p.pictureWidth) + static_cast<std::size_t>(x)) * 3;
                if (a[at] != b[at] || a[at + 1] != b[at + 1] || a[at + 2] != b[at + 2]) {
                    ink.left = std::min(ink.left, x);
                    ink.top = std::min(ink.top, y);
                    ink.right = std::max(ink.right, x + 1);
                    ink.bottom = std::max(ink.bottom, y + 1);
                }
            }
        }
        ASSERT_LT(ink.left, ink.right) << "the lettering changed no pixel";
        SCOPED_TRACE(testing::Message() << "lettering in x " << ink.left << ".." << ink.right - 1 << ", y " << ink.top << ".."
                                        << ink.bottom - 1);
        EXPECT_GE(ink.left, p.shown.left + kClear);
        EXPECT_GE(ink.top, p.shown.top + kClear);
        EXPECT_LE(ink.right, p.shown.right - kClear);
        EXPECT_LE(ink.bottom, p.shown.bottom - kClear);
    }
}

} // namespace
