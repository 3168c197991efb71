// The vocabulary of the Win32 user, GDI and multimedia interfaces that
// KEST_W95 calls: basic types and handles, result codes, messages and virtual
// keys, the window-class record and styles, stock objects, device
// capabilities and the joystick records.
//
// Our own declarations with the published names and values. They stand apart
// from the calls (win32.h) because the system under the calls, the backend,
// speaks them too.
#pragma once

#include <cstdint>

// ---------------------------------------------------------------------------
// Basic types

using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using UINT = unsigned int;
using LONG = std::int32_t;
using ULONG = std::uint32_t;
using BOOL = int;
using ATOM = std::uint16_t;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;
using HRESULT = std::int32_t;
using MMRESULT = UINT;
using LPVOID = void*;
using LPSTR = char*;
using LPCSTR = const char*;

// BOOL is a plain int, so a BOOL holding any non-zero value is true; a test written as == TRUE
// misses values other than 1.
inline constexpr BOOL FALSE = 0;
inline constexpr BOOL TRUE = 1;

// Handles are opaque pointers, distinct types per kind as in the original.
struct HWND__;
// Each handle kind points to its own incomplete struct, so different handle kinds cannot be mixed
// without a cast. None of these structs is defined here, so a handle can be stored, compared and
// passed, but not dereferenced.
struct HINSTANCE__;
struct HICON__;
struct HCURSOR__;
struct HBRUSH__;
struct HDC__;
struct HMENU__;
struct HGDIOBJ__;
using HWND = HWND__*;
using HINSTANCE = HINSTANCE__*;
using HMODULE = HINSTANCE;
using HICON = HICON__*;
using HCURSOR = HCURSOR__*;
using HBRUSH = HBRUSH__*;
using HDC = HDC__*;
using HMENU = HMENU__*;
using HGDIOBJ = HGDIOBJ__*;
using HANDLE = void*;

// 4 + 2 + 2 + 8 bytes with the DWORD first, so the record holds 16 bytes with no padding between
// fields.
struct GUID {
    DWORD Data1;
    WORD Data2;
    WORD Data3;
    BYTE Data4[8];
};
using REFGUID = const GUID&;

// Compares the three leading fields, then each of the 8 Data4 bytes in turn, returning false at
// the first difference.
inline bool operator==(const GUID& a, const GUID& b)
{
    if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3)
        return false;
    for (int i = 0; i < 8; ++i)
        if (a.Data4[i] != b.Data4[i])
            return false;
    return true;
}

struct IUnknown; // only ever passed as a null outer object

struct POINT {
    LONG x;
    LONG y;
};

struct RECT {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
};

// Bit 31 marks failure. The E_ codes come from unsigned literals with that bit set, so as int32
// they are negative; E_FAIL becomes -2147467259. S_FALSE is 1 and counts as success.
inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT S_FALSE = 1;
inline constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
inline constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057u);
inline constexpr HRESULT E_NOTIMPL = static_cast<HRESULT>(0x80004001u);
inline constexpr HRESULT E_ACCESSDENIED = static_cast<HRESULT>(0x80070005u);
// Only the sign is tested, so S_FALSE passes SUCCEEDED exactly as S_OK does.
inline constexpr bool SUCCEEDED(HRESULT hr) { return hr >= 0; }
inline constexpr bool FAILED(HRESULT hr) { return hr < 0; }

// The argument is unsigned, so a negative LPARAM wraps before masking; bits above 31 on a 64-bit
// value are dropped. From 0x00020005, LOWORD gives 5 and HIWORD gives 2.
inline constexpr WORD LOWORD(std::uintptr_t v) { return static_cast<WORD>(v & 0xFFFF); }
inline constexpr WORD HIWORD(std::uintptr_t v) { return static_cast<WORD>((v >> 16) & 0xFFFF); }
// Each half is cut to 16 bits and packed through a DWORD. MAKELPARAM(-1, 3) gives 0x0003FFFF, so
// LOWORD returns 65535; casting that WORD to a signed 16-bit value brings back -1.
inline constexpr LPARAM MAKELPARAM(int low, int high)
{
    return static_cast<LPARAM>(static_cast<DWORD>((static_cast<DWORD>(low) & 0xFFFF) |
                                                  ((static_cast<DWORD>(high) & 0xFFFF) << 16)));
}

// A resource identifier in place of a name.
inline LPCSTR MAKEINTRESOURCEA(WORD id)
{
    // The id itself becomes the pointer's value; the result names a resource and must never be
    // read as a string.
    return reinterpret_cast<LPCSTR>(static_cast<std::uintptr_t>(id));
}
inline bool IS_INTRESOURCE(LPCSTR name)
{
    // True whenever the pointer's value fits in 16 bits, so a null name also counts as a resource
    // number.
    return (reinterpret_cast<std::uintptr_t>(name) >> 16) == 0;
}

