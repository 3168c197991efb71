// The emulated system itself: the rules of the message queue, windows,
// DirectDraw surfaces and palettes, DirectInput devices and the joystick
// functions that the program's modules rely on.

#include "platform/backend.h"
#include "platform/ddraw.h"
#include "platform/dinput.h"
#include "platform/keyboard.h"
#include "platform/memory_backend.h"
#include "platform/screen_fit.h"
#include "platform/timer.h"
#include "platform/win32.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using ::testing::ElementsAre;

// Message ids that RecordingProc has received, in arrival order. Every test shares this list, and
// SetUp clears it so each test sees only its own traffic.
std::vector<UINT> seen;

// Window procedure for the "Recorder" class. It logs each message it is handed, then passes it to
// the default procedure, so default actions still run: painting on WM_PAINT and destroying the
// window on WM_CLOSE.
LRESULT RecordingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    seen.push_back(message);
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

// Installs a fresh MemoryBackend for each test, registers the recording class and opens one
// visible 640 by 480 popup that the tests post to; DirectDrawTest builds on this fixture.
class Win32Test : public ::testing::Test {
protected:
    void SetUp() override
    {
        backend.Install();
        seen.clear();
        WNDCLASSA wc{};
        wc.lpfnWndProc = RecordingProc;
        wc.lpszClassName = "Recorder";
        ASSERT_NE(RegisterClassA(&wc), 0);
        hwnd = CreateWindowExA(0, "Recorder", "R", WS_POPUP | WS_VISIBLE, 0, 0, 640, 480, nullptr, nullptr,
                               nullptr, nullptr);
        ASSERT_NE(hwnd, nullptr);
        UpdateWindow(hwnd); // paints, so that no WM_PAINT waits
        // Creating and painting the window logged messages of their own; clearing here leaves seen
        // empty when each test body starts.
        seen.clear();
    }

    // Removes and dispatches every queued message and returns their ids in queue order. It never
    // calls TranslateMessage, so key messages yield no WM_CHAR here. The loop ends only when
    // PeekMessageA finds the queue empty, so anything posted during dispatch is drained as well.
    std::vector<UINT> Drain()
    {
        std::vector<UINT> got;
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            got.push_back(msg.message);
            DispatchMessageA(&msg);
        }
        return got;
    }

    MemoryBackend backend;
    HWND hwnd = nullptr;
};

// ---------------------------------------------------------------------------
// Windows and messages

TEST_F(Win32Test, CreationAndDestructionReachTheWindowProcedure)
{
    HWND second = CreateWindowExA(0, "recorder", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(second, nullptr); // class names are found whatever their case
    // Creation sends WM_NCCREATE before WM_CREATE; destruction sends WM_DESTROY before
    // WM_NCDESTROY.
    EXPECT_THAT(seen, ElementsAre(WM_NCCREATE, WM_CREATE));
    seen.clear();
    EXPECT_TRUE(DestroyWindow(second));
    EXPECT_THAT(seen, ElementsAre(WM_DESTROY, WM_NCDESTROY));
    // Once destroyed, the handle is no longer a window, and destroying it a second time returns
    // FALSE.
    EXPECT_FALSE(IsWindow(second));
    EXPECT_FALSE(DestroyWindow(second));
}

TEST_F(Win32Test, RegistrationAndCreationRefusals)
{
    WNDCLASSA wc{};
    wc.lpfnWndProc = RecordingProc;
    wc.lpszClassName = "RECORDER";
    EXPECT_EQ(RegisterClassA(&wc), 0); // already there
    // An unregistered class name yields no window.
    EXPECT_EQ(CreateWindowExA(0, "Nobody", "", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr), nullptr);
    // A faults flag makes the next call fail even with valid arguments; "Other" is a new name, so
    // only the fault explains the 0.
    backend.faults.registerClass = true;
    wc.lpszClassName = "Other";
    EXPECT_EQ(RegisterClassA(&wc), 0);
    // The createWindow fault likewise refuses a class that does exist.
    backend.faults.createWindow = true;
    EXPECT_EQ(CreateWindowExA(0, "Recorder", "", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr), nullptr);
}

TEST_F(Win32Test, QueueKeepsOrderAndQuitComesLast)
{
    // The quit message is posted between the two user messages, yet it comes out after every other
    // queued message.
    PostMessageA(hwnd, WM_USER + 1, 0, 0);
    PostQuitMessage(3);
    PostMessageA(hwnd, WM_USER + 2, 0, 0);
    MSG msg;
    // PM_NOREMOVE returns the head of the queue without taking it, so Drain below still sees it
    // first.
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(msg.message, WM_USER + 1u); // not removed
    EXPECT_THAT(Drain(), ElementsAre(WM_USER + 1, WM_USER + 2, WM_QUIT));
    EXPECT_THAT(seen, ElementsAre(WM_USER + 1, WM_USER + 2)); // WM_QUIT has no window
    // After WM_QUIT has been removed, the queue is empty.
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(Win32Test, QuitCarriesTheExitCode)
{
    PostQuitMessage(42);
    MSG msg;
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_QUIT);
    // The code given to PostQuitMessage travels in wParam.
    EXPECT_EQ(msg.wParam, 42u);
    EXPECT_EQ(msg.hwnd, nullptr);
}

TEST_F(Win32Test, FilterPicksTheMessageRange)
{
    PostMessageA(hwnd, WM_KEYDOWN, 0, 0);
    PostMessageA(hwnd, WM_MOUSEMOVE, 0, 0);
    MSG msg;
    // With both filter bounds set to WM_MOUSEMOVE, the later mouse message is taken past the
    // earlier key message, which stays queued.
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, WM_MOUSEMOVE, WM_MOUSEMOVE, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_MOUSEMOVE);
    EXPECT_THAT(Drain(), ElementsAre(WM_KEYDOWN));
}

