// Window classes, windows, the message queue, the cursor, the screen's device
// context and the joystick functions, over the installed backend.

#include "platform/win32.h"

#include "platform/backend.h"
#include "platform/keyboard.h"
#include "platform/timer.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <vector>

// A window: what CreateWindowExA was given, plus the state the system keeps.
struct HWND__ {
    std::string className;
    std::string title;
    WNDPROC proc = nullptr;
    DWORD style = 0;
    DWORD exStyle = 0;
    RECT rect{};
    // DestroyWindow only clears this; the object stays listed until Win32ResetState, so a
    // destroyed handle still points at memory and Alive reports it dead.
    bool alive = true;
    // Set at creation for WS_VISIBLE and by InvalidateRect, cleared only by DefWindowProcA's
    // WM_PAINT; while set, PeekMessageA makes up a WM_PAINT for the window.
    bool needsPaint = false;
};

namespace {

struct WindowClass {
    std::string name;
    WNDCLASSA wc;
    ATOM atom;
};

// All of the emulated system's state; Win32ResetState replaces it whole.
struct Win32State {
    std::vector<WindowClass> classes;
    std::vector<std::unique_ptr<HWND__>> windows;
    std::deque<MSG> queue;
    bool quitPosted = false;
    int quitCode = 0;
    HWND focus = nullptr;
    int cursorCount = 0; // the cursor shows while it is 0 or more
    POINT cursor{};
    // Per virtual key: 0x80 while down, 0x01 the toggle, as GetKeyState reports them.
    BYTE keyState[256] = {};
    // Class atoms count up from here, one per registered class, and are not reused until the state
    // is reset.
    ATOM nextAtom = 0xC000;
};

Win32State state;

// Stand-ins for handles of things the system owns; only their addresses
// matter.
char moduleToken;
char screenDcToken;
char stockIconTokens[6];
char stockCursorTokens[16];
char stockObjectTokens[20];

// Case is folded for ASCII letters only, so PerfWnd and PERFWND match, while bytes above 127 must
// be equal as they are.
bool SameName(const std::string& a, const char* b)
{
    if (a.size() != std::strlen(b))
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]);
        unsigned char y = static_cast<unsigned char>(b[i]);
        if (x >= 'a' && x <= 'z')
            x = static_cast<unsigned char>(x - 32);
        if (y >= 'a' && y <= 'z')
            y = static_cast<unsigned char>(y - 32);
        if (x != y)
            return false;
    }
    return true;
}

// A name that IS_INTRESOURCE takes for an integer is matched against the atoms, any other by name
// without regard to case.
const WindowClass* FindClass(const char* name)
{
    if (name == nullptr)
        return nullptr;
    for (const WindowClass& c : state.classes) {
        if (IS_INTRESOURCE(name)) {
            if (c.atom == static_cast<ATOM>(reinterpret_cast<std::uintptr_t>(name)))
                return &c;
        } else if (SameName(c.name, name)) {
            return &c;
        }
    }
    return nullptr;
}

// Compares addresses only, never reading through hwnd itself, so a handle that was never made
// gives false and a destroyed one gives its alive flag.
bool Alive(HWND hwnd)
{
    if (hwnd == nullptr)
        return false;
    for (const auto& w : state.windows)
        if (w.get() == hwnd)
            return w->alive;
    return false;
}

// A filter of 0 and 0 takes every message, and a null hwnd takes every window's.
bool InFilter(const MSG& m, HWND hwnd, UINT filterMin, UINT filterMax)
{
    if (hwnd != nullptr && m.hwnd != hwnd)
        return false;
    if (filterMin == 0 && filterMax == 0)
        return true;
    return m.message >= filterMin && m.message <= filterMax;
}

bool IsKeyMessage(UINT message)
{
    return message == WM_KEYDOWN || message == WM_KEYUP || message == WM_SYSKEYDOWN ||
           message == WM_SYSKEYUP;
}