// ---------------------------------------------------------------------------
// Messages

inline constexpr UINT WM_NULL = 0x0000;
inline constexpr UINT WM_CREATE = 0x0001;
inline constexpr UINT WM_DESTROY = 0x0002;
inline constexpr UINT WM_SETFOCUS = 0x0007;
inline constexpr UINT WM_KILLFOCUS = 0x0008;
inline constexpr UINT WM_PAINT = 0x000F;
inline constexpr UINT WM_CLOSE = 0x0010;
inline constexpr UINT WM_QUIT = 0x0012;
inline constexpr UINT WM_ACTIVATEAPP = 0x001C;
inline constexpr UINT WM_SETCURSOR = 0x0020;
inline constexpr UINT WM_NCCREATE = 0x0081;
inline constexpr UINT WM_NCDESTROY = 0x0082;
inline constexpr UINT WM_KEYDOWN = 0x0100;
inline constexpr UINT WM_KEYUP = 0x0101;
inline constexpr UINT WM_CHAR = 0x0102;
inline constexpr UINT WM_SYSKEYDOWN = 0x0104;
inline constexpr UINT WM_SYSKEYUP = 0x0105;
inline constexpr UINT WM_SYSCHAR = 0x0106;
inline constexpr UINT WM_SYSCOMMAND = 0x0112;
inline constexpr UINT WM_MOUSEMOVE = 0x0200;
inline constexpr UINT WM_LBUTTONDOWN = 0x0201;
inline constexpr UINT WM_LBUTTONUP = 0x0202;
inline constexpr UINT WM_LBUTTONDBLCLK = 0x0203;
inline constexpr UINT WM_RBUTTONDOWN = 0x0204;
inline constexpr UINT WM_RBUTTONUP = 0x0205;
inline constexpr UINT WM_RBUTTONDBLCLK = 0x0206;
inline constexpr UINT WM_MBUTTONDOWN = 0x0207;
inline constexpr UINT WM_MBUTTONUP = 0x0208;
inline constexpr UINT WM_MBUTTONDBLCLK = 0x0209;
// WM_USER and the values above it lie beyond every system message listed here.
inline constexpr UINT WM_USER = 0x0400;

inline constexpr WPARAM SC_CLOSE = 0xF060;

// Mouse message wParam bits.
inline constexpr WPARAM MK_LBUTTON = 0x0001;
// Each flag is a single bit: combine them with | and test them with &.
inline constexpr WPARAM MK_RBUTTON = 0x0002;
inline constexpr WPARAM MK_SHIFT = 0x0004;
inline constexpr WPARAM MK_CONTROL = 0x0008;
inline constexpr WPARAM MK_MBUTTON = 0x0010;

// Key message lParam fields.
inline constexpr int KF_SCANSHIFT = 16;           // bits 16-23: the set-1 scan code
// Bits 24, 29 and 30 fit in an int shift. Bit 31 would overflow one, so KF_UP_BIT is cast from an
// unsigned literal instead.
inline constexpr LPARAM KF_EXTENDED_BIT = 1 << 24; // an extended key (E0 prefix)
inline constexpr LPARAM KF_ALTDOWN_BIT = 1 << 29;  // context code: Alt is held
inline constexpr LPARAM KF_REPEAT_BIT = 1 << 30;   // the key was down before
// On a 64-bit LPARAM this is a positive value, and on a 32-bit one a negative value. Test it with
// & rather than by sign; the scan code is (lParam >> KF_SCANSHIFT) & 0xFF.
inline constexpr LPARAM KF_UP_BIT = static_cast<LPARAM>(0x80000000u); // transition: released

