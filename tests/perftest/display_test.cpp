/*
 * Checks the DirectDraw display layer against a MemoryBackend that logs each call into a trace and
 * keeps the visible 640x480 screen, so tests can check both the order of calls and the resulting
 * pixels. A 600x360 frame is expected at (20, 60) on that screen. Most tests open the window and
 * DirectDraw through Open. Cases that need a different backend reset the platform globals and
 * configure a fresh MemoryBackend before installing it. They then set debugWindowMode and call
 * init_application, init_instance and init_dd in that order. Debug window mode uses the primary
 * surface alone, while full screen uses a flipping pair with a back buffer.
 */
#include "display.h"

#include "platform_test_support.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using plattest::Pattern;
using plattest::PlatformTest;
using plattest::TestFrame;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

class DisplayTest : public PlatformTest {
protected:
    // Window and DirectDraw up, nothing cleared yet.
    int Open(bool debug)
    {
        OpenWindow(debug);
        return init_dd();
    }

    std::vector<std::string> SurfaceRequests() const
    {
        // Keeps the trace entries that begin with "CreateSurface"; rfind at position 0 matches
        // only a prefix.
        std::vector<std::string> r;
        for (const std::string& t : backend.trace)
            if (t.rfind("CreateSurface", 0) == 0)
                r.push_back(t);
        return r;
    }

    // The screen shows frame at (20, 60) and colour `border` elsewhere.
    void ExpectFrameOnScreen(const TestFrame& frame, int border) const
    {
        // Reports only the first wrong pixel and then returns, so a misplaced frame adds one
        // failure instead of thousands; the ASSERTs on screen size return from this helper, not
        // from the test.
        const MemoryBackend::Screen& s = backend.screen();
        ASSERT_EQ(s.width, 640);
        ASSERT_EQ(s.height, 480);
        for (int y = 0; y < 480; ++y) {
            for (int x = 0; x < 640; ++x) {
                const bool inside = x >= 20 && x < 620 && y >= 60 && y < 420;
                const int expected = inside ? frame.At(x - 20, y - 60) : border;
                if (s.At(x, y) != expected) {
                    ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << int(s.At(x, y)) << ", expected "
                                  << expected;
                    return;
                }
            }
        }
    }

    // Flips the two buffers once more, to look at the other one.
    void FlipOnce() { ASSERT_EQ(ScreenObjects.primarySurface->Flip(nullptr, DDFLIP_WAIT), DD_OK); }
};

// Requests in the backend's trace format: the first asks for one back buffer, and the other two
// ask for none and differ only in their caps value.
const char kAttempt1[] = "CreateSurface flags=0x21 backbuffers=1 caps=0x4218";
const char kAttempt2[] = "CreateSurface flags=0x1 backbuffers=0 caps=0x4200";
const char kAttempt3[] = "CreateSurface flags=0x1 backbuffers=0 caps=0x200";

// ---------------------------------------------------------------------------
// init_dd

