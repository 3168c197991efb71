// The headless backend: a 640 x 480 display in memory, messages injected by
// the caller, a simulated joystick and DirectInput devices, every call kept
// in a trace, and refusals on demand for each step that a real system may
// refuse.
//
// Use: construct one, Install() it (the destructor takes it out again), set
// faults or inject events, run the code, then read Screen(), trace and the
// other records.
#pragma once

#include "platform/backend.h"

#include <array>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

class MemoryBackend final : public PlatformBackend {
public:
    MemoryBackend();
    ~MemoryBackend() override;
    MemoryBackend(const MemoryBackend&) = delete;
    MemoryBackend& operator=(const MemoryBackend&) = delete;

    void Install();
    // The platform timer runs on its virtual clock from startMs until this
    // backend goes.
    void UseVirtualClock(std::uint32_t startMs);

    // --- Refusals: DD_OK / DI_OK (0) means the step is granted ---------------
    struct Faults {
        bool registerClass = false;
        bool createWindow = false;
        HRESULT directDrawCreate = DD_OK;
        HRESULT getCaps = DD_OK;
        int refuseCooperativeLevelCall = 0; // 1: the first call, 2: the second, 0: none
        HRESULT cooperativeLevel = DDERR_NOEXCLUSIVEMODE;
        HRESULT displayMode = DD_OK;
        bool noFlippingSurface = false;      // a primary with a back buffer: DDERR_NOFLIPHW
        bool noVideoMemorySurface = false;   // a surface asked for in video memory: DDERR_OUTOFVIDEOMEMORY
        HRESULT everySurface = DD_OK;        // every surface request
        HRESULT attachedSurface = DD_OK;
        int refuseLocks = 0;                 // the next n Lock calls (-1: all)
        HRESULT lock = DDERR_SURFACEBUSY;
        bool restoreFails = false;           // lost surfaces stay lost
        HRESULT createPalette = DD_OK;
        HRESULT directInputCreate = DI_OK;
        struct Device {
            HRESULT create = DI_OK;
            HRESULT cooperativeLevel = DI_OK;
            HRESULT dataFormat = DI_OK;
            HRESULT acquire = DI_OK;
        };
        Device mouse;
        Device keyboard;
    };
    Faults faults;

    // --- The simulated system ------------------------------------------------
    bool palettisedDesktop = true;     // a 256-colour desktop (else true colour)
    LONG pitchExtra = 64;              // pitch: width rounded up to 64, plus this
    DWORD displayCaps = DDCAPS_BLT | DDCAPS_BLTCOLORFILL | DDCAPS_PALETTE;
    DWORD videoMemoryTotal = 2u << 20;
    std::vector<DisplayDriverInfo> drivers;
    // Answers of GetVerticalBlankStatus, one per call: 0 not in the blank,
    // 1 in the blank, -1 the call fails. Once used up, every call reports
    // the blank.
    std::deque<int> verticalBlankScript;

    struct Joystick {
        JOYCAPSA caps{};
        MMRESULT capsResult = JOYERR_NOERROR;
        JOYINFOEX position{};
        MMRESULT positionResult = JOYERR_NOERROR;
    };
    std::vector<Joystick> joysticks;

    // The mouse's movement since the last read and its buttons; a read hands
    // the movement over and clears it.
    DIMOUSESTATE mouse{};
    // Results of the coming mouse reads and acquisitions, one per call,
    // before the faults above apply; DI_OK when used up.
    std::deque<HRESULT> mouseReadScript;
    std::deque<HRESULT> mouseAcquireScript;
    BYTE keys[256] = {};

    // --- Events ----------------------------------------------------------------
    // Posted to the focus window (else the newest window) at the next pump.
    void InjectMessage(UINT message, WPARAM wParam, LPARAM lParam);
    // A key as the keyboard sends it: the virtual key and the lParam follow
    // from the set-1 scan code.
    void InjectKey(BYTE scan, bool extended, bool down, bool repeat = false);
    // The display is taken away: every surface is lost.
    void LoseSurfaces();

