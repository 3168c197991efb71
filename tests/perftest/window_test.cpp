/*
 * Checks the platform layer against MemoryBackend through the PlatformTest fixture. The backend
 * records each call as a trace line and can be told to refuse any step. The tests cover the order
 * of Init's window, DirectDraw, palette and clear steps, the debug-window choice from the command
 * line, and failure lines appended to debug.err. They also cover shutdown order, MainWindowProc's
 * effect on lastKeyScan, appActive and quitFlag, and the 17-message limit of each PollMessages
 * call. Tests that run Init more than once reset the globals and install a new backend first.
 */
#include "window.h"

#include "platform/keyboard.h"
#include "platform_test_support.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using plattest::PlatformTest;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// Builds the lParam of a fresh key-down: scan code and extended bit, with the other three flags
// false. Those flags are the ones the key-up, repeat and system cases set.
LPARAM KeyLParam(int scan, bool extended)
{
    return KeyMessageLParam(static_cast<BYTE>(scan), extended, false, false, false);
}

// ---------------------------------------------------------------------------
// PlatformInit

TEST_F(PlatformTest, FullScreenStartUpRunsEveryStepInOrder)
{
    // An empty command line gives the full-screen path. The cooperative level is set twice, before
    // the display mode and after the surfaces, and clearing fills the back buffer, flips, then
    // fills the other buffer.
    ASSERT_EQ(Init(""), 1);
    EXPECT_THAT(backend.trace,
                ElementsAre("RegisterClassA KEST_W95 style=0x0",
                            "CreateWindowExA ex=0x8 KEST_W95 \"KEST_W95\" style=0x90000000 0,0 640x480",
                            "UpdateWindow", "SetFocus", "ShowCursor 0",
                            // init_dd
                            "DirectDrawCreate", "GetCaps", "SetCooperativeLevel 0x11", "SetDisplayMode 640x480x8",
                            "CreateSurface flags=0x21 backbuffers=1 caps=0x4218", "GetAttachedSurface caps=0x4",
                            "SetCooperativeLevel 0x51",
                            // init_palette
                            "GetDC", "GetDeviceCaps 38", "CreatePalette flags=0x44", "SetPalette", "ReleaseDC",
                            // ClearScreen: the back buffer, a flip, the other buffer
                            "IsLost", "Blt back flags=0x1000400 fill=0", "Flip flags=0x1",
                            "Blt back flags=0x1000400 fill=0",
                            // the cursor on row 200
                            "SetCursorPos 320,200"));

    EXPECT_EQ(debugWindowMode, 0);
    // appActive is set by the focus message, not by Init itself.
    EXPECT_EQ(appActive, 1); // the focus came with SetFocus
    ASSERT_EQ(backend.windows.size(), 1u);
    const MemoryBackend::CreatedWindow& w = backend.windows[0];
    EXPECT_EQ(w.title, "KEST_W95");
    EXPECT_EQ(w.style, WS_POPUP | WS_VISIBLE);
    EXPECT_EQ(w.exStyle, WS_EX_TOPMOST);
    EXPECT_EQ(w.x, 0);
    EXPECT_EQ(w.y, 0);
    EXPECT_EQ(w.width, 640);
    EXPECT_EQ(w.height, 480);
    EXPECT_EQ(ScreenObjects.hwnd, w.hwnd);
    EXPECT_EQ(ScreenObjects.hInstance, GetModuleHandleA(nullptr));
    EXPECT_EQ(ScreenObjects.flipping, 1);
    EXPECT_NE(ScreenObjects.backSurface, nullptr);
    EXPECT_EQ(ScreenObjects.drawSurface, ScreenObjects.backSurface);
    EXPECT_NE(ScreenObjects.palette, nullptr);
    EXPECT_FALSE(backend.cursorVisible);
    EXPECT_EQ(backend.cursor.x, 320);
    EXPECT_EQ(backend.cursor.y, 200);
    EXPECT_TRUE(backend.modeSet);
    // A cleared screen shown through the (still black) palette.
    ASSERT_EQ(backend.screen().pixels.size(), 640u * 480u);
    for (BYTE p : backend.screen().pixels)
        ASSERT_EQ(p, 0);
    EXPECT_TRUE(backend.screen().hasPalette);
    // A successful start writes no log file.
    EXPECT_FALSE(coretest::FileExists(dir.File("debug.err")));
}

