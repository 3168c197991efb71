#include "platform/sdl/sdl_backend.h"

#include "platform/ddraw.h"
#include "platform/dinput.h"
#include "platform/keyboard.h"
#include "platform/screen_fit.h"
#include "platform/sdl/sdl_exits.h"
#include "platform/sdl/sdl_keymap.h"
#include "platform/sdl/wayland_buffers.h"
#include "platform/system.h"
#include "platform/win32.h"

#include <SDL.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr int kDesktopWidth = 640;
constexpr int kDesktopHeight = 480;

// A 640 x 480 picture at 60 Hz spends 45 of its 525 lines in the vertical
// blank.
constexpr double kBlankShare = 45.0 / 525.0;
constexpr int kDefaultRefreshRate = 60;

// Joystick axes as the multimedia functions report them.
constexpr UINT kAxisMin = 0;
constexpr UINT kAxisMax = 65535;
constexpr UINT JOYCAPS_HASZ = 0x0001;
constexpr UINT JOYCAPS_HASR = 0x0002;
constexpr UINT JOYCAPS_HASU = 0x0004;
constexpr UINT JOYCAPS_HASV = 0x0008;
constexpr UINT JOYCAPS_HASPOV = 0x0010;

// SDL's video drivers that draw into memory only.
bool ShowsNothing(const char* driver)
{
    if (driver == nullptr)
        return true;
    for (const char* name : {"offscreen", "dummy", "evdev"})
        if (SDL_strcasecmp(driver, name) == 0)
            return true;
    return false;
}

// SDL_VIDEODRIVER, in the environment or as a hint.
bool VideoDriverNamed()
{
    const char* named = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    return named != nullptr && named[0] != '\0';
}

// An environment variable with a value; nullptr when unset or empty.
const char* EnvValue(const char* name)
{
    const char* value = SDL_getenv(name);
    return value != nullptr && value[0] != '\0' ? value : nullptr;
}

// One line for the user on why no display could be had: the X display when
// SDL chose, the named driver's failure when the user chose one.
std::string NoDisplayLine(const char* namedDriver)
{
    const char* display = EnvValue("DISPLAY");
    const std::string x = display != nullptr ? std::string("DISPLAY=") + display + " cannot be opened"
                                             : std::string("DISPLAY is not set");
    if (namedDriver != nullptr) {
        const char* error = SDL_GetError();
        std::string line = std::string("KEST_W95 cannot open a display with SDL_VIDEODRIVER=") + namedDriver;
        if (error != nullptr && error[0] != '\0')
            line += std::string(": ") + error;
        return display != nullptr ? line : line + " (DISPLAY is not set)";
    }
    if (const char* wayland = EnvValue("WAYLAND_DISPLAY"))
        return std::string("KEST_W95 needs a display: WAYLAND_DISPLAY=") + wayland + " cannot be opened and " + x;
    return "KEST_W95 needs an X display: " + x;
}

// The whole of a display in desktop coordinates; false when SDL cannot tell.
bool DisplayBounds(int display, SDL_Rect* bounds)
{
    return SDL_GetDisplayBounds(display >= 0 ? display : 0, bounds) == 0 && bounds->w > 0 && bounds->h > 0;
}

// The user's monitor: the display under the pointer, where the user clicked
// (on the launcher's window) or typed the command. Only X tells where the
// pointer is outside our window; elsewhere, or off every display, the
// fallback stands.
int PointerDisplay(int fallback)
{
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver == nullptr || SDL_strcmp(driver, "x11") != 0)
        return fallback;
    SDL_Point pointer{0, 0};
    SDL_GetGlobalMouseState(&pointer.x, &pointer.y);
    for (int display = 0; display < SDL_GetNumVideoDisplays(); ++display) {
        SDL_Rect bounds;
        if (DisplayBounds(display, &bounds) && SDL_PointInRect(&pointer, &bounds))
            return display;
    }
    return fallback;
}

std::uint32_t Xrgb(BYTE r, BYTE g, BYTE b)
{
    return (static_cast<std::uint32_t>(r) << 16) | (static_cast<std::uint32_t>(g) << 8) | b;
}

} // namespace

SdlBackend::SdlBackend() = default;

