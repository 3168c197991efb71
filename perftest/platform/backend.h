// The system under the emulated Win32, DirectDraw, DirectInput and joystick
// calls.
//
// The calls themselves (win32.cpp, ddraw.cpp, dinput.cpp) keep the rules of
// the interfaces: handles, the message queue, reference counts, surface
// locking and flipping, parameter checks. What only a real system knows goes
// through one PlatformBackend: windows on a screen, input events, what is
// shown, the driver's answers and refusals. Two backends exist: SDL2 for the
// real program (platform/sdl/) and the memory backend for tests. The backend
// speaks the interfaces' vocabulary only; installing one is system.h's.
#pragma once

#include "platform/ddtypes.h"
#include "platform/ditypes.h"
#include "platform/wintypes.h"

#include <string>
#include <vector>

// What CreateWindowExA asks the system for.
struct WindowCreation {
    HWND hwnd;
    const char* title;
    DWORD style;
    DWORD exStyle;
    int x;
    int y;
    int width;
    int height;
};

// The picture on the display: palette indices, row after row at pitch bytes,
// shown through 256 palette entries (null: no palette is attached, and the
// display shows its default colours).
struct ScreenImage {
    const BYTE* pixels;
    int width;
    int height;
    int pitch;
    const PALETTEENTRY* palette;
};

// One display driver as DirectDrawEnumerateA reports it; the primary driver
// has hasGuid false (a null GUID). The strings live as long as the backend.
struct DisplayDriverInfo {
    bool hasGuid;
    GUID guid;
    std::string description;
    std::string name;
};

enum class InputDeviceKind { Mouse, Keyboard };

class PlatformBackend {
public:
    virtual ~PlatformBackend() = default;

    // Every emulated call is offered to the backend as one line of text; the
    // memory backend keeps them so that tests can check the order of calls.
    virtual bool Tracing() const { return false; }
    virtual void Trace(const std::string& /*line*/) {}

    // --- Windows, input events and the cursor --------------------------------
    virtual bool RegisterWindowClass(const WNDCLASSA& wndClass) = 0;
    virtual bool CreateSystemWindow(const WindowCreation& creation) = 0;
    virtual void DestroySystemWindow(HWND hwnd) = 0;
    // Turns waiting system events into posted or sent messages; never blocks.
    virtual void PumpEvents() = 0;
    // Waits until a system event is waiting or timeoutMs have passed
    // (INFINITE: no bound), without taking the event; true when one waits.
    virtual bool WaitEvents(DWORD timeoutMs) = 0;
    virtual void SetCursorVisible(bool visible) = 0;
    virtual void WarpCursor(int x, int y) = 0;

    // --- The screen ------------------------------------------------------------
    // The current display mode (the desktop until a mode is set).
    virtual int ScreenWidth() = 0;
    virtual int ScreenHeight() = 0;
    virtual int ScreenBitsPerPixel() = 0;

    // --- The display driver under DirectDraw ------------------------------------
    virtual HRESULT OpenDisplayDriver() = 0;
    virtual void CloseDisplayDriver() = 0;
    virtual HRESULT GetDriverCaps(DDCAPS* driverCaps, DDCAPS* helCaps) = 0;
    virtual HRESULT SetCooperativeLevel(HWND hwnd, DWORD flags) = 0;
    virtual HRESULT SetDisplayMode(DWORD width, DWORD height, DWORD bitsPerPixel) = 0;
    virtual void RestoreDisplayMode() = 0;
    // Refusals of requests that the interface itself accepts.
    virtual HRESULT CheckCreateSurface(const DDSURFACEDESC& desc) = 0;
    virtual HRESULT CheckAttachedSurface() = 0;
    virtual HRESULT CheckLock(bool visibleSurface) = 0;
    virtual HRESULT CheckRestore() = 0;
    virtual HRESULT CheckCreatePalette() = 0;
    // Bytes per row of a new surface of that width, at least the width.
    virtual LONG SurfacePitch(DWORD width) = 0;
    // The visible surface or its palette changed.
    virtual void ShowScreen(const ScreenImage& image) = 0;
    virtual HRESULT GetVerticalBlankStatus(BOOL* inBlank) = 0;
    virtual std::vector<DisplayDriverInfo>& DisplayDrivers() = 0;

    // --- Joysticks -------------------------------------------------------------
    virtual UINT JoystickCount() = 0;
    virtual MMRESULT JoystickCaps(UINT id, JOYCAPSA* caps) = 0;
    // Fills every field of info; the caller keeps the ones it asked for.
    virtual MMRESULT JoystickPosition(UINT id, JOYINFOEX* info) = 0;

    // --- DirectInput -----------------------------------------------------------
    virtual HRESULT OpenInput(DWORD version) = 0;
    virtual HRESULT CreateInputDevice(InputDeviceKind kind) = 0;
    virtual HRESULT SetInputCooperativeLevel(InputDeviceKind kind, HWND hwnd, DWORD flags) = 0;
    virtual HRESULT SetInputDataFormat(InputDeviceKind kind) = 0;
    virtual HRESULT AcquireInput(InputDeviceKind kind, HWND hwnd, DWORD cooperativeFlags) = 0;
    virtual void UnacquireInput(InputDeviceKind kind) = 0;
    // DIERR_INPUTLOST when the device was taken away since it was acquired.
    virtual HRESULT ReadMouse(DIMOUSESTATE* state) = 0;
    virtual HRESULT ReadKeyboard(BYTE keys[256]) = 0;
};

// The backend that serves the calls. With none installed there is no system:
// every request is refused and nothing is shown.
PlatformBackend& Platform();
// Makes backend the one that serves the calls (null: none). Only
// PlatformSetBackend (system.h) calls it, once it has ended what the previous
// system left alive.
void PlatformSwitchBackend(PlatformBackend* backend);

// Offers one line to the backend's trace (printf format) when it keeps one.
void PlatformTrace(const char* format, ...) __attribute__((format(printf, 1, 2)));
