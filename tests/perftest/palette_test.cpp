/*
 * Tests the palette layer on the memory backend: init_palette creating a palette for the primary
 * surface, PaletteSet keeping a shadow copy and uploading at once, PaletteStore and
 * PaletteSetDeferred writing the shadow with PaletteFlush uploading later, and PaletteTint lifting
 * colours after a vertical blank wait. Uploads are read back as the backend's trace lines
 * beginning "SetEntries". Each test opens a window or full screen and brings up the display and
 * palette through Up before working the palette functions.
 */
#include "palette.h"

#include "platform_test_support.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using plattest::PlatformTest;
using ::testing::ElementsAre;

// 256 distinct colours as red, green, blue triplets.
std::vector<std::uint8_t> Colours(int seed)
{
    // Green is 255 - i, so all 256 entries differ; red and blue wrap through the byte cast, so
    // seed 5 makes colour 2 (7, 253, 11).
    std::vector<std::uint8_t> p(768);
    for (int i = 0; i < 256; ++i) {
        p[3 * i] = static_cast<std::uint8_t>(i + seed);
        p[3 * i + 1] = static_cast<std::uint8_t>(255 - i);
        p[3 * i + 2] = static_cast<std::uint8_t>(i * 3 + seed);
    }
    return p;
}

class PaletteTest : public PlatformTest {
protected:
    // Both display and palette set-up must report 1, or the test stops here.
    void Up(bool debug)
    {
        OpenWindow(debug);
        ASSERT_EQ(init_dd(), 1);
        ASSERT_EQ(init_palette(), 1);
    }

    // The colours the display shows now.
    const std::array<PALETTEENTRY, 256>& Shown() const { return backend.screen().palette; }

    std::vector<std::string> Uploads() const
    {
        std::vector<std::string> r;
        // rfind with start 0 only matches at the front, so this keeps the lines that begin with
        // "SetEntries".
        for (const std::string& t : backend.trace)
            if (t.rfind("SetEntries", 0) == 0)
                r.push_back(t);
        return r;
    }
};

TEST_F(PaletteTest, PalettisedScreenGetsABlackPaletteOnThePrimarySurface)
{
    for (bool debug : {false, true}) {
        SCOPED_TRACE(debug ? "window" : "full screen");
        // A fresh backend each round keeps traces apart, and the mark below limits the check to
        // the calls init_palette makes.
        plattest::ResetPlatformGlobals();
        MemoryBackend fresh;
        fresh.Install();
        OpenWindow(debug);
        ASSERT_EQ(init_dd(), 1);
        const std::size_t mark = fresh.trace.size();
        EXPECT_EQ(init_palette(), 1);
        EXPECT_THAT(std::vector<std::string>(fresh.trace.begin() + static_cast<std::ptrdiff_t>(mark), fresh.trace.end()),
                    ElementsAre("GetDC", "GetDeviceCaps 38", "CreatePalette flags=0x44", "SetPalette", "ReleaseDC"));
        EXPECT_NE(ScreenObjects.palette, nullptr);
        EXPECT_TRUE(fresh.screen().hasPalette);
        // Every entry, flags included, starts black.
        for (const PALETTEENTRY& e : fresh.screen().palette) {
            EXPECT_EQ(e.peRed | e.peGreen | e.peBlue | e.peFlags, 0);
        }
    }
}

TEST_F(PaletteTest, TrueColourDesktopGetsNoPaletteInTheWindow)
{
    // A windowed, non-palettised desktop gets no palette, yet the device context is still
    // released.
    backend.palettisedDesktop = false;
    Up(true);
    EXPECT_EQ(ScreenObjects.palette, nullptr);
    EXPECT_FALSE(Traced("CreatePalette flags=0x44"));
    EXPECT_TRUE(Traced("ReleaseDC"));
    // The shadow still records what is set.
    const std::vector<std::uint8_t> p = Colours(1);
    PaletteSet(0, 256, p.data());
    std::vector<std::uint8_t> out(768);
    PaletteGet(out.data());
    EXPECT_EQ(out, p);
    EXPECT_TRUE(Uploads().empty());
}

TEST_F(PaletteTest, FullScreenIsPalettisedWhateverTheDesktop)
{
    backend.palettisedDesktop = false;
    Up(false);
    EXPECT_NE(ScreenObjects.palette, nullptr);
}

TEST_F(PaletteTest, SetStoresTheShadowReversedAndUploadsAtOnce)
{
    Up(false);
    const std::vector<std::uint8_t> p = Colours(5);
    PaletteSet(0, 256, p.data());
    EXPECT_THAT(Uploads(), ElementsAre("SetEntries flags=0 first=0 count=256"));
    // The shadow holds blue, green, red, while the upload keeps red, green, blue with flags 0.
    for (int i = 0; i < 256; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(PaletteShadow.colours[i][0], p[3 * i + 2]); // blue first
        EXPECT_EQ(PaletteShadow.colours[i][1], p[3 * i + 1]);
        EXPECT_EQ(PaletteShadow.colours[i][2], p[3 * i]);
        EXPECT_EQ(Shown()[i].peRed, p[3 * i]);
        EXPECT_EQ(Shown()[i].peGreen, p[3 * i + 1]);
        EXPECT_EQ(Shown()[i].peBlue, p[3 * i + 2]);
        EXPECT_EQ(Shown()[i].peFlags, 0);
    }
    std::vector<std::uint8_t> out(768);
    PaletteGet(out.data());
    EXPECT_EQ(out, p);
}