SdlBackend::~SdlBackend()
{
    if (installed_ && &Platform() == this)
        PlatformSetBackend(nullptr);
    if (relativeMouse_)
        SDL_SetRelativeMouseMode(SDL_FALSE);
    for (SDL_Joystick* j : joysticks_)
        if (j != nullptr)
            SDL_JoystickClose(j);
    DropShowing();
    if (window_ != nullptr) {
        WindowGoing(window_);
        SDL_DestroyWindow(window_);
    }
    if (joysticksStarted_)
        SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
    if (videoStarted_)
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    if (joysticksStarted_ || videoStarted_)
        SDL_Quit();
}

void SdlBackend::Install()
{
    PlatformSetBackend(this);
    installed_ = true;
}

bool SdlBackend::EnsureVideo()
{
    if (videoStarted_)
        return true;
    // The window-surface path without SDL's own renderer is several times
    // faster on plain X servers; an environment setting still wins.
    SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
    // The user's choice of driver; the one asked for below is not theirs.
    const bool named = !askedForX_ && VideoDriverNamed();
    const std::string namedDriver = named ? SDL_GetHint(SDL_HINT_VIDEODRIVER) : "";
    // With no Wayland display named, X is the display there is: SDL's probe
    // for a Wayland server would find none and its library would complain on
    // standard error about things unrelated to the display missing.
    if (!named && EnvValue("WAYLAND_DISPLAY") == nullptr) {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
        askedForX_ = true;
    }
    SetUpCleanExits();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {
        // When no display opens, SDL may fall back to a driver that shows
        // nothing, and the test would run unseen until killed. Only a run that
        // names such a driver gets it; any other fails as a display that
        // cannot be set up.
        if (named || !ShowsNothing(SDL_GetCurrentVideoDriver())) {
            videoStarted_ = true;
            return true;
        }
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    if (!noDisplayReported_) {
        std::fprintf(stderr, "%s\n", NoDisplayLine(named ? namedDriver.c_str() : nullptr).c_str());
        noDisplayReported_ = true;
    }
    return false;
}

bool SdlBackend::EnsureJoysticks()
{
    if (joysticksStarted_)
        return true;
    if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0)
        return false;
    joysticksStarted_ = true;
    return true;
}

// ---------------------------------------------------------------------------
// Windows

bool SdlBackend::RegisterWindowClass(const WNDCLASSA& /*wndClass*/)
{
    return true;
}

bool SdlBackend::CreateSystemWindow(const WindowCreation& c)
{
    // One window on the screen is all this system shows.
    if (window_ != nullptr || !EnsureVideo())
        return false;
    Uint32 flags = (c.style & WS_VISIBLE) != 0 ? SDL_WINDOW_SHOWN : SDL_WINDOW_HIDDEN;
    if ((c.style & WS_POPUP) != 0 && (c.style & WS_CAPTION) != WS_CAPTION)
        flags |= SDL_WINDOW_BORDERLESS;
    if ((c.exStyle & WS_EX_TOPMOST) != 0)
        flags |= SDL_WINDOW_ALWAYS_ON_TOP;
    windowedX_ = c.x;
    windowedY_ = c.y;
    windowedWidth_ = c.width;
    windowedHeight_ = c.height;
    SDL_Rect place{c.x, c.y, c.width, c.height};
    if (fullScreen_) {
        flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
        DisplayBounds(PointerDisplay(0), &place);
    }
    window_ = SDL_CreateWindow(c.title, place.x, place.y, place.w, place.h, flags);
    if (window_ == nullptr) {
        CannotShow(SDL_GetError());
        return false;
    }
    if (!PrepareShowing()) {
        SDL_DestroyWindow(window_);
        window_ = nullptr;
        return false;
    }
    hwnd_ = c.hwnd;
    closePosted_ = false;
    if ((flags & SDL_WINDOW_SHOWN) != 0)
        SDL_RaiseWindow(window_);
    return true;
}

void SdlBackend::DestroySystemWindow(HWND hwnd)
{
    if (hwnd != hwnd_ || window_ == nullptr)
        return;
    if (relativeMouse_) {
        SDL_SetRelativeMouseMode(SDL_FALSE);
        relativeMouse_ = false;
    }
    WindowGoing(window_);
    DropShowing();
    SDL_DestroyWindow(window_);
    window_ = nullptr;
    hwnd_ = nullptr;
    hasFocus_ = false;
}