TEST_F(Win32Test, CloseDestroysTheWindowAndDropsItsMessages)
{
    // WM_CLOSE reaches the default procedure, which destroys the window. The WM_USER posted behind
    // it is discarded rather than delivered, and posting to the dead handle fails.
    PostMessageA(hwnd, WM_CLOSE, 0, 0);
    PostMessageA(hwnd, WM_USER, 0, 0);
    EXPECT_THAT(Drain(), ElementsAre(WM_CLOSE));
    EXPECT_THAT(seen, ElementsAre(WM_CLOSE, WM_DESTROY, WM_NCDESTROY));
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_FALSE(PostMessageA(hwnd, WM_USER, 0, 0));
}

TEST_F(Win32Test, MessageWaitEndsAtOnceForWhatPeekMessageWouldHandOut)
{
    // The virtual clock starts at 5000 ms, so a wait advances it by the timeout instead of
    // sleeping.
    backend.UseVirtualClock(5000);
    struct Case {
        const char* what;
        std::function<void()> arrange;
        DWORD timeout;
        DWORD result;
        std::uint32_t clock; // after the wait
    } cases[] = {
        {"nothing: the time passes", [] {}, 40, WAIT_TIMEOUT, 5040},
        {"nothing, no time", [] {}, 0, WAIT_TIMEOUT, 5000},
        {"a queued message", [&] { PostMessageA(hwnd, WM_USER, 0, 0); }, 40, WAIT_OBJECT_0, 5000},
        {"the quit message", [] { PostQuitMessage(0); }, INFINITE, WAIT_OBJECT_0, 5000},
        {"a window to paint", [&] { InvalidateRect(hwnd, nullptr, TRUE); }, 40, WAIT_OBJECT_0, 5000},
        {"a key still in the system", [&] { backend.InjectKey(0x19, false, true); }, INFINITE, WAIT_OBJECT_0,
         5000},
    };
    // Each case resets the clock to 5000, arranges one source of input, waits, then drains so the
    // next case starts with an empty queue. With nothing pending and a 40 ms timeout, the wait
    // returns WAIT_TIMEOUT and the clock reads 5040. A queued message, the quit message, a window
    // to paint or an injected key each return WAIT_OBJECT_0 with the clock still at 5000, even
    // under INFINITE.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TimerSet(5000);
        c.arrange();
        EXPECT_EQ(MsgWaitForMultipleObjects(0, nullptr, FALSE, c.timeout, QS_ALLINPUT), c.result);
        EXPECT_EQ(timeGetTime(), c.clock);
        Drain();
    }
    // There are no objects to wait for.
    HANDLE object = nullptr;
    // A nonzero handle count fails with WAIT_FAILED at once rather than timing out.
    EXPECT_EQ(MsgWaitForMultipleObjects(1, &object, FALSE, 40, QS_ALLINPUT), WAIT_FAILED);
}

TEST_F(Win32Test, InvalidatedWindowIsPaintedOnce)
{
    // Invalidating the whole window makes WM_PAINT available to PeekMessageA.
    InvalidateRect(hwnd, nullptr, TRUE);
    EXPECT_THAT(Drain(), ElementsAre(WM_PAINT)); // the default procedure paints it
    // The second drain is empty, so the paint done by the default procedure validated the window
    // and no further WM_PAINT appears.
    EXPECT_THAT(Drain(), ElementsAre());
}

TEST_F(Win32Test, TranslateMessageMakesCharactersFromKeyDowns)
{
    // Each case injects scan codes with their down state, then pumps through TranslateMessage and
    // compares both the message ids and the character codes seen.
    struct Case {
        std::vector<std::pair<BYTE, bool>> keys; // scan code, down
        std::vector<UINT> messages;
        std::vector<WPARAM> chars;
    };
    // Scan 0x1E alone gives 'a', and with 0x2A held it gives 'A'. 0x2A with 0x03 gives '@', and
    // 0x01 gives 27. Holding 0x38 turns every key message into its SYS form and the character into
    // WM_SYSCHAR. In each case the character comes right after its key-down and before the key-up.
    const Case cases[] = {
        {{{0x1E, true}, {0x1E, false}}, {WM_KEYDOWN, WM_CHAR, WM_KEYUP}, {'a'}},
        {{{0x2A, true}, {0x1E, true}, {0x1E, false}, {0x2A, false}},
         {WM_KEYDOWN, WM_KEYDOWN, WM_CHAR, WM_KEYUP, WM_KEYUP}, {'A'}},
        {{{0x2A, true}, {0x03, true}, {0x2A, false}}, {WM_KEYDOWN, WM_KEYDOWN, WM_CHAR, WM_KEYUP}, {'@'}},
        {{{0x3B, true}}, {WM_KEYDOWN}, {}},           // F1 has no character
        {{{0x01, true}}, {WM_KEYDOWN, WM_CHAR}, {27}}, // Esc
        {{{0x38, true}, {0x1E, true}, {0x1E, false}, {0x38, false}},
         {WM_SYSKEYDOWN, WM_SYSKEYDOWN, WM_SYSCHAR, WM_SYSKEYUP, WM_SYSKEYUP}, {'a'}},
    };
    for (const Case& c : cases) {
        for (const auto& [scan, down] : c.keys)
            backend.InjectKey(scan, false, down);
        std::vector<UINT> got;
        std::vector<WPARAM> chars;
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            got.push_back(msg.message);
            // Characters are collected as they leave the queue. TranslateMessage on a key-down
            // makes the character message, which the next PeekMessageA then returns.
            if (msg.message == WM_CHAR || msg.message == WM_SYSCHAR)
                chars.push_back(msg.wParam);
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        EXPECT_EQ(got, c.messages);
        EXPECT_EQ(chars, c.chars);
    }
}

