// The real backend: SDL2.
//
// The window is an SDL window; SetDisplayMode(640, 480, 8) turns it into a
// full-screen window over the whole desktop (placed there by the backend, as
// no window manager may be running) showing the 640 x 480 picture scaled with
// its aspect kept. The 8-bit picture is converted through the palette on
// every change of the display. Keys arrive as key messages with set-1 scan
// codes, the window's close as WM_CLOSE.
//
// The program's main installs it before anything else runs:
//
//     SdlBackend sdl;
//     sdl.Install();
//     return WinMain(GetModuleHandleA(nullptr), nullptr, commandTail, 10);
#pragma once

#include "platform/backend.h"
#include "platform/screen_fit.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;
struct _SDL_Joystick;
union SDL_Event;

class WaylandBuffers;

class SdlBackend final : public PlatformBackend {
public:
    SdlBackend();
    ~SdlBackend() override;
    SdlBackend(const SdlBackend&) = delete;
    SdlBackend& operator=(const SdlBackend&) = delete;

    void Install();

    bool RegisterWindowClass(const WNDCLASSA& wndClass) override;
    bool CreateSystemWindow(const WindowCreation& creation) override;
    void DestroySystemWindow(HWND hwnd) override;
    void PumpEvents() override;
    bool WaitEvents(DWORD timeoutMs) override;
    void SetCursorVisible(bool visible) override;
    void WarpCursor(int x, int y) override;
    int ScreenWidth() override;
    int ScreenHeight() override;
    int ScreenBitsPerPixel() override { return 8; }
    HRESULT OpenDisplayDriver() override;
    void CloseDisplayDriver() override {}
    HRESULT GetDriverCaps(DDCAPS* driverCaps, DDCAPS* helCaps) override;
    HRESULT SetCooperativeLevel(HWND hwnd, DWORD flags) override;
    HRESULT SetDisplayMode(DWORD width, DWORD height, DWORD bitsPerPixel) override;
    void RestoreDisplayMode() override;
    HRESULT CheckCreateSurface(const DDSURFACEDESC& desc) override;
    HRESULT CheckAttachedSurface() override { return DD_OK; }
    HRESULT CheckLock(bool /*visibleSurface*/) override { return DD_OK; }
    HRESULT CheckRestore() override;
    HRESULT CheckCreatePalette() override { return DD_OK; }
    LONG SurfacePitch(DWORD width) override;
    void ShowScreen(const ScreenImage& image) override;
    HRESULT GetVerticalBlankStatus(BOOL* inBlank) override;
    std::vector<DisplayDriverInfo>& DisplayDrivers() override;
    UINT JoystickCount() override;
    MMRESULT JoystickCaps(UINT id, JOYCAPSA* caps) override;
    MMRESULT JoystickPosition(UINT id, JOYINFOEX* info) override;
    HRESULT OpenInput(DWORD version) override;
    HRESULT CreateInputDevice(InputDeviceKind /*kind*/) override { return DI_OK; }
    HRESULT SetInputCooperativeLevel(InputDeviceKind /*kind*/, HWND /*hwnd*/, DWORD /*flags*/) override
    {
        return DI_OK;
    }
    HRESULT SetInputDataFormat(InputDeviceKind /*kind*/) override { return DI_OK; }
    HRESULT AcquireInput(InputDeviceKind kind, HWND hwnd, DWORD cooperativeFlags) override;
    void UnacquireInput(InputDeviceKind kind) override;
    HRESULT ReadMouse(DIMOUSESTATE* state) override;
    HRESULT ReadKeyboard(BYTE keys[256]) override;

private:
    bool EnsureVideo();
    bool EnsureJoysticks();
    _SDL_Joystick* OpenJoystick(UINT id);
    // Where the picture sits in the window.
    PicturePlace PicturePlacement(int outerWidth, int outerHeight) const;
    bool PrepareShowing();
    // One line on standard error: the window cannot be shown, and why.
    void CannotShow(const std::string& why);
    void Present();
    void DrawPicture(SDL_Surface* target);
    void PresentThroughRenderer();
    void DropShowing();
    void TranslateKey(const SDL_Event& event);
    void TranslateMouse(const SDL_Event& event);
    void TranslateWindowEvent(const SDL_Event& event);
    bool WindowHasFocus() const;
    POINT WindowToScreen(int x, int y) const;
    HWND InputTarget() const;
    void FocusLost();

    bool videoStarted_ = false;
    // The X driver was asked for in the user's stead (no Wayland display named).
    bool askedForX_ = false;
    // Why no display opened has been said on standard error, once a run.
    bool noDisplayReported_ = false;
    bool joysticksStarted_ = false;
    bool installed_ = false;
    SDL_Window* window_ = nullptr;
    // Where the window has no surface of its own, the picture goes to the
    // compositor's shared memory on Wayland, and through SDL's renderer as a
    // streaming texture of the picture's size elsewhere.
    std::unique_ptr<WaylandBuffers> wayland_;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    int textureWidth_ = 0;
    int textureHeight_ = 0;
    HWND hwnd_ = nullptr;
    bool fullScreen_ = false;
    bool exclusive_ = false;
    bool hasFocus_ = false;
    bool closePosted_ = false;
    // Where the window stands when it is not full screen.
    int windowedX_ = 0;
    int windowedY_ = 0;
    int windowedWidth_ = 0;
    int windowedHeight_ = 0;
    int modeWidth_ = 640;
    int modeHeight_ = 480;
    int wheel_ = 0;

    // The last picture converted to 32-bit colour, kept for redrawing.
    std::vector<std::uint32_t> picture_;
    int pictureWidth_ = 0;
    int pictureHeight_ = 0;

    struct Acquired {
        bool acquired = false;
        bool foreground = false;
        bool lost = false;
    };
    Acquired mouse_;
    Acquired keyboard_;
    bool relativeMouse_ = false;

    std::vector<_SDL_Joystick*> joysticks_;
    std::vector<DisplayDriverInfo> drivers_;
};