TEST_F(PlatformTest, DebugWindowSharesTheDesktop)
{
    // In debug mode there is no display-mode change and one primary surface with no back buffer.
    // Drawing goes straight to it, so clearing is one fill without a flip. TraceFrom(5) skips the
    // five window steps.
    ASSERT_EQ(Init("debug -raw"), 1);
    EXPECT_EQ(debugWindowMode, 1);
    EXPECT_THAT(TraceFrom(5), ElementsAre("DirectDrawCreate", "GetCaps", "SetCooperativeLevel 0x8",
                                          "CreateSurface flags=0x1 backbuffers=0 caps=0x200",
                                          "SetCooperativeLevel 0x8", "GetDC", "GetDeviceCaps 38",
                                          "CreatePalette flags=0x44", "SetPalette", "ReleaseDC", "IsLost",
                                          "Blt primary flags=0x1000400 fill=0", "SetCursorPos 320,200"));
    ASSERT_EQ(backend.windows.size(), 1u);
    EXPECT_EQ(backend.windows[0].exStyle, 0u); // not topmost
    EXPECT_EQ(backend.windows[0].style, WS_POPUP | WS_VISIBLE);
    EXPECT_EQ(backend.windows[0].width, 640);
    EXPECT_EQ(backend.windows[0].height, 480);
    EXPECT_FALSE(backend.modeSet);
    EXPECT_EQ(ScreenObjects.flipping, 0);
    EXPECT_EQ(ScreenObjects.backSurface, nullptr);
    EXPECT_EQ(ScreenObjects.drawSurface, ScreenObjects.primarySurface);
}