// Virtual-key codes that the layer produces.
inline constexpr UINT VK_BACK = 0x08;
inline constexpr UINT VK_TAB = 0x09;
inline constexpr UINT VK_CLEAR = 0x0C;
inline constexpr UINT VK_RETURN = 0x0D;
inline constexpr UINT VK_SHIFT = 0x10;
inline constexpr UINT VK_CONTROL = 0x11;
inline constexpr UINT VK_MENU = 0x12;
inline constexpr UINT VK_PAUSE = 0x13;
inline constexpr UINT VK_CAPITAL = 0x14;
inline constexpr UINT VK_ESCAPE = 0x1B;
inline constexpr UINT VK_SPACE = 0x20;
inline constexpr UINT VK_PRIOR = 0x21;
inline constexpr UINT VK_NEXT = 0x22;
inline constexpr UINT VK_END = 0x23;
inline constexpr UINT VK_HOME = 0x24;
// Four consecutive codes, in the order left, up, right, down.
inline constexpr UINT VK_LEFT = 0x25;
inline constexpr UINT VK_UP = 0x26;
inline constexpr UINT VK_RIGHT = 0x27;
inline constexpr UINT VK_DOWN = 0x28;
inline constexpr UINT VK_SNAPSHOT = 0x2C;
inline constexpr UINT VK_INSERT = 0x2D;
inline constexpr UINT VK_DELETE = 0x2E;
inline constexpr UINT VK_LWIN = 0x5B;
inline constexpr UINT VK_RWIN = 0x5C;
inline constexpr UINT VK_APPS = 0x5D;
inline constexpr UINT VK_NUMPAD0 = 0x60;
inline constexpr UINT VK_MULTIPLY = 0x6A;
inline constexpr UINT VK_ADD = 0x6B;
inline constexpr UINT VK_SUBTRACT = 0x6D;
inline constexpr UINT VK_DECIMAL = 0x6E;
inline constexpr UINT VK_DIVIDE = 0x6F;
// The shown values run consecutively, so key Fn is VK_F1 + n - 1: F4 is 0x70 + 3 and F12 is 0x70 +
// 11, giving 0x7B.
inline constexpr UINT VK_F1 = 0x70;
inline constexpr UINT VK_F4 = 0x73;
inline constexpr UINT VK_F10 = 0x79;
inline constexpr UINT VK_F11 = 0x7A;
inline constexpr UINT VK_F12 = 0x7B;
inline constexpr UINT VK_NUMLOCK = 0x90;
inline constexpr UINT VK_SCROLL = 0x91;
inline constexpr UINT VK_OEM_1 = 0xBA;      // ;:
inline constexpr UINT VK_OEM_PLUS = 0xBB;   // =+
inline constexpr UINT VK_OEM_COMMA = 0xBC;  // ,<
inline constexpr UINT VK_OEM_MINUS = 0xBD;  // -_
inline constexpr UINT VK_OEM_PERIOD = 0xBE; // .>
inline constexpr UINT VK_OEM_2 = 0xBF;      // /?
inline constexpr UINT VK_OEM_3 = 0xC0;      // `~
inline constexpr UINT VK_OEM_4 = 0xDB;      // [{
inline constexpr UINT VK_OEM_5 = 0xDC;      // \|
inline constexpr UINT VK_OEM_6 = 0xDD;      // ]}
inline constexpr UINT VK_OEM_7 = 0xDE;      // '"
inline constexpr UINT VK_OEM_102 = 0xE2;    // the extra key beside left Shift

// Filled by PeekMessageA, then handed to TranslateMessage and DispatchMessageA.
struct MSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
    POINT pt;
};

// With PM_NOREMOVE, the peeked message stays queued for a later PeekMessageA to take.
inline constexpr UINT PM_NOREMOVE = 0;
inline constexpr UINT PM_REMOVE = 1;

// Waiting for messages: MsgWaitForMultipleObjects's wake mask and results.
inline constexpr DWORD QS_ALLINPUT = 0x04FF;
// INFINITE and WAIT_FAILED share one value. The first is passed as a timeout and the second comes
// back as a result, so only results should ever be compared against WAIT_FAILED.
inline constexpr DWORD INFINITE = 0xFFFFFFFF;
inline constexpr DWORD WAIT_OBJECT_0 = 0;
inline constexpr DWORD WAIT_TIMEOUT = 0x102;
inline constexpr DWORD WAIT_FAILED = 0xFFFFFFFF;

// ---------------------------------------------------------------------------
// Window class and window

using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);

// Passed to RegisterClassA; lpszClassName is then the className that CreateWindowExA takes.
struct WNDCLASSA {
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    LPCSTR lpszMenuName;
    LPCSTR lpszClassName;
};

// Style bits combine with |. WS_POPUP needs bit 31, hence the unsigned literals. WS_EX_TOPMOST
// belongs in CreateWindowExA's exStyle argument, not in style.
inline constexpr DWORD WS_POPUP = 0x80000000u;
inline constexpr DWORD WS_VISIBLE = 0x10000000u;
inline constexpr DWORD WS_CAPTION = 0x00C00000u;
inline constexpr DWORD WS_EX_TOPMOST = 0x00000008u;

