// Watches another program's window through the X server for the end-to-end
// tests and benchmarks of the clip control: what the window redraws (the X
// Damage extension reports every rectangle drawn into it), or how soon the
// window's thread answers (an Expose of one pixel sent to it, and the time
// until that pixel is redrawn).
//
//   e2e_launcher_redraws redraws <window id> <seconds> [x y w h]
//     prints "redrawn N rectangles, P pixels, O pixels outside x,y wxh": the
//     rectangles drawn into the window in that time, their pixels added up,
//     and those pixels of them that lie outside the given rectangle (the
//     clip's area).
//   e2e_launcher_redraws answers <window id> <seconds>
//     sends an Expose every 20 ms (after the last one was answered) and
//     prints "answered N exposes, the longest after M ms".
// A rectangle drawn twice counts twice: the figures are what the X server
// drew, not the area that changed.
#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

constexpr auto kProbeGap = std::chrono::milliseconds(20);

struct Rect {
    long x = 0, y = 0, w = 0, h = 0;
};

long Overlap(const Rect& a, const Rect& b)
{
    const long w = std::min(a.x + a.w, b.x + b.w) - std::max(a.x, b.x);
    const long h = std::min(a.y + a.h, b.y + b.h) - std::max(a.y, b.y);
    return w > 0 && h > 0 ? w * h : 0;
}

// Waits up to `until` for the next event of the display; false at `until`.
bool NextEvent(Display* display, XEvent& event, Clock::time_point until)
{
    while (!XPending(display)) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
        if (left <= 0)
            return false;
        pollfd fd{ConnectionNumber(display), POLLIN, 0};
        poll(&fd, 1, static_cast<int>(std::min<long long>(left, kProbeGap.count())));
    }
    XNextEvent(display, &event);
    return true;
}

void SendExpose(Display* display, Window window)
{
    XEvent expose{};
    expose.xexpose.type = Expose;
    expose.xexpose.display = display;
    expose.xexpose.window = window;
    expose.xexpose.x = 0;
    expose.xexpose.y = 0;
    expose.xexpose.width = 1;
    expose.xexpose.height = 1;
    expose.xexpose.count = 0;
    XSendEvent(display, window, False, ExposureMask, &expose);
    XFlush(display);
}

int Usage(const char* program)
{
    std::fprintf(stderr, "usage: %s redraws <window id> <seconds> [x y w h]\n       %s answers <window id> <seconds>\n",
                 program, program);
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 4)
        return Usage(argv[0]);
    const std::string mode = argv[1];
    const Window window = std::strtoul(argv[2], nullptr, 0);
    const auto seconds = std::chrono::milliseconds(static_cast<long long>(std::atof(argv[3]) * 1000));
    Rect area;
    if (mode == "redraws" && argc == 8)
        area = {std::atol(argv[4]), std::atol(argv[5]), std::atol(argv[6]), std::atol(argv[7])};
    else if (!(mode == "redraws" && argc == 4) && !(mode == "answers" && argc == 4))
        return Usage(argv[0]);

    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "%s: cannot open the display\n", argv[0]);
        return 1;
    }
    int damageEvent = 0;
    int damageError = 0;
    if (!XDamageQueryExtension(display, &damageEvent, &damageError)) {
        std::fprintf(stderr, "%s: the X server has no Damage extension\n", argv[0]);
        return 1;
    }
    XDamageCreate(display, window, XDamageReportRawRectangles);
    // The server reports the whole window once as the damage starts: that
    // is not a redraw.
    XSync(display, False);
    while (XPending(display)) {
        XEvent event;
        XNextEvent(display, &event);
    }

    const auto end = Clock::now() + seconds;
    long rectangles = 0;
    long long pixels = 0;
    long long outside = 0;
    long answers = 0;
    Clock::duration longest{};
    bool waiting = false;
    Clock::time_point sent;
    Clock::time_point nextProbe = Clock::now();
    for (;;) {
        const auto now = Clock::now();
        if (now >= end && !waiting)
            break;
        if (mode == "answers" && !waiting && now >= nextProbe) {
            SendExpose(display, window);
            sent = now;
            waiting = true;
        }
        XEvent event;
        // An answer still awaited at the end is waited for: its wait is the
        // longest one may be.
        const auto until = waiting ? Clock::time_point::max() : mode == "answers" ? std::min(end, nextProbe) : end;
        if (!NextEvent(display, event, until))
            continue;
        if (event.type != damageEvent + XDamageNotify)
            continue;
        const auto& notify = reinterpret_cast<const XDamageNotifyEvent&>(event);
        const Rect r{notify.area.x, notify.area.y, notify.area.width, notify.area.height};
        if (mode == "redraws") {
            ++rectangles;
            pixels += r.w * r.h;
            outside += r.w * r.h - (area.w > 0 ? Overlap(r, area) : 0);
        } else if (waiting && Overlap(r, Rect{0, 0, 1, 1}) > 0) {
            longest = std::max(longest, Clock::now() - sent);
            ++answers;
            waiting = false;
            nextProbe = Clock::now() + kProbeGap;
        }
    }
    if (mode == "redraws")
        std::printf("redrawn %ld rectangles, %lld pixels, %lld pixels outside %ld,%ld %ldx%ld\n", rectangles, pixels,
                    outside, area.x, area.y, area.w, area.h);
    else
        std::printf("answered %ld exposes, the longest after %lld ms\n", answers,
                    static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(longest).count()));
    XCloseDisplay(display);
    return 0;
}