bool SdlBackend::WindowHasFocus() const
{
    return window_ != nullptr && (SDL_GetWindowFlags(window_) & SDL_WINDOW_INPUT_FOCUS) != 0;
}

HWND SdlBackend::InputTarget() const
{
    HWND focus = GetFocus();
    if (focus != nullptr)
        return focus;
    return IsWindow(hwnd_) ? hwnd_ : nullptr;
}

void SdlBackend::PumpEvents()
{
    if (!videoStarted_)
        return;
    SDL_Event e;
    while (SDL_PollEvent(&e) != 0) {
        switch (e.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            TranslateKey(e);
            break;
        case SDL_MOUSEMOTION:
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            TranslateMouse(e);
            break;
        case SDL_MOUSEWHEEL:
            wheel_ += e.wheel.y * 120;
            break;
        case SDL_WINDOWEVENT:
            TranslateWindowEvent(e);
            break;
        case SDL_QUIT:
            // A close of the window comes first and has been passed on.
            if (!closePosted_ && IsWindow(hwnd_))
                PostMessageA(hwnd_, WM_CLOSE, 0, 0);
            closePosted_ = false;
            break;
        default:
            break;
        }
    }
}

bool SdlBackend::WaitEvents(DWORD timeoutMs)
{
    // Without the video subsystem no event can come.
    if (!videoStarted_)
        return false;
    // The event stays in SDL's queue for PumpEvents.
    if (timeoutMs == INFINITE)
        return SDL_WaitEvent(nullptr) == 1;
    const int timeout = timeoutMs > static_cast<DWORD>(INT_MAX) ? INT_MAX : static_cast<int>(timeoutMs);
    return SDL_WaitEventTimeout(nullptr, timeout) == 1;
}

void SdlBackend::TranslateKey(const SDL_Event& e)
{
    const Set1Key key = Set1KeyForScancode(e.key.keysym.scancode);
    HWND target = InputTarget();
    if (key.scan == 0 || target == nullptr)
        return;
    const Uint16 mod = e.key.keysym.mod;
    const bool up = e.type == SDL_KEYUP;
    const bool alt = (mod & KMOD_ALT) != 0;
    const bool ctrl = (mod & KMOD_CTRL) != 0;
    const UINT vk = VirtualKeyForScan(key.scan, key.extended, (mod & KMOD_NUM) != 0);
    const UINT message = KeyMessageFor(vk, up, alt, ctrl);
    const bool system = message == WM_SYSKEYDOWN || message == WM_SYSKEYUP;
    PostMessageA(target, message, vk, KeyMessageLParam(key.scan, key.extended, up, e.key.repeat != 0, system && alt));
}

void SdlBackend::TranslateMouse(const SDL_Event& e)
{
    // The exclusive DirectInput mouse takes the mouse away from the window.
    HWND target = IsWindow(hwnd_) ? hwnd_ : nullptr;
    if (target == nullptr || relativeMouse_)
        return;
    const SDL_Keymod mod = SDL_GetModState();
    WPARAM keys = ((mod & KMOD_SHIFT) != 0 ? MK_SHIFT : 0) | ((mod & KMOD_CTRL) != 0 ? MK_CONTROL : 0);
    if (e.type == SDL_MOUSEMOTION) {
        const Uint32 b = e.motion.state;
        keys |= ((b & SDL_BUTTON_LMASK) != 0 ? MK_LBUTTON : 0) | ((b & SDL_BUTTON_RMASK) != 0 ? MK_RBUTTON : 0) |
                ((b & SDL_BUTTON_MMASK) != 0 ? MK_MBUTTON : 0);
        const POINT p = WindowToScreen(e.motion.x, e.motion.y);
        PostMessageA(target, WM_MOUSEMOVE, keys, MAKELPARAM(p.x, p.y));
        return;
    }
    const bool down = e.type == SDL_MOUSEBUTTONDOWN;
    UINT message;
    switch (e.button.button) {
    case SDL_BUTTON_LEFT: message = down ? WM_LBUTTONDOWN : WM_LBUTTONUP; break;
    case SDL_BUTTON_RIGHT: message = down ? WM_RBUTTONDOWN : WM_RBUTTONUP; break;
    case SDL_BUTTON_MIDDLE: message = down ? WM_MBUTTONDOWN : WM_MBUTTONUP; break;
    default: return;
    }
    const Uint32 b = SDL_GetMouseState(nullptr, nullptr);
    keys |= ((b & SDL_BUTTON_LMASK) != 0 ? MK_LBUTTON : 0) | ((b & SDL_BUTTON_RMASK) != 0 ? MK_RBUTTON : 0) |
            ((b & SDL_BUTTON_MMASK) != 0 ? MK_MBUTTON : 0);
    const POINT p = WindowToScreen(e.button.x, e.button.y);
    PostMessageA(target, message, keys, MAKELPARAM(p.x, p.y));
}

