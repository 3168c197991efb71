/*
 * Sets up the screen-sized popup window and the platform layer, and turns window messages into
 * focus state, quit requests and key events. PlatformInit calls init_application before
 * init_instance, because the window is created from the class registered first; init_dd and
 * init_palette follow. MainWindowProc sets appActive from the focus and activation messages. On
 * destruction it posts quit and sets quitFlag. It routes key messages through KeyMessage to the
 * handler given to SetKeyEventHandler.
 */
#include "window.h"

#include "display.h"
#include "errlog.h"
#include "input.h"
#include "palette.h"

#include <cstring>

int appActive = 0;
int quitFlag = 0;

namespace {

KeyEventHandler keyEventHandler = nullptr;

const char kClassName[] = "KEST_W95";
const char kWindowTitle[] = "KEST_W95";
constexpr WORD kProgramIconId = 32512;
// Limits one PollMessages call, so a long queue hands control back to the main loop after 17
// messages.
constexpr int kMessagesPerPoll = 17;
// The point the cursor is placed on, both at start-up and by CentreCursor.
constexpr int kCursorX = 320;
constexpr int kCursorY = 200;

// strnicmp over the first n characters, folding only A to Z.
bool StartsWithFolded(const char* text, const char* word, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i) {
        unsigned char a = static_cast<unsigned char>(text[i]);
        unsigned char b = static_cast<unsigned char>(word[i]);
        if (a >= 'A' && a <= 'Z')
            a = static_cast<unsigned char>(a + 32);
        if (b >= 'A' && b <= 'Z')
            b = static_cast<unsigned char>(b + 32);
        if (a != b)
            return false;
        // Both strings ended at the same place, so a text shorter than n that equals the word
        // still matches.
        if (a == 0)
            return true;
    }
    return true;
}

void KeyMessage(int down, LPARAM lParam)
{
    // While InputDevices holds a keyboard device, window key messages are dropped.
    if (InputDevices.keyboardDevice != nullptr)
        return;
    const int scan = static_cast<int>((lParam >> KF_SCANSHIFT) & 0xFF);
    const int extended = (lParam & KF_EXTENDED_BIT) != 0 ? 1 : 0;
    if (keyEventHandler != nullptr)
        keyEventHandler(down, scan, extended);
}

} // namespace

void SetKeyEventHandler(KeyEventHandler handler)
{
    keyEventHandler = handler;
}

// ---------------------------------------------------------------------------
// Start-up and shut-down

int PlatformInit(HINSTANCE hInstance, HINSTANCE /*hPrevInstance*/, char* lpCmdLine, int nCmdShow)
{
    // Only five characters are compared, in any case, so any command line beginning with debug,
    // such as DEBUGX, turns debug mode on.
    debugWindowMode = lpCmdLine != nullptr && StartsWithFolded(lpCmdLine, "debug", 5) ? 1 : 0;
    if (init_application(hInstance) == 0) {
        LogError("init_application failed");
        return 0;
    }
    if (init_instance(hInstance, nCmdShow) == 0) {
        LogError("init_instance failed");
        return 0;
    }
    if (init_dd() == 0) {
        LogError("init_dd failed");
        return 0;
    }
    if (init_palette() == 0) {
        LogError("init_palette failed");
        return 0;
    }
    ClearScreen();
    SetCursorPos(kCursorX, kCursorY);
    return 1;
}

void PlatformShutdown()
{
    ReleaseDirectDraw();
    ShowCursor(TRUE);
}

int init_application(HINSTANCE hInstance)
{
    WNDCLASSA wc;
    std::memset(&wc, 0, sizeof wc);
    wc.style = 0;
    wc.lpfnWndProc = MainWindowProc;
    wc.cbClsExtra = 0;
    wc.cbWndExtra = 0;
    wc.hInstance = hInstance;
    wc.hIcon = LoadIconA(hInstance, MAKEINTRESOURCEA(kProgramIconId));
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    wc.lpszMenuName = nullptr;
    wc.lpszClassName = kClassName;
    // The atom fits in 16 bits, so the masked value is still 0 exactly when registration failed.
    return RegisterClassA(&wc) & 0xFFFF;
}

int init_instance(HINSTANCE hInstance, int /*nCmdShow*/)
{
    ScreenObjects.hInstance = hInstance;
    // In debug mode the window is not topmost, so other windows can come in front of it.
    const DWORD exStyle = debugWindowMode ? 0 : WS_EX_TOPMOST;
    HWND hwnd = CreateWindowExA(exStyle, kClassName, kWindowTitle, WS_POPUP | WS_VISIBLE, 0, 0, kScreenWidth,
                                kScreenHeight, nullptr, nullptr, hInstance, nullptr);
    if (hwnd == nullptr)
        return 0;
    UpdateWindow(hwnd);
    SetFocus(hwnd);
    // The cursor stays hidden until PlatformShutdown shows it again.
    ShowCursor(FALSE);
    ScreenObjects.hwnd = hwnd;
    return 1;
}

// ---------------------------------------------------------------------------
// Messages

LRESULT MainWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_DESTROY:
        PostQuitMessage(0);
        quitFlag = 1;
        return 0;
    case WM_SETFOCUS:
        appActive = 1;
        return 0;
    case WM_KILLFOCUS:
        appActive = 0;
        return 0;
    case WM_ACTIVATEAPP:
        // wParam is non-zero when the application is being activated and 0 when it is deactivated.
        appActive = static_cast<int>(wParam);
        return 0;
    // Returning without setting a cursor keeps DefWindowProc from putting up the class arrow.
    case WM_SETCURSOR:
        return 0;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        KeyMessage(1, lParam);
        return 0;
    case WM_KEYUP:
    case WM_SYSKEYUP:
        KeyMessage(0, lParam);
        return 0;
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
        return 0;
    default:
        return DefWindowProcA(hwnd, message, wParam, lParam);
    }
}

void PollMessages()
{
    int count = 0;
    MSG msg;
    for (;;) {
        if (!PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
            return;
        TranslateMessage(&msg);
        // The count rises before dispatch, so the 17th message is still dispatched before the
        // return.
        count += 1;
        DispatchMessageA(&msg);
        if (count >= kMessagesPerPoll)
            return;
    }
}

void WaitMessages(DWORD ms)
{
    // With no handles, the call waits only for queued input or the timeout.
    if (ms != 0)
        MsgWaitForMultipleObjects(0, nullptr, FALSE, ms, QS_ALLINPUT);
}

void RequestQuit()
{
    PostQuitMessage(0);
    quitFlag = 1;
}

void CentreCursor()
{
    SetCursorPos(kCursorX, kCursorY);
}
