/*
 * Answers the platform layer's calls with no real system behind them. Windows are recorded, the
 * display is a 640 x 480 desktop until a mode is set, each shown frame is copied into screen_, and
 * every DirectDraw, DirectInput and joystick call returns its configured fault or the next
 * scripted result. Events wait in injected_ after InjectMessage or InjectKey until PumpEvents
 * posts them. Install makes this the platform's backend; the destructor removes it only while it
 * is still the current one, and returns the timer to the real clock when UseVirtualClock was
 * called.
 */
#include "platform/memory_backend.h"

#include "platform/ddraw.h"
#include "platform/keyboard.h"
#include "platform/system.h"
#include "platform/timer.h"
#include "platform/win32.h"

#include <cstring>

namespace {

constexpr int kDesktopWidth = 640;
constexpr int kDesktopHeight = 480;
constexpr int kTrueColourBits = 32;

// The display's colours when no palette is attached: a grey ramp.
const std::array<PALETTEENTRY, 256>& DefaultColours()
{
    // Built once on first use and shared by every backend, so entry i is the grey level i in red,
    // green and blue.
    static const std::array<PALETTEENTRY, 256> ramp = [] {
        std::array<PALETTEENTRY, 256> p{};
        for (int i = 0; i < 256; ++i)
            p[i] = PALETTEENTRY{static_cast<BYTE>(i), static_cast<BYTE>(i), static_cast<BYTE>(i), 0};
        return p;
    }();
    return ramp;
}

} // namespace

MemoryBackend::MemoryBackend()
{
    drivers.push_back(DisplayDriverInfo{false, GUID{}, "Memory display driver", "display"});
}

MemoryBackend::~MemoryBackend()
{
    // Another backend installed since this one is left in place.
    if (installed_ && &Platform() == this)
        PlatformSetBackend(nullptr);
    if (virtualClock_)
        TimerUseReal();
}

void MemoryBackend::Install()
{
    PlatformSetBackend(this);
    installed_ = true;
}

void MemoryBackend::UseVirtualClock(std::uint32_t startMs)
{
    TimerUseVirtual(startMs);
    virtualClock_ = true;
}

// ---------------------------------------------------------------------------
// Events

void MemoryBackend::InjectMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    injected_.push_back(Injected{message, wParam, lParam});
}

void MemoryBackend::InjectKey(BYTE scan, bool extended, bool down, bool repeat)
{
    // The keyboard's own view of which keys are held, as it is when the key
    // arrives (the program may not have seen the earlier keys yet).
    const int index = (scan & 0x7F) | (extended ? 0x80 : 0);
    // The index is the scan code's low seven bits, plus 0x80 for an extended key; right Alt (0x38,
    // extended) is 0xB8, so Alt and Ctrl count when either side is held.
    const bool wasDown = keyHeld_[index];
    keyHeld_[index] = down;
    const bool alt = keyHeld_[0x38] || keyHeld_[0x38 | 0x80];
    const bool ctrl = keyHeld_[0x1D] || keyHeld_[0x1D | 0x80];
    const UINT vk = VirtualKeyForScan(scan, extended, true);
    const UINT message = KeyMessageFor(vk, !down, alt, ctrl);
    const bool system = message == WM_SYSKEYDOWN || message == WM_SYSKEYUP;
    // A key pressed down while already held is sent as a repeat even when repeat is false; the
    // last flag is set only for a system key message with Alt held.
    InjectMessage(message, vk, KeyMessageLParam(scan, extended, !down, repeat || (down && wasDown), system && alt));
}

void MemoryBackend::LoseSurfaces()
{
    DirectDrawLoseSurfaces();
}

void MemoryBackend::PumpEvents()
{
    while (!injected_.empty()) {
        const Injected e = injected_.front();
        injected_.pop_front();
        // The target is chosen again for each message; without a focus window the newest window
        // not destroyed is taken, and with none at all the message is dropped.
        HWND target = GetFocus();
        if (target == nullptr) {
            for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
                if (!it->destroyed) {
                    target = it->hwnd;
                    break;
                }
            }
        }
        if (target != nullptr)
            PostMessageA(target, e.message, e.wParam, e.lParam);
    }
}

bool MemoryBackend::WaitEvents(DWORD timeoutMs)
{
    if (!injected_.empty())
        return true;
    // A virtual clock moves on as though the whole wait ran out; an INFINITE wait moves it not at
    // all.
    if (virtualClock_ && timeoutMs != INFINITE)
        TimerAdvance(timeoutMs);
    return false;
}

// ---------------------------------------------------------------------------
// Windows and the screen