void SdlBackend::TranslateWindowEvent(const SDL_Event& e)
{
    if (window_ == nullptr || e.window.windowID != SDL_GetWindowID(window_))
        return;
    switch (e.window.event) {
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        hasFocus_ = true;
        SendMessageA(hwnd_, WM_ACTIVATEAPP, TRUE, 0);
        SetFocus(hwnd_);
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        FocusLost();
        break;
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        InvalidateRect(hwnd_, nullptr, TRUE);
        Present();
        break;
    case SDL_WINDOWEVENT_CLOSE:
        PostMessageA(hwnd_, WM_CLOSE, 0, 0);
        closePosted_ = true;
        break;
    default:
        break;
    }
}

void SdlBackend::FocusLost()
{
    hasFocus_ = false;
    SendMessageA(hwnd_, WM_ACTIVATEAPP, FALSE, 0);
    if (GetFocus() == hwnd_)
        SetFocus(nullptr);
    // Switching away from an exclusive full screen takes the display, and
    // foreground input devices, from the program.
    if (exclusive_)
        DirectDrawLoseSurfaces();
    for (Acquired* a : {&mouse_, &keyboard_})
        if (a->acquired && a->foreground)
            a->lost = true;
}

void SdlBackend::SetCursorVisible(bool visible)
{
    if (videoStarted_)
        SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
}

void SdlBackend::WarpCursor(int x, int y)
{
    if (window_ == nullptr)
        return;
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    int wx = 0, wy = 0;
    PictureToWindow(PicturePlacement(w, h), modeWidth_, modeHeight_, x, y, &wx, &wy);
    SDL_WarpMouseInWindow(window_, wx, wy);
}

POINT SdlBackend::WindowToScreen(int x, int y) const
{
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    POINT p{x, y};
    int px = 0, py = 0;
    WindowToPicture(PicturePlacement(w, h), modeWidth_, modeHeight_, x, y, &px, &py);
    p.x = px;
    p.y = py;
    return p;
}

// ---------------------------------------------------------------------------
// The screen

int SdlBackend::ScreenWidth()
{
    return modeWidth_;
}

int SdlBackend::ScreenHeight()
{
    return modeHeight_;
}

PicturePlace SdlBackend::PicturePlacement(int outerWidth, int outerHeight) const
{
    const int pw = pictureWidth_ > 0 ? pictureWidth_ : modeWidth_;
    const int ph = pictureHeight_ > 0 ? pictureHeight_ : modeHeight_;
    return FitPicture(outerWidth, outerHeight, pw, ph);
}

void SdlBackend::ShowScreen(const ScreenImage& image)
{
    std::uint32_t lut[256];
    for (int i = 0; i < 256; ++i) {
        if (image.palette != nullptr)
            lut[i] = Xrgb(image.palette[i].peRed, image.palette[i].peGreen, image.palette[i].peBlue);
        else
            lut[i] = Xrgb(static_cast<BYTE>(i), static_cast<BYTE>(i), static_cast<BYTE>(i));
    }
    pictureWidth_ = image.width;
    pictureHeight_ = image.height;
    picture_.resize(static_cast<std::size_t>(image.width) * image.height);
    for (int y = 0; y < image.height; ++y) {
        const BYTE* src = image.pixels + static_cast<std::size_t>(y) * image.pitch;
        std::uint32_t* dst = picture_.data() + static_cast<std::size_t>(y) * image.width;
        for (int x = 0; x < image.width; ++x)
            dst[x] = lut[src[x]];
    }
    Present();
}