// The key state that GetKeyState reports follows the key messages as the
// program takes them from the queue.
void NoteKeyMessage(const MSG& m)
{
    if (!IsKeyMessage(m.message))
        return;
    // Only the low byte of wParam is the key. Down sets 0x80 and flips the toggle on the first
    // press only, not on auto-repeat; up keeps only the toggle. Caps Lock from 0: down 0x81,
    // repeat 0x81, up 0x01, next press 0x80, up 0x00.
    const UINT vk = static_cast<UINT>(m.wParam) & 0xFF;
    const bool up = m.message == WM_KEYUP || m.message == WM_SYSKEYUP;
    if (up) {
        state.keyState[vk] &= 0x01;
    } else {
        if ((state.keyState[vk] & 0x80) == 0)
            state.keyState[vk] ^= 0x01; // toggles such as Caps Lock flip on each press
        state.keyState[vk] |= 0x80;
    }
}

MSG MakeMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    MSG m{};
    m.hwnd = hwnd;
    m.message = message;
    m.wParam = wParam;
    m.lParam = lParam;
    // Stamped with the timer's time and the cursor as last set by SetCursorPos.
    m.time = timeGetTime();
    m.pt = state.cursor;
    return m;
}

} // namespace

void Win32ResetState()
{
    // The windows go with the old state, so every HWND handed out before no longer points at a
    // window.
    state = Win32State{};
}

HMODULE GetModuleHandleA(LPCSTR name)
{
    // Only the program's own module, asked for with a null name, has a handle.
    if (name != nullptr)
        return nullptr;
    return reinterpret_cast<HMODULE>(&moduleToken);
}

// ---------------------------------------------------------------------------
// Window class and window

ATOM RegisterClassA(const WNDCLASSA* wndClass)
{
    if (wndClass == nullptr || wndClass->lpszClassName == nullptr || wndClass->lpfnWndProc == nullptr ||
        IS_INTRESOURCE(wndClass->lpszClassName)) {
        PlatformTrace("RegisterClassA (invalid)");
        return 0;
    }
    PlatformTrace("RegisterClassA %s style=0x%X", wndClass->lpszClassName, wndClass->style);
    // Duplicates are checked before the backend hears of the class, so the same name twice, in any
    // case, gives 0 without a call to the backend.
    if (FindClass(wndClass->lpszClassName) != nullptr)
        return 0;
    if (!Platform().RegisterWindowClass(*wndClass))
        return 0;
    WindowClass c{wndClass->lpszClassName, *wndClass, state.nextAtom++};
    c.wc.lpszClassName = nullptr; // the copy keeps its own name
    state.classes.push_back(c);
    return state.classes.back().atom;
}

HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y,
                     int width, int height, HWND /*parent*/, HMENU /*menu*/, HINSTANCE /*instance*/,
                     LPVOID /*param*/)
{
    const char* title = windowName != nullptr ? windowName : "";
    PlatformTrace("CreateWindowExA ex=0x%X %s \"%s\" style=0x%X %d,%d %dx%d", exStyle,
                  className != nullptr && !IS_INTRESOURCE(className) ? className : "#", title, style, x, y,
                  width, height);
    // An unknown class creates nothing and the backend is not asked.
    const WindowClass* c = FindClass(className);
    if (c == nullptr)
        return nullptr;
    auto window = std::make_unique<HWND__>();
    window->className = c->name;
    window->title = title;
    window->proc = c->wc.lpfnWndProc;
    window->style = style;
    window->exStyle = exStyle;
    window->rect = RECT{x, y, x + width, y + height};
    window->needsPaint = (style & WS_VISIBLE) != 0;
    HWND hwnd = window.get();
    const WindowCreation creation{hwnd, window->title.c_str(), style, exStyle, x, y, width, height};
    // On refusal the unique_ptr frees the window, which was never listed.
    if (!Platform().CreateSystemWindow(creation))
        return nullptr;
    // Listed before the messages below, since SendMessageA drops messages to a window Alive does
    // not find; those messages carry lParam 0, no creation structure.
    state.windows.push_back(std::move(window));
    // The window procedure sees its creation; a refusal ends it again.
    if (SendMessageA(hwnd, WM_NCCREATE, 0, 0) == 0 || SendMessageA(hwnd, WM_CREATE, 0, 0) == -1) {
        DestroyWindow(hwnd);
        return nullptr;
    }
    return hwnd;
}

