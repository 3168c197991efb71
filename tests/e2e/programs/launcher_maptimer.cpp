// Times a program's start to the mapping of its first top-level window of a
// class, for bench/launcher_startup.sh: the clock starts just before the
// program is spawned and stops when the X server reports the window mapped.
//
//   e2e_launcher_maptimer <class> <program> [arguments...]
//
// Prints the microseconds and ends the program; exits 1 when the program
// ends first or no such window is mapped within ten seconds.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <strings.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>

extern char** environ;

namespace {

bool HasClass(Display* display, Window window, const std::string& wanted)
{
    XClassHint hint{};
    if (!XGetClassHint(display, window, &hint))
        return false;
    const bool match = (hint.res_name && strcasecmp(hint.res_name, wanted.c_str()) == 0) ||
                       (hint.res_class && strcasecmp(hint.res_class, wanted.c_str()) == 0);
    if (hint.res_name)
        XFree(hint.res_name);
    if (hint.res_class)
        XFree(hint.res_class);
    return match;
}

// A window may go before its class is read; that is not a failure here.
int IgnoreErrors(Display*, XErrorEvent*)
{
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <class> <program> [arguments...]\n", argv[0]);
        return 2;
    }
    const std::string wanted = argv[1];
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "no X display\n");
        return 1;
    }
    XSetErrorHandler(IgnoreErrors);
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    XSync(display, False);

    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[2], nullptr, nullptr, argv + 2, environ) != 0) {
        std::perror("posix_spawn");
        return 1;
    }

    int result = 1;
    const Clock::time_point deadline = start + std::chrono::seconds(10);
    while (Clock::now() < deadline) {
        if (!XPending(display)) {
            if (waitpid(pid, nullptr, WNOHANG) == pid) {
                std::fprintf(stderr, "the program ended before its window was mapped\n");
                return 1;
            }
            pollfd fd{ConnectionNumber(display), POLLIN, 0};
            poll(&fd, 1, 10);
            continue;
        }
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == MapNotify && HasClass(display, event.xmap.window, wanted)) {
            const auto us = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start).count();
            std::printf("%lld\n", static_cast<long long>(us));
            result = 0;
            break;
        }
    }
    if (result != 0)
        std::fprintf(stderr, "no window of class %s was mapped\n", wanted.c_str());
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    XCloseDisplay(display);
    return result;
}