bool MemoryBackend::RegisterWindowClass(const WNDCLASSA& /*wndClass*/)
{
    return !faults.registerClass;
}

bool MemoryBackend::CreateSystemWindow(const WindowCreation& c)
{
    if (faults.createWindow)
        return false;
    windows.push_back(CreatedWindow{c.hwnd, c.title, c.style, c.exStyle, c.x, c.y, c.width, c.height, false});
    return true;
}

void MemoryBackend::DestroySystemWindow(HWND hwnd)
{
    for (CreatedWindow& w : windows)
        if (w.hwnd == hwnd)
            w.destroyed = true;
}

int MemoryBackend::ScreenWidth()
{
    // Until SetDisplayMode succeeds, and again after RestoreDisplayMode, the desktop's own size is
    // reported.
    return modeSet ? static_cast<int>(modeWidth) : kDesktopWidth;
}

int MemoryBackend::ScreenHeight()
{
    return modeSet ? static_cast<int>(modeHeight) : kDesktopHeight;
}

int MemoryBackend::ScreenBitsPerPixel()
{
    if (modeSet)
        return static_cast<int>(modeBits);
    return palettisedDesktop ? 8 : kTrueColourBits;
}

// ---------------------------------------------------------------------------
// Display driver

HRESULT MemoryBackend::GetDriverCaps(DDCAPS* driverCaps, DDCAPS* helCaps)
{
    if (FAILED(faults.getCaps))
        return faults.getCaps;
    driverCaps->dwCaps = displayCaps;
    driverCaps->dwVidMemTotal = videoMemoryTotal;
    // Free video memory always equals the total, so nothing here ever uses it up.
    driverCaps->dwVidMemFree = videoMemoryTotal;
    helCaps->dwCaps = DDCAPS_BLT | DDCAPS_BLTCOLORFILL | DDCAPS_PALETTE | DDCAPS_NOHARDWARE;
    return DD_OK;
}

HRESULT MemoryBackend::SetCooperativeLevel(HWND /*hwnd*/, DWORD /*flags*/)
{
    ++cooperativeLevelCalls;
    // The counter starts at 1 on the first call, so 2 refuses only the second call, and 0 never
    // matches.
    if (faults.refuseCooperativeLevelCall == cooperativeLevelCalls)
        return faults.cooperativeLevel;
    return DD_OK;
}

HRESULT MemoryBackend::SetDisplayMode(DWORD width, DWORD height, DWORD bitsPerPixel)
{
    // The fault is checked before the mode's range; a refused or unsupported mode leaves the
    // earlier mode in place.
    if (FAILED(faults.displayMode))
        return faults.displayMode;
    // The display offers 8-bit modes from 320 x 200 up to 1600 x 1200.
    if (bitsPerPixel != 8 || width < 320 || height < 200 || width > 1600 || height > 1200)
        return DDERR_UNSUPPORTEDMODE;
    modeSet = true;
    modeWidth = width;
    modeHeight = height;
    modeBits = bitsPerPixel;
    return DD_OK;
}

HRESULT MemoryBackend::CheckCreateSurface(const DDSURFACEDESC& desc)
{
    if (FAILED(faults.everySurface))
        return faults.everySurface;
    // These two faults only touch requests that carry the matching caps bit; other surfaces are
    // granted.
    if (faults.noFlippingSurface && (desc.ddsCaps.dwCaps & DDSCAPS_FLIP) != 0)
        return DDERR_NOFLIPHW;
    if (faults.noVideoMemorySurface && (desc.ddsCaps.dwCaps & DDSCAPS_VIDEOMEMORY) != 0)
        return DDERR_OUTOFVIDEOMEMORY;
    return DD_OK;
}

HRESULT MemoryBackend::CheckLock(bool /*visibleSurface*/)
{
    // A positive count refuses that many locks and then grants again (2 refuses the next two); a
    // negative one is never counted down, so every lock is refused.
    if (faults.refuseLocks == 0)
        return DD_OK;
    if (faults.refuseLocks > 0)
        --faults.refuseLocks;
    return faults.lock;
}

LONG MemoryBackend::SurfacePitch(DWORD width)
{
    // For example, width 320 gives 320 + 64 = 384 with the default pitchExtra, and 321 rounds up
    // to 384 before the extra, giving 448.
    return static_cast<LONG>((width + 63) / 64 * 64) + pitchExtra;
}