BOOL DestroyWindow(HWND hwnd)
{
    PlatformTrace("DestroyWindow");
    // A second call on the same window finds it dead and returns FALSE.
    if (!Alive(hwnd))
        return FALSE;
    // Both messages go out while the window still counts as alive, since SendMessageA would drop
    // them afterwards; focus is then cleared without a WM_KILLFOCUS, and the backend hears last.
    SendMessageA(hwnd, WM_DESTROY, 0, 0);
    SendMessageA(hwnd, WM_NCDESTROY, 0, 0);
    hwnd->alive = false;
    if (state.focus == hwnd)
        state.focus = nullptr;
    // What was posted to the window dies with it.
    std::erase_if(state.queue, [hwnd](const MSG& m) { return m.hwnd == hwnd; });
    Platform().DestroySystemWindow(hwnd);
    return TRUE;
}

BOOL IsWindow(HWND hwnd)
{
    return Alive(hwnd) ? TRUE : FALSE;
}

LRESULT DefWindowProcA(HWND hwnd, UINT message, WPARAM wParam, LPARAM /*lParam*/)
{
    // Alt+F4 runs down a chain through the window's own procedure: WM_SYSKEYDOWN with VK_F4 sends
    // WM_SYSCOMMAND SC_CLOSE, which sends WM_CLOSE, which destroys the window, so a procedure that
    // handles any of these itself stops the chain.
    switch (message) {
    case WM_NCCREATE:
        return TRUE;
    case WM_CLOSE:
        DestroyWindow(hwnd);
        return 0;
    case WM_PAINT:
        if (Alive(hwnd))
            hwnd->needsPaint = false;
        return 0;
    case WM_SYSKEYDOWN:
        if (wParam == VK_F4)
            SendMessageA(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
        return 0;
    case WM_SYSCOMMAND:
        // The low four bits of a system command's wParam are masked off before comparing.
        if ((wParam & 0xFFF0) == SC_CLOSE)
            SendMessageA(hwnd, WM_CLOSE, 0, 0);
        return 0;
    default:
        return 0;
    }
}

BOOL UpdateWindow(HWND hwnd)
{
    PlatformTrace("UpdateWindow");
    if (!Alive(hwnd))
        return FALSE;
    // WM_PAINT is sent straight to the procedure, not queued, and only when a paint is pending.
    if (hwnd->needsPaint)
        SendMessageA(hwnd, WM_PAINT, 0, 0);
    return TRUE;
}

BOOL InvalidateRect(HWND hwnd, const RECT* /*rect*/, BOOL /*erase*/)
{
    // The rectangle and erase flag are ignored: the whole window is marked, and a null hwnd marks
    // every live window.
    if (hwnd == nullptr) {
        for (auto& w : state.windows)
            if (w->alive)
                w->needsPaint = true;
        return TRUE;
    }
    if (!Alive(hwnd))
        return FALSE;
    hwnd->needsPaint = true;
    return TRUE;
}

HWND SetFocus(HWND hwnd)
{
    PlatformTrace("SetFocus");
    // Focus changes before the messages go out, so GetFocus in WM_KILLFOCUS already names the new
    // window; focusing the window that has it sends nothing, and a null hwnd sends only
    // WM_KILLFOCUS.
    if (hwnd != nullptr && !Alive(hwnd))
        return nullptr;
    HWND old = state.focus;
    if (old == hwnd)
        return old;
    state.focus = hwnd;
    if (Alive(old))
        SendMessageA(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0);
    if (hwnd != nullptr)
        SendMessageA(hwnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
    return old;
}

HWND GetFocus()
{
    return state.focus;
}

// ---------------------------------------------------------------------------
// Messages

BOOL PeekMessageA(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeFlags)
{
    // Backend events are pumped before the search. The queue is searched in order for the first
    // message in the filter, then comes WM_QUIT, then a made-up WM_PAINT, so WM_QUIT waits until
    // no matching message is queued.
    Platform().PumpEvents();
    const bool remove = (removeFlags & PM_REMOVE) != 0;
    for (auto it = state.queue.begin(); it != state.queue.end(); ++it) {
        if (!InFilter(*it, hwnd, filterMin, filterMax))
            continue;
        *msg = *it;
        if (remove) {
            state.queue.erase(it);
            // Key state follows only removed messages, so peeking without PM_REMOVE leaves
            // GetKeyState as it was, and a key-down removed before TranslateMessage already counts
            // there.
            NoteKeyMessage(*msg);
        }
        return TRUE;
    }
    // With a filter set, WM_QUIT is given only when its number lies in the range.
    if (state.quitPosted && (filterMin == 0 && filterMax == 0 ? true : WM_QUIT >= filterMin && WM_QUIT <= filterMax)) {
        *msg = MakeMessage(nullptr, WM_QUIT, static_cast<WPARAM>(state.quitCode), 0);
        if (remove)
            state.quitPosted = false;
        return TRUE;
    }
    // A window that needs painting gets WM_PAINT until it is painted; it is
    // never taken from the queue.
    for (auto& w : state.windows) {
        if (w->alive && w->needsPaint && (hwnd == nullptr || hwnd == w.get())) {
            const MSG paint = MakeMessage(w.get(), WM_PAINT, 0, 0);
            if (InFilter(paint, hwnd, filterMin, filterMax)) {
                *msg = paint;
                return TRUE;
            }
        }
    }
    return FALSE;
}

DWORD MsgWaitForMultipleObjects(DWORD count, const HANDLE* /*handles*/, BOOL /*waitAll*/, DWORD milliseconds,
                                DWORD /*wakeMask*/)
{
    // Handles cannot be waited on here; only a wait for messages alone is served.
    if (count != 0)
        return WAIT_FAILED;
    // What PeekMessageA would hand out at once: a queued message, the quit
    // message, a window to paint.
    bool waiting = !state.queue.empty() || state.quitPosted;
    for (auto& w : state.windows)
        waiting = waiting || (w->alive && w->needsPaint);
    // The check ignores any filter, and the backend is asked to wait only when nothing is ready,
    // so a pending paint returns at once on every call.
    if (waiting || Platform().WaitEvents(milliseconds))
        return WAIT_OBJECT_0;
    return WAIT_TIMEOUT;
}

BOOL TranslateMessage(const MSG* msg)
{
    if (msg == nullptr || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN))
        return FALSE;
    // Shift and Control are read from the generic keys' down bit, Caps Lock from its toggle bit,
    // as the removed key messages left them.
    const UINT vk = static_cast<UINT>(msg->wParam) & 0xFF;
    const bool shift = (state.keyState[VK_SHIFT] & 0x80) != 0;
    const bool caps = (state.keyState[VK_CAPITAL] & 0x01) != 0;
    const bool ctrl = (state.keyState[VK_CONTROL] & 0x80) != 0;
    const int ch = CharacterForKey(vk, shift, caps, ctrl);
    if (ch == 0)
        return FALSE;
    const UINT charMessage = msg->message == WM_SYSKEYDOWN ? WM_SYSCHAR : WM_CHAR;
    // Pushed to the front so the character is the next message taken, ahead of input queued after
    // the key.
    state.queue.push_front(MakeMessage(msg->hwnd, charMessage, static_cast<WPARAM>(ch), msg->lParam));
    return TRUE;
}

LRESULT DispatchMessageA(const MSG* msg)
{
    // Messages for a null or dead window, such as a PostMessageA with no window, are dropped with
    // 0.
    if (msg == nullptr || !Alive(msg->hwnd))
        return 0;
    return msg->hwnd->proc(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

BOOL PostMessageA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // A null hwnd is allowed and queues a message for no window.
    if (hwnd != nullptr && !Alive(hwnd))
        return FALSE;
    state.queue.push_back(MakeMessage(hwnd, message, wParam, lParam));
    return TRUE;
}

LRESULT SendMessageA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!Alive(hwnd))
        return 0;
    // Called at once, nothing queued; a dead or unknown window gives 0.
    return hwnd->proc(hwnd, message, wParam, lParam);
}