TEST_F(Win32Test, FocusChangesAreSentToBothWindows)
{
    HWND other = CreateWindowExA(0, "Recorder", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    // No window has focus at first, so SetFocus returns null.
    EXPECT_EQ(SetFocus(hwnd), nullptr);
    seen.clear();
    // SetFocus returns the previous focus. The window losing focus gets WM_KILLFOCUS before the
    // one gaining it gets WM_SETFOCUS.
    EXPECT_EQ(SetFocus(other), hwnd);
    EXPECT_THAT(seen, ElementsAre(WM_KILLFOCUS, WM_SETFOCUS));
    EXPECT_EQ(GetFocus(), other);
    // Destroying the focused window leaves the focus at null.
    DestroyWindow(other);
    EXPECT_EQ(GetFocus(), nullptr);
}

TEST_F(Win32Test, CursorShowsWhileTheCountIsNotNegative)
{
    // The display count starts at 0. Each FALSE lowers it and each TRUE raises it, and the call
    // returns the new count. backend.cursorVisible is true only while the count is 0 or above: at
    // -1 and -2 the cursor is hidden, and at 0 it shows again.
    EXPECT_EQ(ShowCursor(FALSE), -1);
    EXPECT_FALSE(backend.cursorVisible);
    EXPECT_EQ(ShowCursor(FALSE), -2);
    EXPECT_EQ(ShowCursor(TRUE), -1);
    EXPECT_FALSE(backend.cursorVisible);
    EXPECT_EQ(ShowCursor(TRUE), 0);
    EXPECT_TRUE(backend.cursorVisible);
}

TEST_F(Win32Test, ResourcesAndStockObjects)
{
    EXPECT_EQ(LoadIconA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(32512)), nullptr); // the program has none
    // System icons and cursors load from a null instance, while asking the program's own module
    // for the arrow yields null.
    EXPECT_NE(LoadIconA(nullptr, IDI_APPLICATION), nullptr);
    EXPECT_NE(LoadCursorA(nullptr, IDC_ARROW), nullptr);
    EXPECT_EQ(LoadCursorA(GetModuleHandleA(nullptr), IDC_ARROW), nullptr);
    EXPECT_NE(GetStockObject(BLACK_BRUSH), nullptr);
    // Each stock object kind has its own distinct handle.
    EXPECT_NE(GetStockObject(BLACK_BRUSH), GetStockObject(WHITE_BRUSH));
}

TEST_F(Win32Test, ScreenCapabilitiesFollowTheDisplay)
{
    HDC dc = GetDC(nullptr);
    // The default desktop is 8-bit, palette-based and 640 pixels wide.
    EXPECT_EQ(GetDeviceCaps(dc, RASTERCAPS) & RC_PALETTE, RC_PALETTE);
    EXPECT_EQ(GetDeviceCaps(dc, BITSPIXEL), 8);
    EXPECT_EQ(GetDeviceCaps(dc, HORZRES), 640);
    // Clearing palettisedDesktop drops RC_PALETTE; switching the display to an 8-bit mode brings
    // it back.
    backend.palettisedDesktop = false;
    EXPECT_EQ(GetDeviceCaps(dc, RASTERCAPS) & RC_PALETTE, 0);
    backend.SetDisplayMode(640, 480, 8);
    EXPECT_EQ(GetDeviceCaps(dc, RASTERCAPS) & RC_PALETTE, RC_PALETTE);
    // Releasing the screen DC returns 1.
    EXPECT_EQ(ReleaseDC(nullptr, dc), 1);
}

TEST_F(Win32Test, NewBackendStartsTheSystemAfresh)
{
    // This posted message must not survive the switch of backends.
    PostMessageA(hwnd, WM_USER, 0, 0);
    // Installing another backend discards the previous one's windows, queued messages and
    // registered classes.
    MemoryBackend next;
    next.Install();
    EXPECT_FALSE(IsWindow(hwnd));
    MSG msg;
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    WNDCLASSA wc{};
    wc.lpfnWndProc = RecordingProc;
    wc.lpszClassName = "Recorder";
    EXPECT_NE(RegisterClassA(&wc), 0); // the old class is gone too
}

// ---------------------------------------------------------------------------
// Keys

TEST(KeyboardTest, ScanCodesToVirtualKeys)
{
    // Expected virtual key for a scan code, its extended flag and the Num Lock state; 0 means the
    // scan code maps to no key.
    struct Case {
        BYTE scan;
        bool extended;
        bool numLock;
        UINT vk;
    };
    // Keypad scan codes depend on both flags. 0x48 gives VK_UP when extended or when Num Lock is
    // off, but VK_NUMPAD0 + 8 when plain with Num Lock on; 0x52 likewise gives VK_NUMPAD0 or
    // VK_INSERT. Extended 0x37, 0x35 and 0x45 differ from their plain forms, and 0x54, 0x59 and
    // extended 0x10 map to 0.
    const Case cases[] = {
        {0x01, false, true, VK_ESCAPE},    {0x19, false, true, 'P'},        {0x0B, false, true, '0'},
        {0x02, false, true, '1'},          {0x1E, false, true, 'A'},        {0x2C, false, true, 'Z'},
        {0x39, false, true, VK_SPACE},     {0x1C, false, true, VK_RETURN},  {0x1C, true, true, VK_RETURN},
        {0x1D, false, true, VK_CONTROL},   {0x1D, true, true, VK_CONTROL},  {0x38, true, true, VK_MENU},
        {0x3B, false, true, VK_F1},        {0x44, false, true, VK_F10},     {0x57, false, true, VK_F11},
        {0x58, false, true, VK_F12},       {0x48, true, true, VK_UP},       {0x48, false, false, VK_UP},
        {0x48, false, true, VK_NUMPAD0 + 8}, {0x52, false, true, VK_NUMPAD0}, {0x52, false, false, VK_INSERT},
        {0x52, true, false, VK_INSERT},    {0x4C, false, false, VK_CLEAR},  {0x37, false, true, VK_MULTIPLY},
        {0x37, true, true, VK_SNAPSHOT},   {0x35, true, true, VK_DIVIDE},   {0x35, false, true, VK_OEM_2},
        {0x45, false, true, VK_PAUSE},     {0x45, true, true, VK_NUMLOCK},  {0x5B, true, true, VK_LWIN},
        {0x54, false, true, 0},            {0x59, false, true, 0},          {0x10, true, true, 0},
    };
    // The failure message prints the scan code in hex along with its flags, so a failing row can
    // be found.
    for (const Case& c : cases)
        EXPECT_EQ(VirtualKeyForScan(c.scan, c.extended, c.numLock), c.vk)
            << std::hex << int(c.scan) << (c.extended ? " extended" : "") << (c.numLock ? " numlock" : "");
}

