// Brings the performance test's platform layer up on the SDL backend, shows a
// test picture, and reports on standard output what the window receives, for
// tests/e2e/kest_sdl_*.sh.
//
//   e2e_perftest_sdlcheck window|fullscreen|input <directory>
//   e2e_perftest_sdlcheck close <X window id>
//
// It writes <directory>/expected.png (the picture the screen should show:
// the frame at (20, 60) in the test palette, black around it), prints
// "READY", then one line per key message ("KEY 0100 scan=19 ext=0") and per
// key that reached the test ("LASTKEY 19"), "DESTROYED" when WM_DESTROY has
// ended the run, and exits 0. Without input for 60 s it gives up with 3.
// Before "READY" it reports the display driver ("DRIVER ..."), the video
// memory and bank switching ("CAPS vidmem=0 bankswitched=0") and the number
// of joysticks ("JOYSTICKS 0").
//
// "input" is the full screen with the DirectInput devices: once the window
// has the keyboard focus ("FOCUSED 1") it sets them up ("INPUT mouse=1 keyboard=1") and
// reports keys that go down on the keyboard device ("DIKEY 19") and the
// mouse's movement and buttons ("MOUSE 30 -20 1", summed since the last line).
//
// "close" does what a window manager's close button does: it asks the window
// to close with a WM_DELETE_WINDOW message (libX11 is loaded at run time).

#include "display.h"
#include "input.h"
#include "gfwrite.h"
#include "palette.h"
#include "platform/sdl/sdl_backend.h"
#include "window.h"
#include "winmain.h"

#include "png_write.h"

#include <SDL.h>
#include <X11/Xlib.h>
#include <dlfcn.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Colours that are easy to tell apart on a screenshot.
constexpr std::uint8_t kPalette[][3] = {
    {0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}, {255, 255, 0}, {0, 255, 255}, {255, 0, 255},
};

// The test picture: four bands, a one-pixel outline in colour 5 to show the
// frame's exact corners, and a checkerboard block whose squares show the
// row stride.
std::uint8_t FrameColour(int x, int y)
{
    if (x == 0 || y == 0 || x == kFrameWidth - 1 || y == kFrameHeight - 1)
        return 5;
    if (x >= 500 && x < 580 && y >= 20 && y < 100)
        return ((x / 8 + y / 8) % 2) != 0 ? 6 : 7;
    return static_cast<std::uint8_t>(1 + y / 90);
}

bool WriteExpected(const std::string& path, const std::vector<std::uint8_t>& frame)
{
    std::vector<std::uint8_t> rgb(kScreenWidth * kScreenHeight * 3, 0);
    for (int y = 0; y < kFrameHeight; ++y) {
        for (int x = 0; x < kFrameWidth; ++x) {
            const std::uint8_t* c = kPalette[frame[static_cast<std::size_t>(y * kFrameWidth + x)]];
            std::uint8_t* out = &rgb[static_cast<std::size_t>(((y + kFrameTop) * kScreenWidth + x + kFrameLeft) * 3)];
            out[0] = c[0];
            out[1] = c[1];
            out[2] = c[2];
        }
    }
    return korrin::WritePngRgb(path, kScreenWidth, kScreenHeight, rgb.data());
}

bool IsKeyMessage(UINT m)
{
    return m == WM_KEYDOWN || m == WM_KEYUP || m == WM_SYSKEYDOWN || m == WM_SYSKEYUP;
}

BOOL PrimaryDriver(GUID* guid, LPSTR description, LPSTR /*name*/, LPVOID context)
{
    if (guid != nullptr)
        return TRUE;
    *static_cast<std::string*>(context) = description;
    return FALSE;
}

// One pass of the message loop, reporting key messages and the keys that
// reached the test. Returns whether any message came.
bool HandleMessages()
{
    bool any = false;
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        any = true;
        if (IsKeyMessage(msg.message))
            std::printf("KEY %04X scan=%02X ext=%d repeat=%d\n", msg.message,
                        static_cast<unsigned>((msg.lParam >> 16) & 0xFF), (msg.lParam & KF_EXTENDED_BIT) != 0 ? 1 : 0,
                        (msg.lParam & KF_REPEAT_BIT) != 0 ? 1 : 0);
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
        if (lastKeyScan != 0) {
            std::printf("LASTKEY %02X\n", static_cast<unsigned>(lastKeyScan));
            lastKeyScan = 0;
        }
    }
    return any;
}

// The DirectInput devices' news since the last call.
void ReportInput(BYTE (&wasDown)[256], int& sumX, int& sumY, int& lastButtons)
{
    if (InputDevices.keyboardDevice != nullptr) {
        BYTE keys[256];
        if (SUCCEEDED(InputDevices.keyboardDevice->GetDeviceState(sizeof keys, keys))) {
            for (int i = 0; i < 256; ++i) {
                if ((keys[i] & 0x80) != 0 && (wasDown[i] & 0x80) == 0)
                    std::printf("DIKEY %02X\n", static_cast<unsigned>(i));
                wasDown[i] = keys[i];
            }
        } else {
            InputDevices.keyboardDevice->Acquire();
        }
    }
    int buttons = 0, dx = 0, dy = 0, dz = 0;
    MouseRead(&buttons, &dx, &dy, &dz);
    sumX += dx;
    sumY += dy;
    if ((dx == 0 && dy == 0 && (sumX != 0 || sumY != 0)) || buttons != lastButtons) {
        std::printf("MOUSE %d %d %d\n", sumX, sumY, buttons);
        sumX = 0;
        sumY = 0;
        lastButtons = buttons;
    }
}