    // --- Records ---------------------------------------------------------------
    struct Screen {
        int width = 0;
        int height = 0;
        std::vector<BYTE> pixels; // width x height, no padding
        std::array<PALETTEENTRY, 256> palette{};
        bool hasPalette = false;
        BYTE At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
    };
    // The picture last shown on the display.
    const Screen& screen() const { return screen_; }
    int showCount = 0;

    struct CreatedWindow {
        HWND hwnd;
        std::string title;
        DWORD style;
        DWORD exStyle;
        int x, y, width, height;
        bool destroyed;
    };
    std::vector<CreatedWindow> windows;
    std::vector<std::string> trace;
    bool keepTrace = true;
    bool cursorVisible = true;
    POINT cursor{};
    bool modeSet = false;
    DWORD modeWidth = 640, modeHeight = 480, modeBits = 8;
    int cooperativeLevelCalls = 0;
    bool mouseAcquired = false;
    bool keyboardAcquired = false;

    // --- PlatformBackend --------------------------------------------------------
    bool Tracing() const override { return keepTrace; }
    void Trace(const std::string& line) override { trace.push_back(line); }
    bool RegisterWindowClass(const WNDCLASSA& wndClass) override;
    bool CreateSystemWindow(const WindowCreation& creation) override;
    void DestroySystemWindow(HWND hwnd) override;
    void PumpEvents() override;
    // Nothing else brings events while a memory system waits: true at once
    // when injected ones wait, else false, the virtual clock (if used) moved
    // on by the time asked for.
    bool WaitEvents(DWORD timeoutMs) override;
    void SetCursorVisible(bool visible) override { cursorVisible = visible; }
    void WarpCursor(int x, int y) override { cursor = POINT{x, y}; }
    int ScreenWidth() override;
    int ScreenHeight() override;
    int ScreenBitsPerPixel() override;
    HRESULT OpenDisplayDriver() override { return faults.directDrawCreate; }
    void CloseDisplayDriver() override {}
    HRESULT GetDriverCaps(DDCAPS* driverCaps, DDCAPS* helCaps) override;
    HRESULT SetCooperativeLevel(HWND hwnd, DWORD flags) override;
    HRESULT SetDisplayMode(DWORD width, DWORD height, DWORD bitsPerPixel) override;
    void RestoreDisplayMode() override { modeSet = false; }
    HRESULT CheckCreateSurface(const DDSURFACEDESC& desc) override;
    HRESULT CheckAttachedSurface() override { return faults.attachedSurface; }
    HRESULT CheckLock(bool visibleSurface) override;
    HRESULT CheckRestore() override { return faults.restoreFails ? DDERR_GENERIC : DD_OK; }
    HRESULT CheckCreatePalette() override { return faults.createPalette; }
    LONG SurfacePitch(DWORD width) override;
    void ShowScreen(const ScreenImage& image) override;
    HRESULT GetVerticalBlankStatus(BOOL* inBlank) override;
    std::vector<DisplayDriverInfo>& DisplayDrivers() override { return drivers; }
    UINT JoystickCount() override { return static_cast<UINT>(joysticks.size()); }
    MMRESULT JoystickCaps(UINT id, JOYCAPSA* caps) override;
    MMRESULT JoystickPosition(UINT id, JOYINFOEX* info) override;
    HRESULT OpenInput(DWORD version) override;
    HRESULT CreateInputDevice(InputDeviceKind kind) override;
    HRESULT SetInputCooperativeLevel(InputDeviceKind kind, HWND hwnd, DWORD flags) override;
    HRESULT SetInputDataFormat(InputDeviceKind kind) override;
    HRESULT AcquireInput(InputDeviceKind kind, HWND hwnd, DWORD cooperativeFlags) override;
    void UnacquireInput(InputDeviceKind kind) override;
    HRESULT ReadMouse(DIMOUSESTATE* state) override;
    HRESULT ReadKeyboard(BYTE keys[256]) override;

private:
    Faults::Device& DeviceFaults(InputDeviceKind kind)
    {
        return kind == InputDeviceKind::Mouse ? faults.mouse : faults.keyboard;
    }

    struct Injected {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
    };
    std::deque<Injected> injected_;
    bool keyHeld_[256] = {};
    Screen screen_;
    bool installed_ = false;
    bool virtualClock_ = false;
};