// The expected values follow the key-message lParam layout. The low word holds a repeat count of 1
// and bits 16-23 hold the scan code. The second argument sets bit 24, so 0x48 becomes 0x01480001.
// The third sets bits 30 and 31, the fourth bit 30 alone and the fifth bit 29. 0xC0190001 is
// written unsigned and cast to LPARAM.
TEST(KeyboardTest, LParamFields)
{
    EXPECT_EQ(KeyMessageLParam(0x19, false, false, false, false), 0x00190001);
    EXPECT_EQ(KeyMessageLParam(0x48, true, false, false, false), 0x01480001);
    EXPECT_EQ(KeyMessageLParam(0x19, false, false, true, false), 0x40190001);
    EXPECT_EQ(KeyMessageLParam(0x19, false, true, false, false), static_cast<LPARAM>(0xC0190001u));
    EXPECT_EQ(KeyMessageLParam(0x2D, false, false, false, true), 0x202D0001);
}

TEST(KeyboardTest, SystemKeyMessages)
{
    // The arguments after the key are an up flag and two modifier flags. The first modifier alone
    // makes system messages, both together make ordinary ones, and VK_F10 and VK_MENU are system
    // keys with no modifier at all.
    EXPECT_EQ(KeyMessageFor('A', false, false, false), WM_KEYDOWN);
    EXPECT_EQ(KeyMessageFor('A', true, false, false), WM_KEYUP);
    EXPECT_EQ(KeyMessageFor('A', false, true, false), WM_SYSKEYDOWN);
    EXPECT_EQ(KeyMessageFor('A', false, true, true), WM_KEYDOWN); // Ctrl+Alt is not a system key
    EXPECT_EQ(KeyMessageFor(VK_F10, false, false, false), WM_SYSKEYDOWN);
    EXPECT_EQ(KeyMessageFor(VK_MENU, true, false, false), WM_SYSKEYUP);
}

// ---------------------------------------------------------------------------
// The picture in a full-screen window