int SendWindowClose(const char* windowId)
{
    void* x11 = dlopen("libX11.so.6", RTLD_NOW);
    if (x11 == nullptr)
        return 2;
    auto openDisplay = reinterpret_cast<Display* (*)(const char*)>(dlsym(x11, "XOpenDisplay"));
    auto internAtom = reinterpret_cast<Atom (*)(Display*, const char*, Bool)>(dlsym(x11, "XInternAtom"));
    auto sendEvent = reinterpret_cast<Status (*)(Display*, Window, Bool, long, XEvent*)>(dlsym(x11, "XSendEvent"));
    auto flush = reinterpret_cast<int (*)(Display*)>(dlsym(x11, "XFlush"));
    auto closeDisplay = reinterpret_cast<int (*)(Display*)>(dlsym(x11, "XCloseDisplay"));
    if (openDisplay == nullptr || internAtom == nullptr || sendEvent == nullptr || flush == nullptr ||
        closeDisplay == nullptr)
        return 2;
    Display* display = openDisplay(nullptr);
    if (display == nullptr)
        return 2;
    const Window window = std::strtoul(windowId, nullptr, 0);
    XEvent e;
    std::memset(&e, 0, sizeof e);
    e.xclient.type = ClientMessage;
    e.xclient.window = window;
    e.xclient.message_type = internAtom(display, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(internAtom(display, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    const Status sent = sendEvent(display, window, False, NoEventMask, &e);
    flush(display);
    closeDisplay(display);
    return sent != 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "close") == 0)
        return SendWindowClose(argv[2]);
    const std::string mode = argc == 3 ? argv[1] : "";
    if (mode != "window" && mode != "fullscreen" && mode != "input") {
        std::fprintf(stderr, "usage: %s window|fullscreen|input <directory> | close <window id>\n", argv[0]);
        return 2;
    }
    const bool window = mode == "window";
    const bool input = mode == "input";
    const std::string directory = argv[2];
    if (chdir(directory.c_str()) != 0)
        return 2;
    std::setvbuf(stdout, nullptr, _IOLBF, 0);

    SdlBackend sdl;
    sdl.Install();
    char commandLine[16];
    std::snprintf(commandLine, sizeof commandLine, "%s", window ? "debug" : "");
    if (PlatformInit(GetModuleHandleA(nullptr), nullptr, commandLine, 10) == 0) {
        std::printf("PLATFORMINIT FAILED\n");
        return 1;
    }
    std::printf("MODE debug=%d flipping=%d\n", debugWindowMode, ScreenObjects.flipping);

    std::uint8_t palette[256][3] = {};
    for (std::size_t i = 0; i < sizeof kPalette / sizeof kPalette[0]; ++i)
        std::memcpy(palette[i], kPalette[i], 3);
    PaletteSet(0, 256, &palette[0][0]);

    std::vector<std::uint8_t> frame(kFrameBytes);
    for (int y = 0; y < kFrameHeight; ++y)
        for (int x = 0; x < kFrameWidth; ++x)
            frame[static_cast<std::size_t>(y * kFrameWidth + x)] = FrameColour(x, y);
    if (!WriteExpected("expected.png", frame))
        return 2;
    BackBuffer = frame.data();
    PresentFrame();

    std::string driver = "(none)";
    DirectDrawEnumerateA(PrimaryDriver, &driver);
    std::printf("DRIVER %s\n", driver.c_str());
    std::printf("CAPS vidmem=%u bankswitched=%d\n", ScreenObjects.driverCaps.dwVidMemTotal,
                (ScreenObjects.driverCaps.dwCaps & DDCAPS_BANKSWITCHED) != 0 ? 1 : 0);
    std::printf("JOYSTICKS %u\n", joyGetNumDevs());

    if (input) {
        // The foreground devices need the window to have the keyboard focus.
        int waited = 0;
        for (; SDL_GetKeyboardFocus() == nullptr && waited < 10000; waited += 10) {
            HandleMessages();
            usleep(10000);
        }
        std::printf("FOCUSED %d\n", SDL_GetKeyboardFocus() != nullptr ? 1 : 0);
        InputInit(ScreenObjects.hInstance, ScreenObjects.hwnd);
        std::printf("INPUT mouse=%d keyboard=%d\n", InputDevices.mouseDevice != nullptr ? 1 : 0,
                    InputDevices.keyboardDevice != nullptr ? 1 : 0);
    }
    std::printf("READY\n");

    BYTE wasDown[256] = {};
    int sumX = 0, sumY = 0, lastButtons = 0;
    int idleMs = 0;
    while (quitFlag == 0 && idleMs < 60000) {
        const bool any = HandleMessages();
        if (input)
            ReportInput(wasDown, sumX, sumY, lastButtons);
        PresentFrame(); // as every pass of the test does, also after the window is gone
        if (!any) {
            usleep(10000);
            idleMs += 10;
        } else {
            idleMs = 0;
        }
    }
    if (quitFlag == 0)
        return 3;
    std::printf("DESTROYED\n");
    InputShutdown();
    PlatformShutdown();
    BackBuffer = nullptr;
    return 0;
}
