// Says whether the keyboard and the pointer are free, as a program that has
// ended must leave them: it grabs both on the root window and lets them go.
// Prints "free" and exits 0, or names what another client holds and exits 1;
// 2 without a display.
#include <X11/Xlib.h>

#include <cstdio>

int main()
{
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "grabcheck: no X display\n");
        return 2;
    }
    const Window root = DefaultRootWindow(display);
    const int keyboard = XGrabKeyboard(display, root, False, GrabModeAsync, GrabModeAsync, CurrentTime);
    const int pointer = XGrabPointer(display, root, False, ButtonPressMask, GrabModeAsync, GrabModeAsync, None, None,
                                     CurrentTime);
    XUngrabKeyboard(display, CurrentTime);
    XUngrabPointer(display, CurrentTime);
    XCloseDisplay(display);
    if (keyboard == GrabSuccess && pointer == GrabSuccess) {
        std::printf("free\n");
        return 0;
    }
    std::printf("%s%s\n", keyboard == GrabSuccess ? "" : "keyboard held ", pointer == GrabSuccess ? "" : "pointer held");
    return 1;
}