TEST(ScreenFitTest, PictureKeepsItsAspectBetweenBlackBars)
{
    struct Case {
        int windowWidth, windowHeight;
        PicturePlace place;
    };
    // Each expected place keeps 4:3 at the largest size the window holds, centred. 1280x1024
    // scales by 2 to a height of 960, leaving (1024-960)/2 = 32 rows above. 1920x1080 scales by
    // 2.25 to a width of 1440 at x = 240. 1366x768 scales by 1.6 to a width of 1024 at x = 171.
    // 320x480 is limited by width: 0.5 scale, height 240, y = 120. A zero window gives all zeros.
    const Case cases[] = {
        {640, 480, {0, 0, 640, 480}},      {1280, 960, {0, 0, 1280, 960}},   {1280, 1024, {0, 32, 1280, 960}},
        {1920, 1080, {240, 0, 1440, 1080}}, {800, 600, {0, 0, 800, 600}},     {1366, 768, {171, 0, 1024, 768}},
        {320, 480, {0, 120, 320, 240}},     {0, 0, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        const PicturePlace p = FitPicture(c.windowWidth, c.windowHeight, 640, 480);
        EXPECT_EQ(p.x, c.place.x) << c.windowWidth << "x" << c.windowHeight;
        EXPECT_EQ(p.y, c.place.y) << c.windowWidth << "x" << c.windowHeight;
        EXPECT_EQ(p.width, c.place.width) << c.windowWidth << "x" << c.windowHeight;
        EXPECT_EQ(p.height, c.place.height) << c.windowWidth << "x" << c.windowHeight;
    }
}

TEST(ScreenFitTest, PointsMapBetweenWindowAndPicture)
{
    const PicturePlace place = FitPicture(1280, 1024, 640, 480); // doubled, 32 rows of bar above
    struct Case {
        int wx, wy, px, py;
    };
    // A window point maps back by taking its offset from the picture corner, dividing by the scale
    // and clamping. (1,33) is offset (1,1), which halves to (0,0); (2,34) gives (1,1) and
    // (640,512) gives (320,240). Points on the bars, such as (0,0) or (1279,1023), clamp to the
    // nearest edge pixel.
    const Case toPicture[] = {
        {0, 32, 0, 0}, {1, 33, 0, 0}, {2, 34, 1, 1}, {1279, 991, 639, 479},
        {640, 512, 320, 240}, {0, 0, 0, 0}, {1279, 1023, 639, 479}, // the bars clamp to the edge
    };
    for (const Case& c : toPicture) {
        int px = -1, py = -1;
        WindowToPicture(place, 640, 480, c.wx, c.wy, &px, &py);
        EXPECT_EQ(px, c.px) << c.wx << "," << c.wy;
        EXPECT_EQ(py, c.py) << c.wx << "," << c.wy;
    }
    // Every picture point goes to a window point that maps back to it.
    for (const PicturePlace& p : {place, FitPicture(1920, 1080, 640, 480), FitPicture(640, 480, 640, 480)}) {
        for (int y = 0; y < 480; y += 7) {
            for (int x = 0; x < 640; x += 5) {
                int wx = 0, wy = 0, bx = -1, by = -1;
                PictureToWindow(p, 640, 480, x, y, &wx, &wy);
                WindowToPicture(p, 640, 480, wx, wy, &bx, &by);
                ASSERT_EQ(bx, x);
                ASSERT_EQ(by, y);
            }
        }
    }
}

// ---------------------------------------------------------------------------
// DirectDraw

class DirectDrawTest : public Win32Test {
protected:
    // Adds a DirectDraw object to the window fixture. TearDown releases it unless a test has
    // already released it and set dd to null.
    void SetUp() override
    {
        Win32Test::SetUp();
        ASSERT_EQ(DirectDrawCreate(nullptr, &dd, nullptr), DD_OK);
    }
    void TearDown() override
    {
        if (dd != nullptr)
            dd->Release();
    }

    // Requests a surface with the given caps. DDSD_BACKBUFFERCOUNT is added only for a nonzero
    // count, so a zero count sends no count at all.
    HRESULT Primary(DWORD caps, DWORD backBuffers, IDirectDrawSurface** out)
    {
        DDSURFACEDESC d{};
        d.dwSize = kDdSurfaceDescSize;
        d.dwFlags = DDSD_CAPS | (backBuffers != 0 ? DDSD_BACKBUFFERCOUNT : 0);
        d.dwBackBufferCount = backBuffers;
        d.ddsCaps.dwCaps = caps;
        return dd->CreateSurface(&d, out, nullptr);
    }

    // Returns a descriptor with only its size set, as Lock needs; each Lock below takes a fresh
    // one.
    static DDSURFACEDESC LockDesc()
    {
        DDSURFACEDESC d{};
        d.dwSize = kDdSurfaceDescSize;
        return d;
    }

    IDirectDraw* dd = nullptr;
};

TEST_F(DirectDrawTest, CooperativeLevelCombinations)
{
    struct Case {
        DWORD flags;
        HRESULT result;
    };
    // Only two forms are accepted: DDSCL_NORMAL alone, and EXCLUSIVE with FULLSCREEN, optionally
    // plus ALLOWMODEX. Either half alone fails, as do mixing with NORMAL and passing no flags.
    const Case cases[] = {
        {DDSCL_NORMAL, DD_OK},
        {DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN, DD_OK},
        {DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN | DDSCL_ALLOWMODEX, DD_OK},
        {DDSCL_EXCLUSIVE, DDERR_INVALIDPARAMS},
        {DDSCL_FULLSCREEN, DDERR_INVALIDPARAMS},
        {DDSCL_NORMAL | DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN, DDERR_INVALIDPARAMS},
        {0, DDERR_INVALIDPARAMS},
    };
    for (const Case& c : cases)
        EXPECT_EQ(dd->SetCooperativeLevel(hwnd, c.flags), c.result) << std::hex << c.flags;
    // A null window is refused even with otherwise valid exclusive flags.
    EXPECT_EQ(dd->SetCooperativeLevel(nullptr, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN), DDERR_INVALIDPARAMS);
}

TEST_F(DirectDrawTest, SurfaceRequestRules)
{
    IDirectDrawSurface* s = nullptr;
    ASSERT_EQ(dd->SetCooperativeLevel(hwnd, DDSCL_NORMAL), DD_OK);
    // A flipping primary needs exclusive mode; on this failure the out pointer stays null.
    EXPECT_EQ(Primary(DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX, 1, &s), DDERR_NOEXCLUSIVEMODE);
    EXPECT_EQ(s, nullptr);
    ASSERT_EQ(dd->SetCooperativeLevel(hwnd, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN), DD_OK);
    EXPECT_EQ(Primary(DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP, 1, &s), DDERR_INVALIDPARAMS); // not complex
    // A complex flipping primary with a back buffer count of zero is refused.
    EXPECT_EQ(Primary(DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX, 0, &s), DDERR_INVALIDPARAMS);
    // Only primary surfaces are supported.
    EXPECT_EQ(Primary(DDSCAPS_OFFSCREENPLAIN, 0, &s), DDERR_UNSUPPORTED);
    DDSURFACEDESC wrongSize{};
    // The descriptor size must match exactly; one byte larger fails.
    wrongSize.dwSize = sizeof(DDSURFACEDESC) + 1;
    wrongSize.dwFlags = DDSD_CAPS;
    wrongSize.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
    EXPECT_EQ(dd->CreateSurface(&wrongSize, &s, nullptr), DDERR_INVALIDPARAMS);
    ASSERT_EQ(Primary(DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX, 1, &s), DD_OK);
    IDirectDrawSurface* again = nullptr;
    // A second primary is refused while the first one is still alive.
    EXPECT_EQ(Primary(DDSCAPS_PRIMARYSURFACE, 0, &again), DDERR_PRIMARYSURFACEALREADYEXISTS);
    s->Release();
    EXPECT_EQ(Primary(DDSCAPS_PRIMARYSURFACE, 0, &again), DD_OK); // the old one is gone
}

TEST_F(DirectDrawTest, LockingFlippingAndFilling)
{
    ASSERT_EQ(dd->SetCooperativeLevel(hwnd, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN), DD_OK);
    ASSERT_EQ(dd->SetDisplayMode(640, 480, 8), DD_OK);
    IDirectDrawSurface* front = nullptr;
    ASSERT_EQ(Primary(DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX, 1, &front), DD_OK);
    DDSCAPS caps{DDSCAPS_BACKBUFFER};
    IDirectDrawSurface* back = nullptr;
    // The back buffer is reached from the front by its caps; any other caps gives DDERR_NOTFOUND.
    ASSERT_EQ(front->GetAttachedSurface(&caps, &back), DD_OK);
    DDSCAPS other{DDSCAPS_OFFSCREENPLAIN};
    IDirectDrawSurface* none = nullptr;
    EXPECT_EQ(front->GetAttachedSurface(&other, &none), DDERR_NOTFOUND);

    DDSURFACEDESC d = LockDesc();
    ASSERT_EQ(back->Lock(nullptr, &d, DDLOCK_WAIT, nullptr), DD_OK);
    EXPECT_EQ(d.dwWidth, 640u);
    EXPECT_EQ(d.dwHeight, 480u);
    // Rows are 704 bytes apart although only 640 are visible, so row offsets must use lPitch. The
    // write below lands at 3*704+2 = 2114, which the flip shows at column 2, row 3.
    EXPECT_EQ(d.lPitch, 704);
    DDSURFACEDESC busy = LockDesc();
    // A locked surface cannot be locked again, and the front cannot flip while its back buffer is
    // locked.
    EXPECT_EQ(back->Lock(nullptr, &busy, DDLOCK_WAIT, nullptr), DDERR_SURFACEBUSY);
    EXPECT_EQ(front->Flip(nullptr, DDFLIP_WAIT), DDERR_SURFACEBUSY);
    static_cast<BYTE*>(d.lpSurface)[3 * d.lPitch + 2] = 77;
    ASSERT_EQ(back->Unlock(nullptr), DD_OK);
    // A second Unlock reports DDERR_NOTLOCKED.
    EXPECT_EQ(back->Unlock(nullptr), DDERR_NOTLOCKED);
    ASSERT_EQ(front->Flip(nullptr, DDFLIP_WAIT), DD_OK);
    EXPECT_EQ(backend.screen().At(2, 3), 77);
    // Only the front of the chain flips.
    EXPECT_EQ(back->Flip(nullptr, DDFLIP_WAIT), DDERR_NOTFLIPPABLE);

    // A lock of part of the surface points at its corner.
    RECT r{10, 20, 30, 40};
    d = LockDesc();
    ASSERT_EQ(front->Lock(&r, &d, DDLOCK_WAIT, nullptr), DD_OK);
    static_cast<BYTE*>(d.lpSurface)[0] = 66;
    front->Unlock(nullptr);
    // Byte 0 of the rectangle lock is screen column 10, row 20.
    EXPECT_EQ(backend.screen().At(10, 20), 66);
    RECT outside{600, 0, 700, 10};
    d = LockDesc();
    // This rectangle reaches x = 700, past the 640-wide surface.
    EXPECT_EQ(front->Lock(&outside, &d, DDLOCK_WAIT, nullptr), DDERR_INVALIDPARAMS);

    DDBLTFX fx{};
    fx.dwSize = kDdBltFxSize;
    fx.dwFillColor = 5;
    RECT box{100, 100, 110, 105};
    // The colour fill includes the left and top edges but excludes the right and bottom. The box
    // 100..110 by 100..105 fills columns 100-109 and rows 100-104 only.
    ASSERT_EQ(front->Blt(&box, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx), DD_OK);
    EXPECT_EQ(backend.screen().At(100, 100), 5);
    EXPECT_EQ(backend.screen().At(109, 104), 5);
    EXPECT_NE(backend.screen().At(110, 104), 5);
    EXPECT_NE(backend.screen().At(109, 105), 5);
    // A wrong dwSize in DDBLTFX fails the fill.
    fx.dwSize = 99;
    EXPECT_EQ(front->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL, &fx), DDERR_INVALIDPARAMS);
    // Copying from another surface is unsupported.
    EXPECT_EQ(front->Blt(nullptr, back, nullptr, DDBLT_WAIT, nullptr), DDERR_UNSUPPORTED);

    back->Release();
    front->Release();
}