TEST_F(PlatformTest, OnlyTheFirstFiveCharactersChooseTheWindow)
{
    struct Case {
        const char* line;
        int debug;
    };
    // Only the first five characters count, compared without case: "debugger" and "DeBuG -raw"
    // choose debug mode; " debug", "-raw debug" and the short "debu" do not.
    const Case cases[] = {
        {"debug", 1},       {"DEBUG", 1},   {"DeBuG -raw", 1}, {"debugger", 1}, {"-raw debug", 0},
        {"", 0},            {"deb", 0},     {" debug", 0},     {"debu", 0},     {"debug\t-pprotx", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // Each run needs clean globals and its own backend, which must stay alive for the whole
        // Init call.
        plattest::ResetPlatformGlobals();
        MemoryBackend fresh;
        fresh.Install();
        ASSERT_EQ(Init(c.line), 1);
        EXPECT_EQ(debugWindowMode, c.debug);
        EXPECT_EQ(fresh.modeSet, c.debug == 0);
        // Debug mode differs in both the display mode and the topmost flag.
        EXPECT_EQ(fresh.windows.at(0).exStyle, c.debug ? 0u : WS_EX_TOPMOST);
    }
}

TEST_F(PlatformTest, EachFailingStepLogsItsLinesAndStops)
{
    struct Case {
        const char* name;
        void (*fault)(MemoryBackend&);
        std::vector<std::string> lines;
        bool windowCreated;
    };
    // Both cooperative-level refusals log the same "SetCoop1 failed" line. The surface failure
    // logs the refused error code in hex.
    const Case cases[] = {
        {"RegisterClassA refused", [](MemoryBackend& b) { b.faults.registerClass = true; },
         {"init_application failed"}, false},
        {"CreateWindowExA refused", [](MemoryBackend& b) { b.faults.createWindow = true; },
         {"init_instance failed"}, false},
        {"DirectDrawCreate refused", [](MemoryBackend& b) { b.faults.directDrawCreate = DDERR_NODIRECTDRAWHW; },
         {"DirectDrawCreate failed", "init_dd failed"}, true},
        {"first cooperative level refused", [](MemoryBackend& b) { b.faults.refuseCooperativeLevelCall = 1; },
         {"SetCoop1 failed", "init_dd failed"}, true},
        {"second cooperative level refused", [](MemoryBackend& b) { b.faults.refuseCooperativeLevelCall = 2; },
         {"SetCoop1 failed", "init_dd failed"}, true},
        {"display mode refused", [](MemoryBackend& b) { b.faults.displayMode = DDERR_UNSUPPORTEDMODE; },
         {"SetDisplayMode failed", "init_dd failed"}, true},
        {"every surface refused", [](MemoryBackend& b) { b.faults.everySurface = DDERR_OUTOFVIDEOMEMORY; },
         {"CreateSurface failed: 8876017C", "init_dd failed"}, true},
        {"attached surface refused", [](MemoryBackend& b) { b.faults.attachedSurface = DDERR_NOTFOUND; },
         {"GetAttached failed", "init_dd failed"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The log is opened relative to the current directory, so each case runs in its own
        // temporary directory.
        coretest::TempDir runDir;
        coretest::ScopedCwd inRunDir(runDir.path());
        // Lines of an earlier run stay in front: nothing deletes the log
        // before the platform is up.
        coretest::WriteFile(runDir.File("debug.err"), "an earlier run\n");
        plattest::ResetPlatformGlobals();
        MemoryBackend fresh;
        c.fault(fresh);
        fresh.Install();

        // Init returns 0 on any of these failures.
        EXPECT_EQ(Init(""), 0);
        std::vector<std::string> expected{"an earlier run"};
        expected.insert(expected.end(), c.lines.begin(), c.lines.end());
        EXPECT_THAT(coretest::SplitLines(coretest::ReadFile(runDir.File("debug.err"))), ElementsAreArray(expected));
        // errorCount counts only this run's lines, not the earlier run's line at the top of the
        // file.
        EXPECT_EQ(errorCount, static_cast<int>(c.lines.size()));
        // A window exists only when the failure comes after CreateWindowExA.
        EXPECT_EQ(fresh.windows.size(), c.windowCreated ? 1u : 0u);
        // Nothing after the failing step ran.
        for (const std::string& t : fresh.trace) {
            EXPECT_NE(t, "SetCursorPos 320,200");
            EXPECT_NE(t, "GetDC");
        }
    }
}

TEST_F(PlatformTest, RefusedCapabilitiesAreLoggedAndStartUpGoesOn)
{
    // A refused capability query is the one DirectDraw failure here that only logs and leaves the
    // caps zeroed.
    backend.faults.getCaps = DDERR_GENERIC;
    ASSERT_EQ(Init(""), 1);
    EXPECT_THAT(LogLines(), ElementsAre("Could not get video device caps"));
    EXPECT_EQ(ScreenObjects.driverCaps.dwVidMemTotal, 0u);
    EXPECT_EQ(ScreenObjects.driverCaps.dwCaps, 0u);
    EXPECT_TRUE(Traced("SetCursorPos 320,200"));
}

TEST_F(PlatformTest, RefusedPaletteStillCountsAsSuccess)
{
    backend.faults.createPalette = DDERR_GENERIC;
    ASSERT_EQ(Init(""), 1);
    // With no palette, SetPalette is skipped; nothing is logged and Init still returns 1.
    EXPECT_EQ(ScreenObjects.palette, nullptr);
    EXPECT_FALSE(Traced("SetPalette"));
    EXPECT_FALSE(coretest::FileExists(dir.File("debug.err")));
}

TEST_F(PlatformTest, ShutdownReleasesDirectDrawAndShowsTheCursor)
{
    ASSERT_EQ(Init(""), 1);
    const std::size_t mark = backend.trace.size();
    PlatformShutdown();
    // Surfaces go first, then the palette, then DirectDraw, and the cursor is shown last. The
    // window is left alive.
    EXPECT_THAT(TraceFrom(mark), ElementsAre("Surface.Release back", "Surface.Release primary", "Palette.Release",
                                             "DirectDraw.Release", "ShowCursor 1"));
    EXPECT_TRUE(backend.cursorVisible);
    EXPECT_FALSE(backend.modeSet); // the released DirectDraw object gave the mode back
    EXPECT_TRUE(IsWindow(ScreenObjects.hwnd));
}

// ---------------------------------------------------------------------------
// MainWindowProc

TEST_F(PlatformTest, WindowProcedureHandlesEachMessageByTheTable)
{
    // Every message returns 0. Only non-extended key-downs set lastKeyScan, so Up and right Ctrl
    // leave 0 while keypad 0 counts. Focus and WM_ACTIVATEAPP messages set appActive to 1 or 0,
    // and the rest leave both values alone.
    ASSERT_EQ(Init(""), 1);
    HWND hwnd = ScreenObjects.hwnd;
    struct Case {
        const char* name;
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
        int lastKey;  // lastKeyScan afterwards, from 0
        int active;   // appActive afterwards, from 7
    };
    const Case cases[] = {
        {"key-down", WM_KEYDOWN, 'P', KeyLParam(0x19, false), 0x19, 7},
        {"auto-repeated key-down", WM_KEYDOWN, 'P', KeyMessageLParam(0x19, false, false, true, false), 0x19, 7},
        {"system key-down", WM_SYSKEYDOWN, 'X', KeyMessageLParam(0x2D, false, false, false, true), 0x2D, 7},
        {"keypad 0", WM_KEYDOWN, VK_NUMPAD0, KeyLParam(0x52, false), 0x52, 7},
        {"extended key-down (Up)", WM_KEYDOWN, VK_UP, KeyLParam(0x48, true), 0, 7},
        {"extended key-down (right Ctrl)", WM_KEYDOWN, VK_CONTROL, KeyLParam(0x1D, true), 0, 7},
        {"key-up", WM_KEYUP, 'P', KeyMessageLParam(0x19, false, true, true, false), 0, 7},
        {"system key-up", WM_SYSKEYUP, 'X', KeyMessageLParam(0x2D, false, true, true, true), 0, 7},
        {"mouse move", WM_MOUSEMOVE, 0, MAKELPARAM(10, 20), 0, 7},
        {"left button down", WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 20), 0, 7},
        {"left button up", WM_LBUTTONUP, 0, MAKELPARAM(10, 20), 0, 7},
        {"right button down", WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(10, 20), 0, 7},
        {"right button up", WM_RBUTTONUP, 0, MAKELPARAM(10, 20), 0, 7},
        {"set cursor", WM_SETCURSOR, 0, 0, 0, 7},
        {"focus gained", WM_SETFOCUS, 0, 0, 0, 1},
        {"focus lost", WM_KILLFOCUS, 0, 0, 0, 0},
        {"application activated", WM_ACTIVATEAPP, 1, 0, 0, 1},
        {"application deactivated", WM_ACTIVATEAPP, 0, 0, 0, 0},
        {"character", WM_CHAR, 'p', KeyLParam(0x19, false), 0, 7},
        {"Alt+F4", WM_SYSKEYDOWN, VK_F4, KeyMessageLParam(0x3E, false, false, false, true), 0x3E, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The start values 0 and 7 make any write visible, including a write of 0 to appActive.
        lastKeyScan = 0;
        appActive = 7;
        EXPECT_EQ(MainWindowProc(hwnd, c.message, c.wParam, c.lParam), 0);
        EXPECT_EQ(lastKeyScan, c.lastKey);
        EXPECT_EQ(appActive, c.active);
        EXPECT_EQ(quitFlag, 0);
        EXPECT_TRUE(IsWindow(hwnd)); // Alt+F4 included: key messages never reach DefWindowProcA
    }
}

TEST_F(PlatformTest, AltF4WouldCloseAWindowWhoseKeysReachTheDefaultProcedure)
{
    // The contrast to the table above: the default procedure does close on
    // Alt+F4, so the test window stays open only because it swallows keys.
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.lpszClassName = "Plain";
    ASSERT_NE(RegisterClassA(&wc), 0);
    HWND plain = CreateWindowExA(0, "Plain", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(IsWindow(plain));
    SendMessageA(plain, WM_SYSKEYDOWN, VK_F4, KeyMessageLParam(0x3E, false, false, false, true));
    EXPECT_FALSE(IsWindow(plain));
}

TEST_F(PlatformTest, CloseDestroysTheWindowAndSetsTheQuitFlag)
{
    ASSERT_EQ(Init(""), 1);
    HWND hwnd = ScreenObjects.hwnd;
    // WM_CLOSE destroys the window, sets quitFlag and posts WM_QUIT with code 0 to the thread
    // queue, which is why msg.hwnd is null.
    EXPECT_EQ(MainWindowProc(hwnd, WM_CLOSE, 0, 0), 0);
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_EQ(quitFlag, 1);
    EXPECT_TRUE(Traced("PostQuitMessage 0"));
    EXPECT_TRUE(backend.windows[0].destroyed);
    MSG msg;
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_QUIT);
    EXPECT_EQ(msg.hwnd, nullptr);
    EXPECT_EQ(msg.wParam, 0u);
}

TEST_F(PlatformTest, DirectInputKeyboardKeepsKeysFromTheTest)
{
    ASSERT_EQ(Init(""), 1);
    // While the DirectInput keyboard exists, key messages are swallowed without touching
    // lastKeyScan; after InputShutdown they update it again.
    InputInit(ScreenObjects.hInstance, ScreenObjects.hwnd);
    ASSERT_NE(InputDevices.keyboardDevice, nullptr);
    for (UINT message : {WM_KEYDOWN, WM_SYSKEYDOWN, WM_KEYUP, WM_SYSKEYUP}) {
        lastKeyScan = 0;
        EXPECT_EQ(MainWindowProc(ScreenObjects.hwnd, message, 'P', KeyLParam(0x19, false)), 0);
        EXPECT_EQ(lastKeyScan, 0);
        EXPECT_TRUE(IsWindow(ScreenObjects.hwnd));
    }
    InputShutdown();
    EXPECT_EQ(MainWindowProc(ScreenObjects.hwnd, WM_KEYDOWN, 'P', KeyLParam(0x19, false)), 0);
    EXPECT_EQ(lastKeyScan, 0x19);
}

// ---------------------------------------------------------------------------
// PollMessages

TEST_F(PlatformTest, PollHandlesAtMostSeventeenMessagesPerCall)
{
    ASSERT_EQ(Init(""), 1);
    // Key-downs without a character, so that nothing is added on the way.
    for (int scan = 1; scan <= 20; ++scan)
        backend.InjectMessage(WM_KEYDOWN, 0, KeyLParam(scan, false));
    // The first call stops after the 17th message, scan 17; the second handles 18 to 20, and the
    // third finds an empty queue.
    PollMessages();
    EXPECT_EQ(lastKeyScan, 17);
    lastKeyScan = 0;
    PollMessages();
    EXPECT_EQ(lastKeyScan, 20);
    lastKeyScan = 0;
    PollMessages();
    EXPECT_EQ(lastKeyScan, 0);
    MSG msg;
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE));
}

TEST_F(PlatformTest, FloodIsWorkedOffSeventeenAPass)
{
    ASSERT_EQ(Init(""), 1);
    for (int i = 1; i <= 100; ++i)
        backend.InjectMessage(WM_KEYDOWN, 0, KeyLParam(i, false));
    // 100 messages at 17 a pass leave lastKeyScan at 17, 34, 51, 68 and 85. The sixth pass handles
    // the last 15, and the seventh handles none.
    const int after[] = {17, 34, 51, 68, 85, 100, 0};
    for (int pass = 0; pass < 7; ++pass) {
        SCOPED_TRACE(pass);
        lastKeyScan = 0;
        PollMessages();
        EXPECT_EQ(lastKeyScan, after[pass]);
    }
}

TEST_F(PlatformTest, CharactersFromTranslateMessageCountTowardsTheSeventeen)
{
    ASSERT_EQ(Init(""), 1);
    // Each letter key-down brings a WM_CHAR: 9 keys make 18 messages.
    const BYTE letters[] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17};
    for (BYTE scan : letters)
        backend.InjectKey(scan, false, true);
    // The queue runs key-down, character, key-down and so on, so the ninth key-down is message 17
    // and its character is left queued.
    PollMessages();
    EXPECT_EQ(lastKeyScan, 0x17); // the ninth key-down was the 17th message
    MSG msg;
    // The one message left is the ninth key's character.
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_CHAR);
    EXPECT_EQ(msg.wParam, static_cast<WPARAM>('i'));
}