// Stock icon and cursor identifiers (resource numbers in place of names).
inline constexpr WORD IDI_APPLICATION_ID = 32512;
// The icon and cursor share the number 32512. They stay apart because LoadIconA and LoadCursorA
// each look up their own kind.
inline constexpr WORD IDC_ARROW_ID = 32512;
// These are const rather than constexpr because reinterpret_cast is not allowed in a constant
// expression. Their value, 32512, passes IS_INTRESOURCE.
inline const LPCSTR IDI_APPLICATION = MAKEINTRESOURCEA(IDI_APPLICATION_ID);
inline const LPCSTR IDC_ARROW = MAKEINTRESOURCEA(IDC_ARROW_ID);

// Stock objects.
inline constexpr int WHITE_BRUSH = 0;
// These are indices for GetStockObject. It returns an HGDIOBJ, which needs a cast to HBRUSH before
// going into hbrBackground.
inline constexpr int LTGRAY_BRUSH = 1;
inline constexpr int GRAY_BRUSH = 2;
inline constexpr int DKGRAY_BRUSH = 3;
inline constexpr int BLACK_BRUSH = 4;
inline constexpr int NULL_BRUSH = 5;

// Device capabilities.
inline constexpr int HORZRES = 8;
// These are indices for GetDeviceCaps. RC_BITBLT and RC_PALETTE are bits to test with & in the
// RASTERCAPS result.
inline constexpr int VERTRES = 10;
inline constexpr int BITSPIXEL = 12;
inline constexpr int PLANES = 14;
inline constexpr int RASTERCAPS = 38;
inline constexpr int SIZEPALETTE = 104;
inline constexpr int RC_BITBLT = 0x0001;
inline constexpr int RC_PALETTE = 0x0100;

// ---------------------------------------------------------------------------
// Joystick (multimedia joystick functions)

inline constexpr UINT JOYSTICKID1 = 0;
// Joystick ids are zero-based indices.
inline constexpr UINT JOYSTICKID2 = 1;

// JOYERR_NOERROR, 0, alone means success; every other code here is non-zero.
inline constexpr MMRESULT JOYERR_NOERROR = 0;
inline constexpr MMRESULT MMSYSERR_NODRIVER = 6;
inline constexpr MMRESULT MMSYSERR_INVALPARAM = 11;
inline constexpr MMRESULT JOYERR_PARMS = 165;
inline constexpr MMRESULT JOYERR_NOCANDO = 166;
inline constexpr MMRESULT JOYERR_UNPLUGGED = 167;

// Single bits, combined in JOYINFOEX.dwFlags, that pick which position fields joyGetPosEx reports.
inline constexpr DWORD JOY_RETURNX = 0x00000001;
inline constexpr DWORD JOY_RETURNY = 0x00000002;
inline constexpr DWORD JOY_RETURNZ = 0x00000004;
inline constexpr DWORD JOY_RETURNR = 0x00000008;
inline constexpr DWORD JOY_RETURNU = 0x00000010;
inline constexpr DWORD JOY_RETURNV = 0x00000020;
inline constexpr DWORD JOY_RETURNPOV = 0x00000040;
inline constexpr DWORD JOY_RETURNBUTTONS = 0x00000080;
// The dwPOV value while the hat switch is centred.
inline constexpr DWORD JOY_POVCENTERED = 0xFFFF;

struct JOYCAPSA {
    WORD wMid;
    WORD wPid;
    char szPname[32];
    UINT wXmin;
    UINT wXmax;
    UINT wYmin;
    UINT wYmax;
    UINT wZmin;
    UINT wZmax;
    UINT wNumButtons;
    UINT wPeriodMin;
    UINT wPeriodMax;
    UINT wRmin;
    UINT wRmax;
    UINT wUmin;
    UINT wUmax;
    UINT wVmin;
    UINT wVmax;
    UINT wCaps;
    UINT wMaxAxes;
    UINT wNumAxes;
    UINT wMaxButtons;
    char szRegKey[32];
    char szOEMVxD[260];
};
// This holds only with a 4-byte UINT: 36 bytes of ids and name, 76 of nineteen UINTs and 292 of
// the two strings, with no padding. That is the capsSize to pass to joyGetDevCapsA.
static_assert(sizeof(JOYCAPSA) == 404);

struct JOYINFOEX {
    DWORD dwSize;
    DWORD dwFlags;
    DWORD dwXpos;
    DWORD dwYpos;
    DWORD dwZpos;
    DWORD dwRpos;
    DWORD dwUpos;
    DWORD dwVpos;
    DWORD dwButtons;
    DWORD dwButtonNumber;
    DWORD dwPOV;
    DWORD dwReserved1;
    DWORD dwReserved2;
};
// Thirteen DWORDs of 4 bytes each, so dwSize set to sizeof(JOYINFOEX) is 52.
static_assert(sizeof(JOYINFOEX) == 52);