TEST_F(DisplayTest, PrimarySurfaceAttemptsFallBackInOrder)
{
    // Each case sets a fault on the backend before it is installed. It then lists the requests
    // expected in order, init_dd's result, the flipping flag and the lines expected in debug.err.
    struct Case {
        const char* name;
        void (*fault)(MemoryBackend&);
        bool debug;
        std::vector<std::string> attempts;
        int result;
        int flipping;
        std::vector<std::string> lines;
    };
    // Full screen falls back from the first request to the second and third, while window mode
    // makes only the third. When every request fails, init_dd returns 0 and logs the code in hex,
    // for example 8876017C for DDERR_OUTOFVIDEOMEMORY.
    const Case cases[] = {
        {"flipping pair granted", [](MemoryBackend&) {}, false, {kAttempt1}, 1, 1, {}},
        {"no flipping hardware", [](MemoryBackend& b) { b.faults.noFlippingSurface = true; }, false,
         {kAttempt1, kAttempt2}, 1, 0, {}},
        {"no video memory", [](MemoryBackend& b) { b.faults.noVideoMemorySurface = true; }, false,
         {kAttempt1, kAttempt2, kAttempt3}, 1, 0, {}},
        {"every request refused", [](MemoryBackend& b) { b.faults.everySurface = DDERR_OUTOFVIDEOMEMORY; }, false,
         {kAttempt1, kAttempt2, kAttempt3}, 0, 0, {"CreateSurface failed: 8876017C"}},
        {"every request refused, generic", [](MemoryBackend& b) { b.faults.everySurface = DDERR_GENERIC; }, false,
         {kAttempt1, kAttempt2, kAttempt3}, 0, 0, {"CreateSurface failed: 80004005"}},
        {"window: one attempt", [](MemoryBackend&) {}, true, {kAttempt3}, 1, 0, {}},
        {"window: the one attempt refused", [](MemoryBackend& b) { b.faults.everySurface = DDERR_NODIRECTDRAWHW; },
         true, {kAttempt3}, 0, 0, {"CreateSurface failed: 88760231"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case runs in its own directory, so the debug.err it reads holds only this case's
        // lines.
        coretest::TempDir runDir;
        coretest::ScopedCwd inRunDir(runDir.path());
        // Globals are reset and the fault is set before Install, so init_dd sees this case's
        // backend from its first call.
        plattest::ResetPlatformGlobals();
        MemoryBackend fresh;
        c.fault(fresh);
        fresh.Install();
        debugWindowMode = c.debug ? 1 : 0;
        ASSERT_NE(init_application(nullptr), 0);
        ASSERT_EQ(init_instance(nullptr, 10), 1);

        EXPECT_EQ(init_dd(), c.result);
        std::vector<std::string> attempts;
        for (const std::string& t : fresh.trace)
            if (t.rfind("CreateSurface", 0) == 0)
                attempts.push_back(t);
        EXPECT_THAT(attempts, ElementsAreArray(c.attempts));
        EXPECT_EQ(ScreenObjects.flipping, c.flipping);
        EXPECT_THAT(coretest::SplitLines(coretest::ReadFile(runDir.File("debug.err"))), ElementsAreArray(c.lines));
        if (c.result == 1) {
            // With a flipping pair, drawing goes to the back surface, otherwise straight to the
            // primary, and a back surface exists only when flipping.
            EXPECT_EQ(ScreenObjects.drawSurface, c.flipping ? ScreenObjects.backSurface : ScreenObjects.primarySurface);
            EXPECT_EQ(ScreenObjects.backSurface != nullptr, c.flipping == 1);
        }
    }
}

TEST_F(DisplayTest, CapabilitiesComeFromTheDriver)
{
    // driverCaps must carry the backend's video memory and caps, the HEL caps must report
    // DDCAPS_NOHARDWARE, and both structures come back with dwSize 316.
    backend.videoMemoryTotal = 4194304;
    backend.displayCaps = DDCAPS_BLT | DDCAPS_BANKSWITCHED;
    ASSERT_EQ(Open(false), 1);
    EXPECT_EQ(ScreenObjects.driverCaps.dwSize, 316u);
    EXPECT_EQ(ScreenObjects.helCaps.dwSize, 316u);
    EXPECT_EQ(ScreenObjects.driverCaps.dwVidMemTotal, 4194304u);
    EXPECT_NE(ScreenObjects.driverCaps.dwCaps & DDCAPS_BANKSWITCHED, 0u);
    EXPECT_NE(ScreenObjects.helCaps.dwCaps & DDCAPS_NOHARDWARE, 0u);
}

TEST_F(DisplayTest, WindowModeNeverChangesTheDisplayMode)
{
    // In window mode the display mode is never set, and SetCooperativeLevel with 0x8 is traced
    // twice.
    ASSERT_EQ(Open(true), 1);
    EXPECT_FALSE(Traced("SetDisplayMode 640x480x8"));
    EXPECT_EQ(CountTraced("SetCooperativeLevel 0x8"), 2);
    EXPECT_FALSE(backend.modeSet);
}

// ---------------------------------------------------------------------------
// PresentFrame

TEST_F(DisplayTest, FrameLandsAtTwentySixtyWhateverThePitch)
{
    // The four pitchExtra values, each in both modes, must all give the same picture, so where a
    // row lands cannot depend on a fixed row length.
    for (LONG extra : {LONG{0}, LONG{3}, LONG{64}, LONG{200}}) {
        for (bool debug : {false, true}) {
            SCOPED_TRACE(testing::Message() << "pitch extra " << extra << (debug ? " window" : " full screen"));
            plattest::ResetPlatformGlobals();
            MemoryBackend fresh;
            fresh.pitchExtra = extra;
            fresh.Install();
            debugWindowMode = debug ? 1 : 0;
            ASSERT_NE(init_application(nullptr), 0);
            ASSERT_EQ(init_instance(nullptr, 10), 1);
            ASSERT_EQ(init_dd(), 1);
            ClearScreen();
            TestFrame frame;
            frame.Fill([](int x, int y) { return Pattern(x, y); });
            const int shownBefore = fresh.showCount;
            PresentFrame();
            EXPECT_GT(fresh.showCount, shownBefore);
            const MemoryBackend::Screen& s = fresh.screen();
            bool same = true;
            for (int y = 0; y < 480 && same; ++y)
                for (int x = 0; x < 640 && same; ++x) {
                    const bool inside = x >= 20 && x < 620 && y >= 60 && y < 420;
                    // Outside the frame the screen must still be 0, as ClearScreen left it.
                    same = s.At(x, y) == (inside ? frame.At(x - 20, y - 60) : 0);
                }
            EXPECT_TRUE(same);
        }
    }
}

TEST_F(DisplayTest, FlippingPresentsThroughTheBackBuffer)
{
    ASSERT_EQ(Open(false), 1);
    ClearScreen();
    TestFrame frame;
    frame.Fill([](int x, int y) { return Pattern(x, y, 1); });
    std::size_t mark = backend.trace.size();
    PresentFrame();
    // Full screen checks for a lost surface first, then locks the back buffer, writes it, unlocks
    // it and flips.
    EXPECT_THAT(TraceFrom(mark), ElementsAre("IsLost", "Lock back flags=0x1", "Unlock back", "Flip flags=0x1"));
    ExpectFrameOnScreen(frame, 0);

    // The next frame goes into the other buffer; both keep black borders.
    TestFrame second;
    second.Fill([](int x, int y) { return Pattern(x, y, 2); });
    PresentFrame();
    ExpectFrameOnScreen(second, 0);
    // One more flip shows the first frame again, so each present wrote only the buffer that was
    // hidden at the time.
    FlipOnce();
    TestFrame first;
    first.Fill([](int x, int y) { return Pattern(x, y, 1); });
    ExpectFrameOnScreen(first, 0);
}

TEST_F(DisplayTest, WindowModeCopiesStraightToTheScreen)
{
    ASSERT_EQ(Open(true), 1);
    ClearScreen();
    TestFrame frame;
    frame.Fill([](int x, int y) { return Pattern(x, y, 3); });
    const std::size_t mark = backend.trace.size();
    PresentFrame();
    // Window mode locks and writes the primary itself, with no flip.
    EXPECT_THAT(TraceFrom(mark), ElementsAre("IsLost", "Lock primary flags=0x1", "Unlock primary"));
    ExpectFrameOnScreen(frame, 0);
}

TEST_F(DisplayTest, LostSurfaceIsRestoredBeforeTheFrame)
{
    ASSERT_EQ(Open(false), 1);
    ClearScreen();
    TestFrame frame;
    frame.Fill([](int x, int y) { return Pattern(x, y, 4); });
    // LoseSurfaces makes the next IsLost report lost, and Restore must come before the lock for
    // the frame to appear.
    backend.LoseSurfaces();
    const std::size_t mark = backend.trace.size();
    PresentFrame();
    EXPECT_THAT(TraceFrom(mark),
                ElementsAre("IsLost (lost)", "Restore", "Lock back flags=0x1", "Unlock back", "Flip flags=0x1"));
    ExpectFrameOnScreen(frame, 0);
}

TEST_F(DisplayTest, SurfaceThatStaysLostDropsOnlyThatFrame)
{
    ASSERT_EQ(Open(false), 1);
    ClearScreen();
    TestFrame frame;
    frame.Fill([](int x, int y) { return Pattern(x, y, 5); });
    PresentFrame();
    ExpectFrameOnScreen(frame, 0);

    // When restore fails, the lock is still attempted, but nothing is unlocked or flipped, so the
    // frame is dropped and the earlier picture stays.
    backend.LoseSurfaces();
    backend.faults.restoreFails = true;
    TestFrame dropped;
    dropped.Fill([](int, int) { return 0x44; });
    std::size_t mark = backend.trace.size();
    PresentFrame();
    EXPECT_THAT(TraceFrom(mark), ElementsAre("IsLost (lost)", "Restore", "Lock back flags=0x1"));
    ExpectFrameOnScreen(frame, 0); // still the earlier picture

    // Once restore works again, the next present shows the frame content current at that moment.
    backend.faults.restoreFails = false;
    PresentFrame();
    ExpectFrameOnScreen(dropped, 0);
}

TEST_F(DisplayTest, RefusedLockDropsTheFrame)
{
    for (bool debug : {false, true}) {
        SCOPED_TRACE(debug ? "window" : "full screen");
        plattest::ResetPlatformGlobals();
        MemoryBackend fresh;
        fresh.Install();
        debugWindowMode = debug ? 1 : 0;
        ASSERT_NE(init_application(nullptr), 0);
        ASSERT_EQ(init_instance(nullptr, 10), 1);
        ASSERT_EQ(init_dd(), 1);
        ClearScreen();
        TestFrame frame;
        frame.Fill([](int x, int y) { return Pattern(x, y, 6); });
        // One lock is refused: the trace ends at that Lock and showCount does not change.
        fresh.faults.refuseLocks = 1;
        const int shown = fresh.showCount;
        const std::size_t mark = fresh.trace.size();
        PresentFrame();
        const std::vector<std::string> after(fresh.trace.begin() + static_cast<std::ptrdiff_t>(mark), fresh.trace.end());
        ASSERT_EQ(after.size(), 2u);
        EXPECT_EQ(after[0], "IsLost");
        EXPECT_EQ(after[1].rfind("Lock", 0), 0u);
        EXPECT_EQ(fresh.showCount, shown);
        // The next present succeeds, and the corners (20,60) and (619,419) hold frame pixels (0,0)
        // and (599,359).
        PresentFrame(); // the next one goes through
        EXPECT_EQ(fresh.screen().At(20, 60), frame.At(0, 0));
        EXPECT_EQ(fresh.screen().At(619, 419), frame.At(599, 359));
    }
}

// ---------------------------------------------------------------------------
// ClearScreen

TEST_F(DisplayTest, ClearScreenBlackensBothBuffers)
{
    ASSERT_EQ(Open(false), 1);
    // Before the clear, the buffers hold whatever display memory held.
    FlipOnce();
    EXPECT_EQ(backend.screen().At(0, 0), 0xCD);
    ClearScreen();
    // After ClearScreen, each of the two buffers is checked in turn, with a flip between the
    // checks.
    for (int look = 0; look < 2; ++look) {
        SCOPED_TRACE(look);
        for (BYTE p : backend.screen().pixels)
            ASSERT_EQ(p, 0);
        FlipOnce();
    }
}

TEST_F(DisplayTest, ClearScreenInTheWindowBlackensTheWholeDesktop)
{
    ASSERT_EQ(Open(true), 1);
    const std::size_t mark = backend.trace.size();
    ClearScreen();
    // In window mode a single colour-fill Blt on the primary blackens all 640x480 pixels, borders
    // included.
    EXPECT_THAT(TraceFrom(mark), ElementsAre("IsLost", "Blt primary flags=0x1000400 fill=0"));
    ASSERT_EQ(backend.screen().pixels.size(), 640u * 480u);
    for (BYTE p : backend.screen().pixels)
        ASSERT_EQ(p, 0);
}

// ---------------------------------------------------------------------------
// PresentFrameAt and PresentFullScreen

// What a move from (px, py) to (x, y) blanks: the columns the frame left, on
// its new rows, and the rows it left, across both positions' width. On a
// diagonal move this reaches one corner beyond the old frame on each strip.
bool Blanked(int col, int row, int x, int y, int px, int py)
{
    // Vertical strip on the new rows: the columns between the two left edges when moving right, or
    // between the two right edges when moving left. For example, 20 -> 21 blanks column 20 for 360
    // rows.
    const bool onNewRows = row >= y && row < y + 360;
    if (onNewRows && x < px && col >= x + 600 && col < px + 600)
        return true;
    if (onNewRows && x > px && col >= px && col < x)
        return true;
    // Horizontal strip between the two tops or the two bottoms, across the union of both
    // positions' columns. It lies off the new rows, so no pixel is counted twice. For example,
    // (20,60) -> (19,61) blanks column 619 on rows 61-420 (360 pixels) and row 60 over columns
    // 19-619 (601).
    const int left = x < px ? x : px;
    const int width = 600 + (x > px ? x - px : px - x);
    const bool acrossBoth = col >= left && col < left + width;
    if (acrossBoth && y < py && row >= y + 360 && row < py + 360)
        return true;
    return acrossBoth && y > py && row >= py && row < y;
}

TEST_F(DisplayTest, MovedFrameBlanksWhatItLeft)
{
    struct Case {
        int x, y, px, py;
        int blanked; // pixels outside the new frame set to 0
    };
    // For example, (30,90) -> (25,100) blanks 5 columns by 360 rows plus 10 rows by 605 columns.
    const Case cases[] = {
        {20, 60, 20, 60, 0},          {21, 60, 20, 60, 360},     {20, 59, 20, 60, 600},
        {19, 61, 20, 60, 360 + 601},  {0, 0, 40, 120, 40 * 360 + 640 * 120},
        {40, 120, 0, 0, 40 * 360 + 640 * 120}, {25, 100, 30, 90, 5 * 360 + 605 * 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "(" << c.px << ", " << c.py << ") -> (" << c.x << ", " << c.y << ")");
        plattest::ResetPlatformGlobals();
        MemoryBackend fresh;
        fresh.Install();
        debugWindowMode = 1;
        ASSERT_NE(init_application(nullptr), 0);
        ASSERT_EQ(init_instance(nullptr, 10), 1);
        ASSERT_EQ(init_dd(), 1);
        // Colour 9 everywhere, then the frame at its old place.
        std::vector<BYTE> nines(640 * 480, 9);
        // Every pixel the frames never touch stays 9, and drawing the 7s with equal old and new
        // positions blanks nothing.
        PresentFullScreen(nines.data());
        TestFrame frame;
        frame.Fill([](int, int) { return 7; });
        PresentFrameAt(c.px, c.py, c.px, c.py);
        frame.Fill([](int x, int y) { return Pattern(x, y, 8); });
        // This draw passes the old position, so it must blank what the 7s covered and the new
        // frame does not.
        PresentFrameAt(c.x, c.y, c.px, c.py);

        const MemoryBackend::Screen& s = fresh.screen();
        int wrong = 0;
        int blanked = 0;
        int leftOver = 0;
        for (int row = 0; row < 480; ++row) {
            for (int col = 0; col < 640; ++col) {
                const bool inNew = col >= c.x && col < c.x + 600 && row >= c.y && row < c.y + 360;
                const bool inOld = col >= c.px && col < c.px + 600 && row >= c.py && row < c.py + 360;
                const bool cleared = !inNew && Blanked(col, row, c.x, c.y, c.px, c.py);
                // Whatever the old frame covered and the new one does not is blanked.
                leftOver += inOld && !inNew && !cleared ? 1 : 0;
                // The new frame inside its area, 0 where blanked, otherwise 7 where the old frame
                // was, otherwise the 9s.
                const int expected = inNew ? frame.At(col - c.x, row - c.y) : cleared ? 0 : inOld ? 7 : 9;
                wrong += s.At(col, row) != expected ? 1 : 0;
                blanked += cleared ? 1 : 0;
            }
        }
        EXPECT_EQ(wrong, 0);
        EXPECT_EQ(blanked, c.blanked);
        // leftOver counts old-frame pixels that were neither redrawn nor blanked, and there must
        // be none.
        EXPECT_EQ(leftOver, 0);
    }
}

TEST_F(DisplayTest, MoveByOneColumnClearsThatColumn)
{
    ASSERT_EQ(Open(true), 1);
    std::vector<BYTE> nines(640 * 480, 9);
    PresentFullScreen(nines.data());
    TestFrame frame;
    frame.Fill([](int, int) { return 7; });
    // PresentFrame draws at (20,60), so moving to (21,60) blanks column 20 and fills column 620,
    // while rows 59 and 420 keep the 9s.
    PresentFrame();
    PresentFrameAt(21, 60, 20, 60);
    const MemoryBackend::Screen& s = backend.screen();
    for (int y = 60; y < 420; ++y) {
        ASSERT_EQ(s.At(20, y), 0) << y;
        ASSERT_EQ(s.At(21, y), 7) << y;
        ASSERT_EQ(s.At(620, y), 7) << y;
    }
    EXPECT_EQ(s.At(20, 59), 9);
    EXPECT_EQ(s.At(20, 420), 9);
}

TEST_F(DisplayTest, FullScreenPictureReachesBothBuffers)
{
    ASSERT_EQ(Open(false), 1);
    std::vector<BYTE> picture(640 * 480);
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            picture[static_cast<std::size_t>(y * 640 + x)] = static_cast<BYTE>(Pattern(x, y, 9));
    // The whole picture must reach both buffers: the same pixels show before and after a flip.
    PresentFullScreen(picture.data());
    EXPECT_EQ(backend.screen().pixels, picture);
    FlipOnce();
    EXPECT_EQ(backend.screen().pixels, picture);
}

TEST_F(DisplayTest, UnsafePositionsDrawNothing)
{
    ASSERT_EQ(Open(true), 1);
    ClearScreen();
    TestFrame frame;
    frame.Fill([](int, int) { return 5; });
    // The largest accepted origin is (40,120), since 40 + 600 = 640 and 120 + 360 = 480; x 41, y
    // 121 and x -1 all leave the screen black.
    PresentFrameAt(41, 60, 20, 60);  // would run past the right edge
    PresentFrameAt(20, 121, 20, 60); // past the bottom
    PresentFrameAt(-1, 60, 20, 60);
    for (BYTE p : backend.screen().pixels)
        ASSERT_EQ(p, 0);
}

// ---------------------------------------------------------------------------
// WaitVerticalBlank and ReleaseDirectDraw

TEST_F(DisplayTest, VerticalBlankWaitEndsInTheBlankOrOnFailure)
{
    ASSERT_EQ(Open(false), 1);
    struct Case {
        std::vector<int> script;
        int queries;
    };
    // Scripted statuses: polling continues through each 0 and stops at the first 1 or -1, so
    // {0,0,0,1} takes four queries and {-1} takes one.
    const Case cases[] = {{{1}, 1}, {{0, 0, 0, 1}, 4}, {{0, -1}, 2}, {{-1}, 1}};
    for (const Case& c : cases) {
        backend.verticalBlankScript.assign(c.script.begin(), c.script.end());
        const int before = CountTraced("GetVerticalBlankStatus");
        WaitVerticalBlank();
        EXPECT_EQ(CountTraced("GetVerticalBlankStatus") - before, c.queries);
    }
}

TEST_F(DisplayTest, ReleaseGoesBackSurfacePrimaryPaletteThenDirectDraw)
{
    ASSERT_EQ(Open(true), 1);
    const std::size_t mark = backend.trace.size();
    // Release touches only the primary surface and then DirectDraw, in that order, and leaves both
    // pointers set.
    ReleaseDirectDraw(); // window mode, no palette: only what exists
    EXPECT_THAT(TraceFrom(mark), ElementsAre("Surface.Release primary", "DirectDraw.Release"));
    EXPECT_NE(ScreenObjects.primarySurface, nullptr); // the pointers keep their values
    EXPECT_NE(ScreenObjects.ddraw, nullptr);
}

} // namespace