// A window whose picture could not be shown would leave the test running
// unseen, beyond the reach of Esc: every way of showing it is tried before
// the window counts as made.
bool SdlBackend::PrepareShowing()
{
    if (renderer_ != nullptr || wayland_ != nullptr || SDL_GetWindowSurface(window_) != nullptr)
        return true;
    const std::string surfaceError = SDL_GetError();
    wayland_ = WaylandBuffers::Open(window_);
    if (wayland_ != nullptr)
        return true;
    // The picture is drawn as fast as the test can; waiting for the display's
    // refresh would measure the display instead.
    SDL_SetHintWithPriority(SDL_HINT_RENDER_VSYNC, "0", SDL_HINT_DEFAULT);
    renderer_ = SDL_CreateRenderer(window_, -1, 0);
    if (renderer_ != nullptr)
        return true;
    CannotShow(surfaceError.empty() ? SDL_GetError() : surfaceError + "; " + SDL_GetError());
    return false;
}

void SdlBackend::CannotShow(const std::string& why)
{
    const char* driver = SDL_GetCurrentVideoDriver();
    std::string line = std::string("KEST_W95 cannot show its picture with SDL's ") +
                       (driver != nullptr ? driver : "unknown") + " video driver";
    if (!why.empty())
        line += ": " + why;
    std::fprintf(stderr, "%s\n", line.c_str());
}

void SdlBackend::DropShowing()
{
    wayland_.reset();
    if (texture_ != nullptr)
        SDL_DestroyTexture(texture_);
    if (renderer_ != nullptr)
        SDL_DestroyRenderer(renderer_);
    texture_ = nullptr;
    renderer_ = nullptr;
    textureWidth_ = 0;
    textureHeight_ = 0;
}

void SdlBackend::Present()
{
    if (window_ == nullptr || picture_.empty())
        return;
    if (wayland_ != nullptr) {
        int w = 0, h = 0;
        SDL_GetWindowSize(window_, &w, &h);
        if (SDL_Surface* target = wayland_->Begin(w, h)) {
            DrawPicture(target);
            wayland_->Show();
        }
        return;
    }
    if (renderer_ != nullptr) {
        PresentThroughRenderer();
        return;
    }
    SDL_Surface* target = SDL_GetWindowSurface(window_);
    if (target == nullptr) {
        // The surface went away with a change of the window; another way of
        // showing it takes over. Should none be had the test cannot be seen any
        // more: the one line has been written, and the run ends at once,
        // since nothing of the program may run on in the dark (a normal end
        // would report its memory and hide the failure behind status 0).
        if (!PrepareShowing()) {
            std::fflush(stderr);
            std::_Exit(1);
        }
        if (renderer_ != nullptr || wayland_ != nullptr)
            Present();
        return;
    }
    DrawPicture(target);
    SDL_UpdateWindowSurface(window_);
}

// The picture, placed, with black around it.
void SdlBackend::DrawPicture(SDL_Surface* target)
{
    SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(picture_.data(), pictureWidth_, pictureHeight_, 32,
                                                             pictureWidth_ * 4, SDL_PIXELFORMAT_RGB888);
    if (source == nullptr)
        return;
    const PicturePlace p = PicturePlacement(target->w, target->h);
    if (p.x == 0 && p.y == 0 && p.width == pictureWidth_ && p.height == pictureHeight_) {
        SDL_BlitSurface(source, nullptr, target, nullptr);
    } else {
        SDL_FillRect(target, nullptr, SDL_MapRGB(target->format, 0, 0, 0));
        SDL_Rect dst{p.x, p.y, p.width, p.height};
        SDL_BlitScaled(source, nullptr, target, &dst);
    }
    SDL_FreeSurface(source);
}

void SdlBackend::PresentThroughRenderer()
{
    if (texture_ == nullptr || textureWidth_ != pictureWidth_ || textureHeight_ != pictureHeight_) {
        if (texture_ != nullptr)
            SDL_DestroyTexture(texture_);
        texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, pictureWidth_,
                                     pictureHeight_);
        textureWidth_ = texture_ != nullptr ? pictureWidth_ : 0;
        textureHeight_ = texture_ != nullptr ? pictureHeight_ : 0;
        if (texture_ == nullptr)
            return;
    }
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(renderer_, &w, &h) != 0)
        return;
    SDL_UpdateTexture(texture_, nullptr, picture_.data(), pictureWidth_ * 4);
    const PicturePlace p = PicturePlacement(w, h);
    const SDL_Rect dst{p.x, p.y, p.width, p.height};
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, texture_, nullptr, &dst);
    SDL_RenderPresent(renderer_);
}

