/*
 * Platform() returns the backend installed by PlatformSwitchBackend, or a NoSystem object while
 * none is installed. NoSystem answers every call with failure: false, zero sizes, DirectDraw,
 * DirectInput or multimedia error codes, and no-ops for the void calls. Code that runs before a
 * backend exists therefore sees errors rather than going through a null pointer. PlatformTrace
 * formats text only when the current backend reports that it is tracing.
 */
#include "platform/backend.h"

#include <cstdarg>
#include <cstdio>

namespace {

// No system at all: what a program meets before it installs a backend, and
// in between two backends.
class NoSystem final : public PlatformBackend {
public:
    bool RegisterWindowClass(const WNDCLASSA& /*wndClass*/) override { return false; }
    bool CreateSystemWindow(const WindowCreation& /*creation*/) override { return false; }
    void DestroySystemWindow(HWND /*hwnd*/) override {}
    void PumpEvents() override {}
    bool WaitEvents(DWORD /*timeoutMs*/) override { return false; }
    void SetCursorVisible(bool /*visible*/) override {}
    void WarpCursor(int /*x*/, int /*y*/) override {}
    int ScreenWidth() override { return 0; }
    int ScreenHeight() override { return 0; }
    int ScreenBitsPerPixel() override { return 0; }
    HRESULT OpenDisplayDriver() override { return DDERR_NODIRECTDRAWHW; }
    void CloseDisplayDriver() override {}
    HRESULT GetDriverCaps(DDCAPS* /*driverCaps*/, DDCAPS* /*helCaps*/) override { return DDERR_GENERIC; }
    HRESULT SetCooperativeLevel(HWND /*hwnd*/, DWORD /*flags*/) override { return DDERR_GENERIC; }
    HRESULT SetDisplayMode(DWORD /*width*/, DWORD /*height*/, DWORD /*bitsPerPixel*/) override
    {
        return DDERR_UNSUPPORTEDMODE;
    }
    void RestoreDisplayMode() override {}
    HRESULT CheckCreateSurface(const DDSURFACEDESC& /*desc*/) override { return DDERR_GENERIC; }
    HRESULT CheckAttachedSurface() override { return DDERR_GENERIC; }
    HRESULT CheckLock(bool /*visibleSurface*/) override { return DDERR_GENERIC; }
    HRESULT CheckRestore() override { return DDERR_GENERIC; }
    HRESULT CheckCreatePalette() override { return DDERR_GENERIC; }
    LONG SurfacePitch(DWORD width) override { return static_cast<LONG>(width); }
    void ShowScreen(const ScreenImage& /*image*/) override {}
    HRESULT GetVerticalBlankStatus(BOOL* /*inBlank*/) override { return DDERR_GENERIC; }
    // Keeping the empty list as a member lets DisplayDrivers hand out a reference that stays valid
    // for the object's lifetime.
    std::vector<DisplayDriverInfo>& DisplayDrivers() override { return drivers_; }
    UINT JoystickCount() override { return 0; }
    MMRESULT JoystickCaps(UINT /*id*/, JOYCAPSA* /*caps*/) override { return MMSYSERR_NODRIVER; }
    MMRESULT JoystickPosition(UINT /*id*/, JOYINFOEX* /*info*/) override { return MMSYSERR_NODRIVER; }
    HRESULT OpenInput(DWORD /*version*/) override { return DIERR_GENERIC; }
    HRESULT CreateInputDevice(InputDeviceKind /*kind*/) override { return DIERR_GENERIC; }
    HRESULT SetInputCooperativeLevel(InputDeviceKind /*kind*/, HWND /*hwnd*/, DWORD /*flags*/) override
    {
        return DIERR_GENERIC;
    }
    HRESULT SetInputDataFormat(InputDeviceKind /*kind*/) override { return DIERR_GENERIC; }
    HRESULT AcquireInput(InputDeviceKind /*kind*/, HWND /*hwnd*/, DWORD /*cooperativeFlags*/) override
    {
        return DIERR_GENERIC;
    }
    void UnacquireInput(InputDeviceKind /*kind*/) override {}
    // Reads report not acquired, which matches AcquireInput never succeeding.
    HRESULT ReadMouse(DIMOUSESTATE* /*state*/) override { return DIERR_NOTACQUIRED; }
    HRESULT ReadKeyboard(BYTE /*keys*/[256]) override { return DIERR_NOTACQUIRED; }

private:
    std::vector<DisplayDriverInfo> drivers_;
};

// This pointer does not own the backend: an installed backend has to outlive its time as active,
// and nullptr falls back to NoSystem.
PlatformBackend* active = nullptr;

PlatformBackend& None()
{
    // The object is created on the first call and never deleted, so it stays usable even from code
    // that runs during static destruction.
    static NoSystem* none = new NoSystem(); // lives to the end of the process
    return *none;
}

} // namespace

PlatformBackend& Platform()
{
    return active != nullptr ? *active : None();
}

void PlatformSwitchBackend(PlatformBackend* backend)
{
    // Only the pointer is replaced; the previous backend is neither told nor destroyed.
    active = backend;
}

void PlatformTrace(const char* format, ...)
{
    PlatformBackend& b = Platform();
    if (!b.Tracing())
        return;
    // vsnprintf cuts longer text to 255 characters plus the NUL.
    char line[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    b.Trace(line);
}