TEST_F(DirectDrawTest, LostSurfacesRefuseWorkUntilRestored)
{
    ASSERT_EQ(dd->SetCooperativeLevel(hwnd, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN), DD_OK);
    IDirectDrawSurface* front = nullptr;
    ASSERT_EQ(Primary(DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX, 1, &front), DD_OK);
    DDSCAPS caps{DDSCAPS_BACKBUFFER};
    IDirectDrawSurface* back = nullptr;
    ASSERT_EQ(front->GetAttachedSurface(&caps, &back), DD_OK);
    // Marks the surfaces lost; Lock and Flip then report DDERR_SURFACELOST.
    backend.LoseSurfaces();
    EXPECT_EQ(front->IsLost(), DDERR_SURFACELOST);
    DDSURFACEDESC d = LockDesc();
    EXPECT_EQ(back->Lock(nullptr, &d, DDLOCK_WAIT, nullptr), DDERR_SURFACELOST);
    EXPECT_EQ(front->Flip(nullptr, DDFLIP_WAIT), DDERR_SURFACELOST);
    // With the restoreFails fault set, Restore fails and the surface stays lost. Clearing the
    // fault lets Restore bring back the front together with its back buffer.
    backend.faults.restoreFails = true;
    EXPECT_NE(front->Restore(), DD_OK);
    EXPECT_EQ(front->IsLost(), DDERR_SURFACELOST);
    backend.faults.restoreFails = false;
    EXPECT_EQ(front->Restore(), DD_OK);
    EXPECT_EQ(front->IsLost(), DD_OK);
    EXPECT_EQ(back->IsLost(), DD_OK); // the whole chain comes back
    back->Release();
    front->Release();
}