void MemoryBackend::ShowScreen(const ScreenImage& image)
{
    ++showCount;
    screen_.width = image.width;
    screen_.height = image.height;
    screen_.pixels.resize(static_cast<std::size_t>(image.width) * image.height);
    // Copied row by row: source row y starts y * pitch bytes in, target row y at y * width, so the
    // padding is dropped.
    for (int y = 0; y < image.height; ++y)
        std::memcpy(screen_.pixels.data() + static_cast<std::size_t>(y) * image.width,
                    image.pixels + static_cast<std::size_t>(y) * image.pitch, static_cast<std::size_t>(image.width));
    // Without a palette the grey ramp is shown, so colour index i appears as grey level i.
    screen_.hasPalette = image.palette != nullptr;
    if (image.palette != nullptr)
        std::memcpy(screen_.palette.data(), image.palette, sizeof(PALETTEENTRY) * 256);
    else
        screen_.palette = DefaultColours();
}

HRESULT MemoryBackend::GetVerticalBlankStatus(BOOL* inBlank)
{
    int answer = 1;
    if (!verticalBlankScript.empty()) {
        answer = verticalBlankScript.front();
        verticalBlankScript.pop_front();
    }
    // A scripted -1 fails the call and leaves inBlank untouched; an empty script reports the
    // blank.
    if (answer < 0)
        return DDERR_GENERIC;
    *inBlank = answer != 0 ? TRUE : FALSE;
    return DD_OK;
}

// ---------------------------------------------------------------------------
// Joysticks

MMRESULT MemoryBackend::JoystickCaps(UINT id, JOYCAPSA* caps)
{
    // at() throws std::out_of_range for an id beyond the joysticks set up.
    const Joystick& j = joysticks.at(id);
    if (j.capsResult != JOYERR_NOERROR)
        return j.capsResult;
    *caps = j.caps;
    return JOYERR_NOERROR;
}

MMRESULT MemoryBackend::JoystickPosition(UINT id, JOYINFOEX* info)
{
    const Joystick& j = joysticks.at(id);
    if (j.positionResult != JOYERR_NOERROR)
        return j.positionResult;
    // The caller's dwSize and dwFlags survive the copy; only the other fields come from the
    // simulated joystick.
    const DWORD size = info->dwSize;
    const DWORD flags = info->dwFlags;
    *info = j.position;
    info->dwSize = size;
    info->dwFlags = flags;
    return JOYERR_NOERROR;
}

// ---------------------------------------------------------------------------
// DirectInput

HRESULT MemoryBackend::OpenInput(DWORD /*version*/)
{
    return faults.directInputCreate;
}

HRESULT MemoryBackend::CreateInputDevice(InputDeviceKind kind)
{
    return DeviceFaults(kind).create;
}

HRESULT MemoryBackend::SetInputCooperativeLevel(InputDeviceKind kind, HWND /*hwnd*/, DWORD /*flags*/)
{
    return DeviceFaults(kind).cooperativeLevel;
}

HRESULT MemoryBackend::SetInputDataFormat(InputDeviceKind kind)
{
    return DeviceFaults(kind).dataFormat;
}

HRESULT MemoryBackend::AcquireInput(InputDeviceKind kind, HWND /*hwnd*/, DWORD /*cooperativeFlags*/)
{
    HRESULT hr = DeviceFaults(kind).acquire;
    // While the mouse script lasts it overrides the mouse's acquire fault.
    if (kind == InputDeviceKind::Mouse && !mouseAcquireScript.empty()) {
        hr = mouseAcquireScript.front();
        mouseAcquireScript.pop_front();
    }
    if (FAILED(hr))
        return hr;
    (kind == InputDeviceKind::Mouse ? mouseAcquired : keyboardAcquired) = true;
    return DI_OK;
}

void MemoryBackend::UnacquireInput(InputDeviceKind kind)
{
    (kind == InputDeviceKind::Mouse ? mouseAcquired : keyboardAcquired) = false;
}

HRESULT MemoryBackend::ReadMouse(DIMOUSESTATE* state)
{
    if (!mouseReadScript.empty()) {
        const HRESULT hr = mouseReadScript.front();
        mouseReadScript.pop_front();
        // A lost or unacquired result also clears mouseAcquired, so the code under test must
        // acquire again.
        if (hr == DIERR_INPUTLOST || hr == DIERR_NOTACQUIRED)
            mouseAcquired = false;
        if (FAILED(hr))
            return hr;
    }
    *state = mouse;
    // Only the movement is cleared, so the next read reports movement since this one; the buttons
    // stay as set.
    mouse.lX = 0;
    mouse.lY = 0;
    mouse.lZ = 0;
    return DI_OK;
}

HRESULT MemoryBackend::ReadKeyboard(BYTE out[256])
{
    // Keyboard reads always succeed and copy the whole keys table.
    std::memcpy(out, keys, 256);
    return DI_OK;
}