TEST_F(PaletteTest, PartialSetTouchesOnlyItsRange)
{
    Up(false);
    const std::vector<std::uint8_t> all = Colours(0);
    PaletteSet(0, 256, all.data());
    const std::uint8_t three[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    // Only entries 10 to 12 change; entry 11 gets red 4 from the second triplet, and entry 13
    // keeps its full-palette value.
    PaletteSet(10, 3, three);
    EXPECT_EQ(Uploads().back(), "SetEntries flags=0 first=10 count=3");
    std::vector<std::uint8_t> out(768);
    PaletteGet(out.data());
    for (int i = 0; i < 256; ++i) {
        SCOPED_TRACE(i);
        for (int c = 0; c < 3; ++c) {
            const int expected = (i >= 10 && i < 13) ? three[3 * (i - 10) + c] : all[3 * i + c];
            EXPECT_EQ(out[3 * i + c], expected);
        }
    }
    EXPECT_EQ(Shown()[11].peRed, 4);
    EXPECT_EQ(Shown()[13].peRed, all[3 * 13]);
}

TEST_F(PaletteTest, BrightnessRaisesUploadsButNotTheShadow)
{
    Up(false);
    struct Case {
        int brightness;
        std::uint8_t component;
        std::uint8_t uploaded;
    };
    // Each upload is component plus 16 times the brightness, capped at 255: 100 + 16 = 116, 238 +
    // 16 = 254, 239 + 16 = 255, 10 + 240 = 250, and 0 + 256 is cut to 255; the shadow keeps the
    // raw component.
    const Case cases[] = {{0, 100, 100}, {1, 100, 116}, {1, 250, 255}, {1, 239, 255},
                          {1, 238, 254}, {2, 0, 32},    {15, 10, 250}, {16, 0, 255}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.brightness << ":" << int(c.component));
        paletteBrightness = c.brightness;
        const std::uint8_t rgb[3] = {c.component, c.component, c.component};
        PaletteSet(42, 1, rgb);
        EXPECT_EQ(Shown()[42].peRed, c.uploaded);
        EXPECT_EQ(Shown()[42].peGreen, c.uploaded);
        EXPECT_EQ(Shown()[42].peBlue, c.uploaded);
        std::vector<std::uint8_t> out(768);
        PaletteGet(out.data());
        EXPECT_EQ(out[3 * 42], c.component);
    }
}

TEST_F(PaletteTest, StoreWritesTheShadowOnly)
{
    Up(false);
    PaletteShadow.pendingFirst = 3;
    PaletteShadow.pendingCount = 4;
    const std::uint8_t rgb[3] = {10, 20, 30};
    // Index 2 of a shadow entry is red, so red 10 lands there; the pending range and the screen
    // stay as they were.
    PaletteStore(7, 1, rgb);
    EXPECT_TRUE(Uploads().empty());
    EXPECT_EQ(PaletteShadow.colours[7][2], 10);
    EXPECT_EQ(PaletteShadow.pendingFirst, 3);
    EXPECT_EQ(PaletteShadow.pendingCount, 4);
}

