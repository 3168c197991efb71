#include "platform/sdl/sdl_exits.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xproto.h>

#include <dlfcn.h>
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <cstddef>

namespace {

using SetErrorHandler = XErrorHandler (*)(XErrorHandler);

// The windows destroyed so far; a run has one, a few to spare.
constexpr std::size_t kMostWindows = 8;
XID goneWindows[kMostWindows];
std::atomic<std::size_t> goneCount = 0;

XErrorHandler previousHandler = nullptr;

int PassOverLateEvents(Display* display, XErrorEvent* error)
{
    if (error->error_code == BadWindow && error->request_code == X_SendEvent) {
        const std::size_t count = std::min(goneCount.load(), kMostWindows);
        if (std::find(goneWindows, goneWindows + count, error->resourceid) != goneWindows + count)
            return 0;
    }
    return previousHandler ? previousHandler(display, error) : 0;
}

void EndAsTerminated(int)
{
    raise(SIGTERM);
}

} // namespace

void SetUpCleanExits()
{
    struct sigaction hangUp {};
    if (sigaction(SIGHUP, nullptr, &hangUp) == 0 && hangUp.sa_handler == SIG_DFL) {
        hangUp.sa_handler = EndAsTerminated;
        sigemptyset(&hangUp.sa_mask);
        hangUp.sa_flags = SA_RESTART;
        sigaction(SIGHUP, &hangUp, nullptr);
    }

    // SDL's Xlib, loaded with it: the program itself is not linked with Xlib.
    // Set before SDL's video starts, the handler is the one SDL's own hands
    // errors on to, and the one SDL puts back when its video ends, before it
    // closes its connections (where the late error is read).
    void* xlib = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
    if (xlib == nullptr)
        return;
    auto set = reinterpret_cast<SetErrorHandler>(dlsym(xlib, "XSetErrorHandler"));
    if (set != nullptr && previousHandler == nullptr)
        previousHandler = set(PassOverLateEvents);
    dlclose(xlib);  // SDL keeps it loaded
}

void WindowGoing(SDL_Window* window)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11)
        return;
    const std::size_t at = goneCount.load();
    if (at < kMostWindows) {
        goneWindows[at] = info.info.x11.window;
        goneCount = at + 1;
    }
}
