// Watches the requests to activate a window that clients send to the root
// window (_NET_ACTIVE_WINDOW client messages, as a window manager receives
// them) and prints one line for each: the window asked for, the time the
// request carries and its source indication, as "27262981 time=1234
// source=2" (the window in decimal, as xdotool writes it). Writes "ready" once it listens; runs until it is stopped.
#include <X11/Xlib.h>

#include <cstdio>

int main()
{
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "activewatch: no X display\n");
        return 1;
    }
    const Window root = DefaultRootWindow(display);
    const Atom active = XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
    // Requests go to the root with the redirect and notify masks: a window
    // manager takes the redirect, anybody may listen to the notify.
    XSelectInput(display, root, SubstructureNotifyMask);
    XSync(display, False);
    std::printf("ready\n");
    std::fflush(stdout);
    for (;;) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type != ClientMessage || event.xclient.message_type != active || event.xclient.format != 32)
            continue;
        std::printf("%lu time=%lu source=%ld\n", static_cast<unsigned long>(event.xclient.window),
                    static_cast<unsigned long>(event.xclient.data.l[1]), event.xclient.data.l[0]);
        std::fflush(stdout);
    }
}