void PostQuitMessage(int exitCode)
{
    PlatformTrace("PostQuitMessage %d", exitCode);
    // A flag, not a queued message: a second call only replaces the exit code, and one WM_QUIT
    // comes out.
    state.quitPosted = true;
    state.quitCode = exitCode;
}

short GetKeyState(int virtKey)
{
    // Down sets the high bits so the short is negative, and the toggle is the low bit: 0x81 gives
    // 0xFF81, which is -127.
    const BYTE s = state.keyState[virtKey & 0xFF];
    return static_cast<short>(((s & 0x80) != 0 ? 0xFF80 : 0) | (s & 0x01));
}

// ---------------------------------------------------------------------------
// Cursor, icons and stock objects

int ShowCursor(BOOL show)
{
    // A display counter starting at 0, shown; the backend hears only when it crosses between -1
    // and 0. FALSE, FALSE, TRUE from 0 gives -1 (hidden, backend told), -2, then -1 (still
    // hidden).
    const bool wasVisible = state.cursorCount >= 0;
    state.cursorCount += show ? 1 : -1;
    const bool visible = state.cursorCount >= 0;
    PlatformTrace("ShowCursor %d", show ? 1 : 0);
    if (visible != wasVisible)
        Platform().SetCursorVisible(visible);
    return state.cursorCount;
}

