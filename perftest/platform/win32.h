// The subset of the Win32 user, GDI and multimedia calls that KEST_W95 makes:
// window class and window, message queue, cursor, the screen's device
// capabilities and the joystick functions.
//
// Our own declarations with the published names and values; the calls are
// served by the installed backend (backend.h): SDL2 for the real program, the
// memory backend for tests.
#pragma once

#include "platform/wintypes.h"

// ---------------------------------------------------------------------------
// Window class, window, messages and cursor

// The program's own module (name null).
HMODULE GetModuleHandleA(LPCSTR name);

ATOM RegisterClassA(const WNDCLASSA* wndClass);
HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y,
                     int width, int height, HWND parent, HMENU menu, HINSTANCE instance,
                     LPVOID param);
BOOL DestroyWindow(HWND hwnd);
BOOL IsWindow(HWND hwnd);
LRESULT DefWindowProcA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
BOOL UpdateWindow(HWND hwnd);
BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase);
HWND SetFocus(HWND hwnd);
HWND GetFocus();

BOOL PeekMessageA(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeFlags);
// Waits until a message is waiting or milliseconds have passed (INFINITE: no
// bound). There are no objects to wait for here: count must be 0 (else
// WAIT_FAILED). WAIT_OBJECT_0 when a message is waiting, in the queue or
// still in the system (the next PeekMessageA takes it), else WAIT_TIMEOUT.
DWORD MsgWaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds,
                                DWORD wakeMask);
BOOL TranslateMessage(const MSG* msg);
LRESULT DispatchMessageA(const MSG* msg);
BOOL PostMessageA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT SendMessageA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int exitCode);
short GetKeyState(int virtKey);

int ShowCursor(BOOL show);
BOOL SetCursorPos(int x, int y);
HICON LoadIconA(HINSTANCE instance, LPCSTR name);
HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR name);
HGDIOBJ GetStockObject(int object);

HDC GetDC(HWND hwnd);
int ReleaseDC(HWND hwnd, HDC hdc);
int GetDeviceCaps(HDC hdc, int index);

UINT joyGetNumDevs();
MMRESULT joyGetDevCapsA(UINT joyId, JOYCAPSA* caps, UINT capsSize);
MMRESULT joyGetPosEx(UINT joyId, JOYINFOEX* info);

// Used when a new backend is installed: no window classes, no windows, an
// empty message queue, the cursor shown.
void Win32ResetState();