TEST_F(PaletteTest, DeferredRangesMergeIntoTheWholePalette)
{
    Up(false);
    const std::vector<std::uint8_t> p = Colours(9);
    struct Case {
        const char* name;
        std::vector<std::pair<int, int>> sets; // (first, count) in order
        std::vector<std::string> uploads;
    };
    // A single pending range is uploaded as itself; two separate ranges are merged into the whole
    // palette; with nothing pending, or only a count of 0, the flush makes no platform call.
    const Case cases[] = {
        {"one range", {{5, 4}}, {"SetEntries flags=0 first=5 count=4"}},
        {"two ranges", {{10, 10}, {40, 2}}, {"SetEntries flags=0 first=0 count=256"}},
        {"nothing set", {}, {}},
        {"count 0 while nothing waits", {{12, 0}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared per case so each case sees only its own calls.
        backend.trace.clear();
        for (const auto& [first, count] : c.sets)
            PaletteSetDeferred(first, count, p.data() + 3 * first);
        EXPECT_TRUE(Uploads().empty()); // nothing reaches the screen before the flush
        PaletteFlush();
        EXPECT_EQ(Uploads(), c.uploads);
        EXPECT_EQ(PaletteShadow.pendingCount, 0);
        if (c.uploads.empty())
            EXPECT_TRUE(backend.trace.empty()); // no platform call at all
        else
            EXPECT_EQ(PaletteShadow.pendingFirst, 0);
    }
    EXPECT_EQ(Shown()[41].peRed, p[3 * 41]);
    EXPECT_EQ(Shown()[6].peBlue, p[3 * 6 + 2]);
}

TEST_F(PaletteTest, FlushWithoutPaletteStillClearsThePendingRange)
{
    backend.palettisedDesktop = false;
    Up(true);
    const std::uint8_t rgb[6] = {1, 2, 3, 4, 5, 6};
    PaletteSetDeferred(3, 2, rgb);
    EXPECT_EQ(PaletteShadow.pendingCount, 2);
    // Even without a palette to upload to, the flush empties the pending range.
    PaletteFlush();
    EXPECT_EQ(PaletteShadow.pendingCount, 0);
    EXPECT_TRUE(Uploads().empty());
}

TEST_F(PaletteTest, TintWaitsForTheBlankAndLeavesColourZeroAndTheShadow)
{
    Up(false);
    std::vector<std::uint8_t> p = Colours(3);
    p[0] = 9;
    p[1] = 9;
    p[2] = 9;
    PaletteSet(0, 256, p.data());
    struct Case {
        int amount;
        int redExtra;
        int brightness;
    };
    // Each upload adds amount + 16 * brightness to every component and redExtra to red alone,
    // capped at 255: amount 20 and redExtra 5 lift red 50 to 75 and green 50 to 70.
    const Case cases[] = {{0, 0, 0}, {0, 255, 0}, {20, 5, 0}, {10, 0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.amount << "," << c.redExtra << "," << c.brightness);
        paletteBrightness = c.brightness;
        PaletteSet(0, 256, p.data());
        PaletteShadow.pendingCount = 5;
        // The blank status reads 0, 0, then 1, so the tint polls three times before uploading
        // entries 1 to 255 and leaves colour 0 alone.
        backend.verticalBlankScript = {0, 0, 1};
        backend.trace.clear();
        PaletteTint(c.amount, c.redExtra);
        EXPECT_THAT(backend.trace, ElementsAre("GetVerticalBlankStatus", "GetVerticalBlankStatus",
                                               "GetVerticalBlankStatus", "SetEntries flags=0 first=1 count=255"));
        EXPECT_EQ(PaletteShadow.pendingCount, 0);
        const int a = c.amount + 16 * c.brightness;
        auto lift = [](int v) { return v < 255 ? v : 255; };
        // Colour 0 keeps the brightness-lifted 9 from the full upload just before the tint.
        EXPECT_EQ(Shown()[0].peRed, lift(9 + 16 * c.brightness)); // colour 0 keeps its last upload
        for (int i = 1; i < 256; ++i) {
            ASSERT_EQ(Shown()[i].peRed, lift(p[3 * i] + a + c.redExtra)) << i;
            ASSERT_EQ(Shown()[i].peGreen, lift(p[3 * i + 1] + a)) << i;
            ASSERT_EQ(Shown()[i].peBlue, lift(p[3 * i + 2] + a)) << i;
            ASSERT_EQ(Shown()[i].peFlags, 0) << i;
        }
        std::vector<std::uint8_t> out(768);
        PaletteGet(out.data());
        // The tint changes only the screen; the shadow still reads back the colours last set.
        EXPECT_EQ(out, p);
    }
}

TEST_F(PaletteTest, TintWithRedExtraMaximisesRed)
{
    Up(false);
    const std::vector<std::uint8_t> p = Colours(77);
    PaletteSet(0, 256, p.data());
    PaletteTint(0, 255);
    for (int i = 1; i < 256; ++i)
        ASSERT_EQ(Shown()[i].peRed, 255) << i;
    // Colour 0 is outside the tint, so it keeps its red of 77.
    EXPECT_EQ(Shown()[0].peRed, p[0]);
}

TEST_F(PaletteTest, TintWithoutPaletteNeitherWaitsNorUploads)
{
    backend.palettisedDesktop = false;
    Up(true);
    backend.trace.clear();
    // A script is queued only to show that, with no palette, the status is never polled.
    backend.verticalBlankScript = {0, 0, 0, 0};
    PaletteTint(10, 10);
    EXPECT_TRUE(backend.trace.empty());
}

TEST_F(PaletteTest, RangesPastTheEndAreIgnored)
{
    Up(false);
    const std::vector<std::uint8_t> p = Colours(1);
    PaletteSet(0, 256, p.data());
    backend.trace.clear();
    // 250 + 10 and 0 + 257 pass 256 and the first index -1 lies before 0; each such call is
    // dropped whole, with no partial write, no platform call and nothing left pending.
    const std::vector<std::uint8_t> big(3 * 300, 0xEE);
    PaletteSet(250, 10, big.data());
    PaletteStore(-1, 2, big.data());
    PaletteSetDeferred(0, 257, big.data());
    EXPECT_TRUE(backend.trace.empty());
    EXPECT_EQ(PaletteShadow.pendingCount, 0);
    std::vector<std::uint8_t> out(768);
    PaletteGet(out.data());
    EXPECT_EQ(out, p);
}

} // namespace