BOOL SetCursorPos(int x, int y)
{
    PlatformTrace("SetCursorPos %d,%d", x, y);
    state.cursor = POINT{x, y};
    Platform().WarpCursor(x, y);
    return TRUE;
}

HICON LoadIconA(HINSTANCE instance, LPCSTR name)
{
    // The program carries no icon resources: only the system's stock icons,
    // asked for without a module, exist.
    if (instance != nullptr || !IS_INTRESOURCE(name))
        return nullptr;
    // Stock icons are consecutive ids from IDI_APPLICATION_ID, one token byte each, so an id gives
    // the same handle on every call.
    const auto id = static_cast<std::uintptr_t>(reinterpret_cast<std::uintptr_t>(name));
    if (id < IDI_APPLICATION_ID || id >= IDI_APPLICATION_ID + sizeof stockIconTokens)
        return nullptr;
    return reinterpret_cast<HICON>(&stockIconTokens[id - IDI_APPLICATION_ID]);
}

HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR name)
{
    if (instance != nullptr || !IS_INTRESOURCE(name))
        return nullptr;
    const auto id = static_cast<std::uintptr_t>(reinterpret_cast<std::uintptr_t>(name));
    if (id < IDC_ARROW_ID || id >= IDC_ARROW_ID + sizeof stockCursorTokens)
        return nullptr;
    return reinterpret_cast<HCURSOR>(&stockCursorTokens[id - IDC_ARROW_ID]);
}

HGDIOBJ GetStockObject(int object)
{
    if (object < 0 || object >= static_cast<int>(sizeof stockObjectTokens))
        return nullptr;
    return reinterpret_cast<HGDIOBJ>(&stockObjectTokens[object]);
}