// ---------------------------------------------------------------------------
// Display driver

HRESULT SdlBackend::OpenDisplayDriver()
{
    return EnsureVideo() ? DD_OK : DDERR_NODIRECTDRAWHW;
}

HRESULT SdlBackend::GetDriverCaps(DDCAPS* driverCaps, DDCAPS* helCaps)
{
    // Everything is done in system memory by this layer; how much video
    // memory the machine has is not known here.
    driverCaps->dwCaps = DDCAPS_BLT | DDCAPS_BLTCOLORFILL | DDCAPS_PALETTE;
    driverCaps->dwVidMemTotal = 0;
    driverCaps->dwVidMemFree = 0;
    helCaps->dwCaps = DDCAPS_BLT | DDCAPS_BLTCOLORFILL | DDCAPS_PALETTE | DDCAPS_NOHARDWARE;
    return DD_OK;
}

HRESULT SdlBackend::SetCooperativeLevel(HWND /*hwnd*/, DWORD flags)
{
    exclusive_ = (flags & DDSCL_EXCLUSIVE) != 0;
    return DD_OK;
}

HRESULT SdlBackend::SetDisplayMode(DWORD width, DWORD height, DWORD bitsPerPixel)
{
    if (bitsPerPixel != 8 || width < 320 || height < 200 || width > 1600 || height > 1200)
        return DDERR_UNSUPPORTEDMODE;
    if (window_ != nullptr) {
        // Without a window manager nobody sizes a full-screen window: it would
        // keep its 640 x 480 while SDL scales the picture to the whole display,
        // showing only its top-left part. So the window is put over the whole
        // display first; a window manager then keeps it there.
        // Going full screen the window moves to the user's monitor; a change
        // of mode keeps it on the monitor it covers.
        SDL_Rect bounds;
        const int shown = SDL_GetWindowDisplayIndex(window_);
        if (DisplayBounds(fullScreen_ ? shown : PointerDisplay(shown), &bounds)) {
            SDL_SetWindowPosition(window_, bounds.x, bounds.y);
            SDL_SetWindowSize(window_, bounds.w, bounds.h);
        }
        if (SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0)
            return DDERR_UNSUPPORTEDMODE;
    }
    fullScreen_ = true;
    modeWidth_ = static_cast<int>(width);
    modeHeight_ = static_cast<int>(height);
    return DD_OK;
}

void SdlBackend::RestoreDisplayMode()
{
    if (fullScreen_ && window_ != nullptr) {
        SDL_SetWindowFullscreen(window_, 0);
        SDL_SetWindowSize(window_, windowedWidth_, windowedHeight_);
        SDL_SetWindowPosition(window_, windowedX_, windowedY_);
    }
    fullScreen_ = false;
    modeWidth_ = kDesktopWidth;
    modeHeight_ = kDesktopHeight;
}

HRESULT SdlBackend::CheckCreateSurface(const DDSURFACEDESC& /*desc*/)
{
    return EnsureVideo() ? DD_OK : DDERR_NODIRECTDRAWHW;
}

HRESULT SdlBackend::CheckRestore()
{
    // While another window is in front of an exclusive full screen, the
    // display cannot be had back.
    return exclusive_ && !hasFocus_ && window_ != nullptr ? DDERR_GENERIC : DD_OK;
}

LONG SdlBackend::SurfacePitch(DWORD width)
{
    // Wider than the picture, as display memory often is.
    return static_cast<LONG>((width + 63) / 64 * 64 + 64);
}

