// A started program whose window outlives it for a moment, as a window can
// while the X server has not yet noticed that its program died: shows a
// window named "Linger" that carries its process id (_NET_WM_PID), and on Esc
// ends at once, while a child it forked holds the connection to the X server,
// and so the window, for three more seconds.
//
//   e2e_launcher_lingerwindow
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <cstdio>

namespace {

constexpr unsigned kLingerSeconds = 3;

}  // namespace

int main()
{
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "no X display\n");
        return 1;
    }
    const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 320, 240, 0, 0,
                                              WhitePixel(display, DefaultScreen(display)));
    XStoreName(display, window, "Linger");
    XClassHint hint{};
    char name[] = "Linger";
    hint.res_name = name;
    hint.res_class = name;
    XSetClassHint(display, window, &hint);
    const unsigned long pid = static_cast<unsigned long>(getpid());
    XChangeProperty(display, window, XInternAtom(display, "_NET_WM_PID", False), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&pid), 1);
    XSelectInput(display, window, KeyPressMask);
    XMapRaised(display, window);
    XFlush(display);

    for (;;) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type != KeyPress || XLookupKeysym(&event.xkey, 0) != XK_Escape)
            continue;
        XSync(display, False);
        if (fork() == 0) {
            // Holds the connection without a word to the server.
            sleep(kLingerSeconds);
            _exit(0);
        }
        _exit(0);
    }
}