// ---------------------------------------------------------------------------
// The screen's device context

HDC GetDC(HWND hwnd)
{
    PlatformTrace("GetDC");
    if (hwnd != nullptr && !Alive(hwnd))
        return nullptr;
    // Every window shares the one screen DC; a dead window gets none.
    return reinterpret_cast<HDC>(&screenDcToken);
}

int ReleaseDC(HWND /*hwnd*/, HDC hdc)
{
    PlatformTrace("ReleaseDC");
    return hdc == reinterpret_cast<HDC>(&screenDcToken) ? 1 : 0;
}

int GetDeviceCaps(HDC hdc, int index)
{
    PlatformTrace("GetDeviceCaps %d", index);
    // Only the screen DC answers; with 8 bits it reports a 256-entry palette and RC_PALETTE.
    if (hdc != reinterpret_cast<HDC>(&screenDcToken))
        return 0;
    PlatformBackend& b = Platform();
    const int bits = b.ScreenBitsPerPixel();
    switch (index) {
    case HORZRES: return b.ScreenWidth();
    case VERTRES: return b.ScreenHeight();
    case BITSPIXEL: return bits;
    case PLANES: return 1;
    case SIZEPALETTE: return bits == 8 ? 256 : 0;
    case RASTERCAPS: return RC_BITBLT | (bits == 8 ? RC_PALETTE : 0);
    default: return 0;
    }
}

// ---------------------------------------------------------------------------
// Joystick

UINT joyGetNumDevs()
{
    PlatformTrace("joyGetNumDevs");
    return Platform().JoystickCount();
}

MMRESULT joyGetDevCapsA(UINT joyId, JOYCAPSA* caps, UINT capsSize)
{
    PlatformTrace("joyGetDevCapsA %u %u", joyId, capsSize);
    if (caps == nullptr)
        return MMSYSERR_INVALPARAM;
    // The size must match exactly. The backend fills a local copy, so the caller's structure is
    // left as it was on failure.
    if (capsSize != sizeof(JOYCAPSA) || joyId >= Platform().JoystickCount())
        return JOYERR_PARMS;
    JOYCAPSA filled{};
    const MMRESULT r = Platform().JoystickCaps(joyId, &filled);
    if (r == JOYERR_NOERROR)
        *caps = filled;
    return r;
}

MMRESULT joyGetPosEx(UINT joyId, JOYINFOEX* info)
{
    if (info == nullptr)
        return MMSYSERR_INVALPARAM;
    PlatformTrace("joyGetPosEx %u size=%u flags=0x%X", joyId, info->dwSize, info->dwFlags);
    if (info->dwSize != sizeof(JOYINFOEX) || joyId >= Platform().JoystickCount())
        return JOYERR_PARMS;
    JOYINFOEX now{};
    now.dwSize = sizeof(JOYINFOEX);
    now.dwFlags = info->dwFlags;
    const MMRESULT r = Platform().JoystickPosition(joyId, &now);
    if (r != JOYERR_NOERROR)
        return r;
    // Only the fields the caller's flags ask for are copied; the others in info keep what they
    // had.
    const DWORD f = info->dwFlags;
    if (f & JOY_RETURNX) info->dwXpos = now.dwXpos;
    if (f & JOY_RETURNY) info->dwYpos = now.dwYpos;
    if (f & JOY_RETURNZ) info->dwZpos = now.dwZpos;
    if (f & JOY_RETURNR) info->dwRpos = now.dwRpos;
    if (f & JOY_RETURNU) info->dwUpos = now.dwUpos;
    if (f & JOY_RETURNV) info->dwVpos = now.dwVpos;
    if (f & JOY_RETURNPOV) info->dwPOV = now.dwPOV;
    if (f & JOY_RETURNBUTTONS) {
        info->dwButtons = now.dwButtons;
        info->dwButtonNumber = now.dwButtonNumber;
    }
    return JOYERR_NOERROR;
}