HRESULT SdlBackend::GetVerticalBlankStatus(BOOL* inBlank)
{
    int rate = kDefaultRefreshRate;
    SDL_DisplayMode mode;
    const int display = window_ != nullptr ? SDL_GetWindowDisplayIndex(window_) : 0;
    if (videoStarted_ && SDL_GetCurrentDisplayMode(display >= 0 ? display : 0, &mode) == 0 && mode.refresh_rate > 0)
        rate = mode.refresh_rate;
    const double seconds =
        static_cast<double>(SDL_GetPerformanceCounter()) / static_cast<double>(SDL_GetPerformanceFrequency());
    const double phase = std::fmod(seconds * rate, 1.0);
    *inBlank = phase >= 1.0 - kBlankShare ? TRUE : FALSE;
    return DD_OK;
}

std::vector<DisplayDriverInfo>& SdlBackend::DisplayDrivers()
{
    if (drivers_.empty() && EnsureVideo()) {
        const char* driver = SDL_GetCurrentVideoDriver();
        drivers_.push_back(DisplayDriverInfo{
            false, GUID{}, std::string("SDL ") + (driver != nullptr ? driver : "video") + " window surface",
            "display"});
    }
    return drivers_;
}

// ---------------------------------------------------------------------------
// Joysticks

UINT SdlBackend::JoystickCount()
{
    if (!EnsureJoysticks())
        return 0;
    return static_cast<UINT>(std::max(0, SDL_NumJoysticks()));
}

SDL_Joystick* SdlBackend::OpenJoystick(UINT id)
{
    if (joysticks_.size() <= id)
        joysticks_.resize(id + 1, nullptr);
    if (joysticks_[id] == nullptr)
        joysticks_[id] = SDL_JoystickOpen(static_cast<int>(id));
    return joysticks_[id];
}

MMRESULT SdlBackend::JoystickCaps(UINT id, JOYCAPSA* caps)
{
    SDL_Joystick* j = OpenJoystick(id);
    if (j == nullptr)
        return JOYERR_PARMS;
    std::memset(caps, 0, sizeof *caps);
    caps->wPid = SDL_JoystickGetProduct(j);
    caps->wMid = SDL_JoystickGetVendor(j);
    const char* name = SDL_JoystickName(j);
    std::snprintf(caps->szPname, sizeof caps->szPname, "%s", name != nullptr ? name : "Joystick");
    const int axes = std::clamp(SDL_JoystickNumAxes(j), 0, 6);
    const int buttons = std::clamp(SDL_JoystickNumButtons(j), 0, 32);
    caps->wXmin = caps->wYmin = caps->wZmin = caps->wRmin = caps->wUmin = caps->wVmin = kAxisMin;
    caps->wXmax = caps->wYmax = caps->wZmax = caps->wRmax = caps->wUmax = caps->wVmax = kAxisMax;
    caps->wNumButtons = static_cast<UINT>(buttons);
    caps->wPeriodMin = 10;
    caps->wPeriodMax = 1000;
    caps->wCaps = (axes > 2 ? JOYCAPS_HASZ : 0) | (axes > 3 ? JOYCAPS_HASR : 0) | (axes > 4 ? JOYCAPS_HASU : 0) |
                  (axes > 5 ? JOYCAPS_HASV : 0) | (SDL_JoystickNumHats(j) > 0 ? JOYCAPS_HASPOV : 0);
    caps->wMaxAxes = 6;
    caps->wNumAxes = static_cast<UINT>(axes);
    caps->wMaxButtons = 32;
    return JOYERR_NOERROR;
}

MMRESULT SdlBackend::JoystickPosition(UINT id, JOYINFOEX* info)
{
    SDL_Joystick* j = OpenJoystick(id);
    if (j == nullptr)
        return JOYERR_UNPLUGGED;
    SDL_JoystickUpdate();
    if (SDL_JoystickGetAttached(j) == SDL_FALSE)
        return JOYERR_UNPLUGGED;
    DWORD* positions[6] = {&info->dwXpos, &info->dwYpos, &info->dwZpos, &info->dwRpos, &info->dwUpos, &info->dwVpos};
    const int axes = std::min(SDL_JoystickNumAxes(j), 6);
    for (int k = 0; k < 6; ++k)
        *positions[k] = k < axes ? static_cast<DWORD>(SDL_JoystickGetAxis(j, k) + 32768) : 0;
    DWORD buttons = 0;
    DWORD pressed = 0;
    const int count = std::min(SDL_JoystickNumButtons(j), 32);
    for (int b = 0; b < count; ++b) {
        if (SDL_JoystickGetButton(j, b) != 0) {
            buttons |= 1u << b;
            ++pressed;
        }
    }
    info->dwButtons = buttons;
    info->dwButtonNumber = pressed;
    info->dwPOV = JOY_POVCENTERED;
    if (SDL_JoystickNumHats(j) > 0) {
        switch (SDL_JoystickGetHat(j, 0)) {
        case SDL_HAT_UP: info->dwPOV = 0; break;
        case SDL_HAT_RIGHTUP: info->dwPOV = 4500; break;
        case SDL_HAT_RIGHT: info->dwPOV = 9000; break;
        case SDL_HAT_RIGHTDOWN: info->dwPOV = 13500; break;
        case SDL_HAT_DOWN: info->dwPOV = 18000; break;
        case SDL_HAT_LEFTDOWN: info->dwPOV = 22500; break;
        case SDL_HAT_LEFT: info->dwPOV = 27000; break;
        case SDL_HAT_LEFTUP: info->dwPOV = 31500; break;
        default: break;
        }
    }
    return JOYERR_NOERROR;
}