TEST_F(PlatformTest, WindowDestroyedMidPassEndsTheLoopAfterThePass)
{
    ASSERT_EQ(Init(""), 1);
    plattest::TestFrame frame;
    frame.Fill([](int x, int y) { return plattest::Pattern(x, y); });
    backend.InjectKey(0x10, false, true);
    backend.InjectMessage(WM_CLOSE, 0, 0);
    // The pass carries on after the close: the key posted before it still reaches the procedure,
    // but this one does not change lastKeyScan.
    backend.InjectKey(0x11, false, true); // posted to a window that is gone by then
    PollMessages();
    EXPECT_EQ(quitFlag, 1);
    EXPECT_EQ(lastKeyScan, 0x10);
    EXPECT_FALSE(IsWindow(ScreenObjects.hwnd));
    MSG msg;
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE)); // the WM_QUIT went through the pass too
    // The pass still presents its page.
    PresentFrame();
    EXPECT_EQ(backend.screen().At(20, 60), frame.At(0, 0));
    EXPECT_EQ(backend.screen().At(619, 419), frame.At(599, 359));
}

TEST_F(PlatformTest, KeysFromTheKeyboardReachTheTestAsScanCodes)
{
    ASSERT_EQ(Init(""), 1);
    struct Case {
        BYTE scan;
        bool extended;
        bool down;
        int lastKey;
    };
    // Extended 0x48 and extended 0x1C leave 0, while the non-extended 0x1C is recorded; a key-up
    // never sets lastKeyScan.
    const Case cases[] = {
        {0x01, false, true, 0x01},  {0x19, false, true, 0x19},  {0x0B, false, true, 0x0B},
        {0x52, false, true, 0x52},  {0x48, true, true, 0},      {0x1C, true, true, 0},
        {0x1C, false, true, 0x1C},  {0x19, false, false, 0},    {0x3B, false, true, 0x3B},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.scan));
        lastKeyScan = 0;
        backend.InjectKey(c.scan, c.extended, c.down);
        PollMessages();
        EXPECT_EQ(lastKeyScan, c.lastKey);
    }
}