TEST_F(DirectDrawTest, PaletteChangesShowOnTheScreen)
{
    ASSERT_EQ(dd->SetCooperativeLevel(hwnd, DDSCL_NORMAL), DD_OK);
    IDirectDrawSurface* front = nullptr;
    ASSERT_EQ(Primary(DDSCAPS_PRIMARYSURFACE, 0, &front), DD_OK);
    PALETTEENTRY black[256] = {};
    IDirectDrawPalette* pal = nullptr;
    // Only 8-bit palettes that allow all 256 entries are supported.
    EXPECT_EQ(dd->CreatePalette(DDPCAPS_4BIT, black, &pal, nullptr), DDERR_UNSUPPORTED);
    ASSERT_EQ(dd->CreatePalette(DDPCAPS_8BIT | DDPCAPS_ALLOW256, black, &pal, nullptr), DD_OK);
    ASSERT_EQ(front->SetPalette(pal), DD_OK);
    // showCount counts screen presentations. Changing an entry of the palette attached to the
    // primary presents exactly once and updates the screen palette.
    const int shown = backend.showCount;
    const PALETTEENTRY red{200, 10, 20, 0};
    ASSERT_EQ(pal->SetEntries(0, 7, 1, &red), DD_OK);
    EXPECT_EQ(backend.showCount, shown + 1);
    EXPECT_EQ(backend.screen().palette[7].peRed, 200);
    PALETTEENTRY many[10] = {};
    // 250 + 10 = 260 entries exceed 256, so the whole call fails.
    EXPECT_EQ(pal->SetEntries(0, 250, 10, many), DDERR_INVALIDPARAMS);
    PALETTEENTRY got{};
    // GetEntries reads back entry 7 as it was set.
    ASSERT_EQ(pal->GetEntries(0, 7, 1, &got), DD_OK);
    EXPECT_EQ(got.peBlue, 20);
    front->Release();
    pal->Release();
}

TEST_F(DirectDrawTest, DisplayModeRules)
{
    // Only 8 bits per pixel is accepted. The displayMode fault value is returned as it stands
    // until it is reset to DD_OK.
    EXPECT_EQ(dd->SetDisplayMode(640, 480, 16), DDERR_UNSUPPORTEDMODE);
    backend.faults.displayMode = DDERR_GENERIC;
    EXPECT_EQ(dd->SetDisplayMode(640, 480, 8), DDERR_GENERIC);
    backend.faults.displayMode = DD_OK;
    EXPECT_EQ(dd->SetDisplayMode(800, 600, 8), DD_OK);
    // The new width shows through the screen DC.
    EXPECT_EQ(GetDeviceCaps(GetDC(nullptr), HORZRES), 800);
    dd->Release(); // the mode goes back with the object
    // Set to null so that TearDown does not release the object a second time.
    dd = nullptr;
    EXPECT_FALSE(backend.modeSet);
}

// Collects what DirectDrawEnumerateA reports.
struct Enumeration {
    // stopAfter is the call number on which Collect returns FALSE; the default of 1 stops after
    // the first driver.
    int calls = 0;
    int stopAfter = 1;
    std::vector<bool> nullGuid;
    std::vector<const char*> descriptions;
};

// Records whether each driver's GUID pointer was null, plus its description, and asks for more
// until the call count reaches stopAfter.
BOOL Collect(GUID* guid, LPSTR description, LPSTR /*name*/, LPVOID context)
{
    auto* e = static_cast<Enumeration*>(context);
    ++e->calls;
    e->nullGuid.push_back(guid == nullptr);
    e->descriptions.push_back(description);
    return e->calls < e->stopAfter ? TRUE : FALSE;
}

TEST_F(DirectDrawTest, EnumerationStopsWhenTold)
{
    GUID second{1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}};
    // Adds a second driver with its own GUID after the built-in one, which is reported with a null
    // GUID.
    backend.drivers.push_back(DisplayDriverInfo{true, second, "Second card", "display2"});
    Enumeration all;
    all.stopAfter = 99;
    EXPECT_EQ(DirectDrawEnumerateA(Collect, &all), DD_OK);
    EXPECT_EQ(all.calls, 2);
    EXPECT_THAT(all.nullGuid, ElementsAre(true, false));
    Enumeration first;
    // With the default stopAfter, enumeration stops after a single callback.
    DirectDrawEnumerateA(Collect, &first);
    EXPECT_EQ(first.calls, 1);
    EXPECT_STREQ(first.descriptions[0], "Memory display driver"); // still valid afterwards

    IDirectDraw* other = nullptr;
    // DirectDrawCreate accepts a GUID that was enumerated and rejects an unknown one.
    EXPECT_EQ(DirectDrawCreate(&second, &other, nullptr), DD_OK);
    other->Release();
    GUID unknown{9, 9, 9, {}};
    EXPECT_EQ(DirectDrawCreate(&unknown, &other, nullptr), DDERR_INVALIDPARAMS);
}

// ---------------------------------------------------------------------------
// DirectInput and joysticks

