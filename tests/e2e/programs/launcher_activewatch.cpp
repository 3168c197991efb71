// Requests to activate a window (_NET_ACTIVE_WINDOW client messages to the
// root window, as a window manager receives them), for the focus test.
//
//   e2e_launcher_activewatch
//     Prints one line for each request any client sends: the window asked
//     for, the time the request carries and its source indication, as
//     "27262981 time=1234 source=2" (the window in decimal, as xdotool
//     writes it). Writes "ready" once it listens; runs until it is stopped.
//   e2e_launcher_activewatch activate <window>
//     Asks for the window's activation as a pager does, with the server's
//     time now: xdotool's request carries none, which mutter refuses.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr long kSourcePager = 2;

// The server's time now: that of a change to a property of a window of our own.
Time ServerTime(Display* display, Window root)
{
    XSetWindowAttributes attributes{};
    attributes.event_mask = PropertyChangeMask;
    const Window clock =
        XCreateWindow(display, root, -1, -1, 1, 1, 0, 0, InputOnly, CopyFromParent, CWEventMask, &attributes);
    const unsigned char nothing = 0;
    XChangeProperty(display, clock, XA_WM_NAME, XA_STRING, 8, PropModeAppend, &nothing, 0);
    XEvent event;
    XWindowEvent(display, clock, PropertyChangeMask, &event);
    XDestroyWindow(display, clock);
    return event.xproperty.time;
}

int Activate(Display* display, Window root, Window window)
{
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = kSourcePager;
    event.xclient.data.l[1] = static_cast<long>(ServerTime(display, root));
    XSendEvent(display, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XSync(display, False);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "activewatch: no X display\n");
        return 1;
    }
    const Window root = DefaultRootWindow(display);
    if (argc == 3 && std::strcmp(argv[1], "activate") == 0)
        return Activate(display, root, static_cast<Window>(std::strtoul(argv[2], nullptr, 0)));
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