// ---------------------------------------------------------------------------
// DirectInput

HRESULT SdlBackend::OpenInput(DWORD /*version*/)
{
    return EnsureVideo() ? DI_OK : DIERR_GENERIC;
}

HRESULT SdlBackend::AcquireInput(InputDeviceKind kind, HWND /*hwnd*/, DWORD cooperativeFlags)
{
    const bool foreground = (cooperativeFlags & DISCL_FOREGROUND) != 0;
    if (foreground && !WindowHasFocus())
        return DIERR_OTHERAPPHASPRIO;
    Acquired& a = kind == InputDeviceKind::Mouse ? mouse_ : keyboard_;
    a = Acquired{true, foreground, false};
    if (kind == InputDeviceKind::Mouse) {
        if ((cooperativeFlags & DISCL_EXCLUSIVE) != 0 && SDL_SetRelativeMouseMode(SDL_TRUE) == 0)
            relativeMouse_ = true;
        SDL_GetRelativeMouseState(nullptr, nullptr); // movement counts from now on
        wheel_ = 0;
    }
    return DI_OK;
}

void SdlBackend::UnacquireInput(InputDeviceKind kind)
{
    if (kind == InputDeviceKind::Mouse && relativeMouse_) {
        SDL_SetRelativeMouseMode(SDL_FALSE);
        relativeMouse_ = false;
    }
    (kind == InputDeviceKind::Mouse ? mouse_ : keyboard_) = Acquired{};
}

HRESULT SdlBackend::ReadMouse(DIMOUSESTATE* state)
{
    if (mouse_.lost) {
        UnacquireInput(InputDeviceKind::Mouse);
        return DIERR_INPUTLOST;
    }
    SDL_PumpEvents();
    int dx = 0, dy = 0;
    const Uint32 b = SDL_GetRelativeMouseState(&dx, &dy);
    state->lX = dx;
    state->lY = dy;
    state->lZ = wheel_;
    wheel_ = 0;
    state->rgbButtons[0] = (b & SDL_BUTTON_LMASK) != 0 ? 0x80 : 0;
    state->rgbButtons[1] = (b & SDL_BUTTON_RMASK) != 0 ? 0x80 : 0;
    state->rgbButtons[2] = (b & SDL_BUTTON_MMASK) != 0 ? 0x80 : 0;
    state->rgbButtons[3] = (b & SDL_BUTTON_X1MASK) != 0 ? 0x80 : 0;
    return DI_OK;
}

HRESULT SdlBackend::ReadKeyboard(BYTE keys[256])
{
    if (keyboard_.lost) {
        UnacquireInput(InputDeviceKind::Keyboard);
        return DIERR_INPUTLOST;
    }
    SDL_PumpEvents();
    int count = 0;
    const Uint8* pressed = SDL_GetKeyboardState(&count);
    std::memset(keys, 0, 256);
    for (int sc = 0; sc < count; ++sc) {
        if (pressed[sc] == 0)
            continue;
        const Set1Key key = Set1KeyForScancode(static_cast<SDL_Scancode>(sc));
        if (key.scan != 0)
            keys[key.scan | (key.extended ? 0x80 : 0)] = 0x80;
    }
    return DI_OK;
}