TEST_F(Win32Test, DirectInputDeviceRules)
{
    IDirectInput* di = nullptr;
    // Version 0x0500 is refused with DIERR_OLDDIRECTINPUTVERSION and a null instance with
    // DIERR_INVALIDPARAM; 0x0300 with the module handle succeeds.
    EXPECT_EQ(DirectInputCreateA(GetModuleHandleA(nullptr), 0x0500, &di, nullptr), DIERR_OLDDIRECTINPUTVERSION);
    EXPECT_EQ(DirectInputCreateA(nullptr, 0x0300, &di, nullptr), DIERR_INVALIDPARAM);
    ASSERT_EQ(DirectInputCreateA(GetModuleHandleA(nullptr), 0x0300, &di, nullptr), DI_OK);
    IDirectInputDevice* dev = nullptr;
    const GUID joystick{0x6F1D2B70, 0xD5A0, 0x11CF, {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
    // Only the system devices can be created; this GUID is not registered.
    EXPECT_EQ(di->CreateDevice(joystick, &dev, nullptr), DIERR_DEVICENOTREG);
    ASSERT_EQ(di->CreateDevice(GUID_SysMouse, &dev, nullptr), DI_OK);
    DIMOUSESTATE state{};
    EXPECT_EQ(dev->Acquire(), DIERR_INVALIDPARAM); // no format yet
    // The mouse accepts only the mouse data format.
    EXPECT_EQ(dev->SetDataFormat(&c_dfDIKeyboard), DIERR_INVALIDPARAM);
    ASSERT_EQ(dev->SetDataFormat(&c_dfDIMouse), DI_OK);
    // Exclusive and nonexclusive together are refused.
    EXPECT_EQ(dev->SetCooperativeLevel(hwnd, DISCL_EXCLUSIVE | DISCL_NONEXCLUSIVE | DISCL_FOREGROUND),
              DIERR_INVALIDPARAM);
    ASSERT_EQ(dev->SetCooperativeLevel(hwnd, DISCL_EXCLUSIVE | DISCL_FOREGROUND), DI_OK);
    // Reading needs Acquire first. Acquiring twice returns DI_NOEFFECT, and a size other than the
    // state struct's is refused.
    EXPECT_EQ(dev->GetDeviceState(sizeof state, &state), DIERR_NOTACQUIRED);
    ASSERT_EQ(dev->Acquire(), DI_OK);
    EXPECT_EQ(dev->Acquire(), DI_NOEFFECT);
    EXPECT_EQ(dev->GetDeviceState(12, &state), DIERR_INVALIDPARAM);
    // backend.mouse holds what the next read copies out.
    backend.mouse.lX = 4;
    ASSERT_EQ(dev->GetDeviceState(sizeof state, &state), DI_OK);
    EXPECT_EQ(state.lX, 4);
    // mouseReadScript makes the next read fail with the listed code, and that failure also
    // unacquires the device.
    backend.mouseReadScript = {DIERR_INPUTLOST};
    EXPECT_EQ(dev->GetDeviceState(sizeof state, &state), DIERR_INPUTLOST);
    EXPECT_EQ(dev->GetDeviceState(sizeof state, &state), DIERR_NOTACQUIRED); // lost means unacquired
    dev->Release();
    di->Release();
}

TEST_F(Win32Test, KeyboardDeviceStateMarksKeysDown)
{
    IDirectInput* di = nullptr;
    ASSERT_EQ(DirectInputCreateA(GetModuleHandleA(nullptr), 0x0300, &di, nullptr), DI_OK);
    IDirectInputDevice* kb = nullptr;
    ASSERT_EQ(di->CreateDevice(GUID_SysKeyboard, &kb, nullptr), DI_OK);
    ASSERT_EQ(kb->SetDataFormat(&c_dfDIKeyboard), DI_OK);
    ASSERT_EQ(kb->Acquire(), DI_OK);
    // Keys are marked down with 0x80 in backend.keys; the read copies that 256-byte array, indexed
    // by DIK code.
    backend.keys[DIK_P] = 0x80;
    backend.keys[DIK_UP] = 0x80;
    BYTE keys[256] = {};
    ASSERT_EQ(kb->GetDeviceState(256, keys), DI_OK);
    EXPECT_EQ(keys[DIK_P], 0x80);
    EXPECT_EQ(keys[DIK_UP], 0x80);
    EXPECT_EQ(keys[DIK_ESCAPE], 0);
    kb->Release();
    di->Release();
}

TEST_F(Win32Test, JoystickFunctionsCheckTheirRecords)
{
    // With no joystick records, the count is 0 and capabilities for the first id fail.
    EXPECT_EQ(joyGetNumDevs(), 0u);
    JOYCAPSA caps{};
    EXPECT_EQ(joyGetDevCapsA(JOYSTICKID1, &caps, sizeof caps), JOYERR_PARMS); // no joystick 1
    backend.joysticks.push_back(MemoryBackend::Joystick{});
    backend.joysticks[0].caps.wNumButtons = 3;
    backend.joysticks[0].position.dwXpos = 11;
    backend.joysticks[0].position.dwYpos = 22;
    backend.joysticks[0].position.dwButtons = 6;
    EXPECT_EQ(joyGetNumDevs(), 1u);
    // The size argument must match JOYCAPSA exactly.
    EXPECT_EQ(joyGetDevCapsA(JOYSTICKID1, &caps, 400), JOYERR_PARMS);
    ASSERT_EQ(joyGetDevCapsA(JOYSTICKID1, &caps, sizeof caps), JOYERR_NOERROR);
    EXPECT_EQ(caps.wNumButtons, 3u);
    JOYINFOEX info{};
    // dwSize must equal sizeof(JOYINFOEX); 48 fails.
    info.dwSize = 48;
    EXPECT_EQ(joyGetPosEx(JOYSTICKID1, &info), JOYERR_PARMS);
    info.dwSize = sizeof info;
    // Only the fields named in dwFlags are written. X gets 11, Y keeps its 99, and dwButtons stays
    // at its initial 0 although the record holds 6.
    info.dwFlags = JOY_RETURNX;
    info.dwYpos = 99;
    ASSERT_EQ(joyGetPosEx(JOYSTICKID1, &info), JOYERR_NOERROR);
    EXPECT_EQ(info.dwXpos, 11u);
    EXPECT_EQ(info.dwYpos, 99u); // not asked for
    EXPECT_EQ(info.dwButtons, 0u);
    // With a single record, the second id fails.
    EXPECT_EQ(joyGetPosEx(JOYSTICKID2, &info), JOYERR_PARMS);
}

} // namespace