TEST_F(PlatformTest, TwoKeysInOnePassLeaveTheLaterOne)
{
    ASSERT_EQ(Init(""), 1);
    backend.InjectKey(0x19, false, true);
    backend.InjectKey(0x19, false, false);
    backend.InjectKey(0x0B, false, true);
    backend.InjectKey(0x0B, false, false);
    // Key-ups do not clear lastKeyScan, so the later key-down is what remains.
    PollMessages();
    EXPECT_EQ(lastKeyScan, 0x0B);
}

// ---------------------------------------------------------------------------
// The routines the program does not call

TEST_F(PlatformTest, RequestQuitPostsTheQuitMessage)
{
    ASSERT_EQ(Init(""), 1);
    // Unlike WM_CLOSE, RequestQuit posts WM_QUIT and sets quitFlag but leaves the window alive.
    RequestQuit();
    EXPECT_EQ(quitFlag, 1);
    MSG msg;
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_QUIT);
    EXPECT_EQ(msg.wParam, 0u);
    EXPECT_TRUE(IsWindow(ScreenObjects.hwnd));
}

TEST_F(PlatformTest, CentreCursorPutsTheCursorOnRow200)
{
    ASSERT_EQ(Init(""), 1);
    SetCursorPos(5, 6);
    // The x is the middle of 640, while the y is always row 200, not the middle of 480.
    CentreCursor();
    EXPECT_EQ(backend.cursor.x, 320);
    EXPECT_EQ(backend.cursor.y, 200);
}

} // namespace
