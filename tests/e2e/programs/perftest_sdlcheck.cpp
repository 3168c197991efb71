// Brings the performance test's platform layer up on the SDL backend, shows a
// test picture, and reports on standard output what the window receives, for
// tests/e2e/kest_sdl_*.sh.
//
//   e2e_perftest_sdlcheck window|fullscreen <directory>
//   e2e_perftest_sdlcheck close <X window id>
//
// It writes <directory>/expected.png (the picture the screen should show:
// the frame at (20, 60) in the test palette, black around it), prints
// "READY", then one line per key message ("KEY 0100 scan=19 ext=0") and per
// key that reached the test ("LASTKEY 19"), "DESTROYED" when WM_DESTROY has
// ended the run, and exits 0. Without input for 60 s it gives up with 3.
//
// "close" does what a window manager's close button does: it asks the window
// to close with a WM_DELETE_WINDOW message (libX11 is loaded at run time).

#include "display.h"
#include "gfwrite.h"
#include "palette.h"
#include "platform/sdl/sdl_backend.h"
#include "window.h"
#include "winmain.h"

#include "png_write.h"

#include <X11/Xlib.h>
#include <dlfcn.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// Test double: the rasteriser's tables are not part of this program; the
// display module's back-buffer hook calls for them. A linked rasteriser's
// own definition takes its place.
__attribute__((weak)) void TexTablesInit() {}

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
    if (argc != 3 || (std::strcmp(argv[1], "window") != 0 && std::strcmp(argv[1], "fullscreen") != 0)) {
        std::fprintf(stderr, "usage: %s window|fullscreen <directory> | close <window id>\n", argv[0]);
        return 2;
    }
    const bool window = std::strcmp(argv[1], "window") == 0;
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
    std::printf("READY\n");

    int idleMs = 0;
    while (quitFlag == 0 && idleMs < 60000) {
        MSG msg;
        bool any = false;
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
    PlatformShutdown();
    BackBuffer = nullptr;
    return 0;
}
