#include "vb/fltk/fltk_focus.h"

#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <FL/x.H>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <vector>

// FLTK's record of its window that has the keyboard. When it gives a widget
// of another window the focus, FLTK asks the window manager to activate that
// window, with no time.
extern Fl_Window* fl_xfocus;

namespace vb::fltk {

namespace {

// How far up from the focused window its owner is looked for: a window
// manager puts a frame or two around a window, a program a few children in it.
constexpr int kMaxAncestors = 16;

// _NET_ACTIVE_WINDOW's source indication for a pager: a request on the
// user's behalf, which a window manager does not weigh against focus
// stealing.
constexpr long kSourcePager = 2;

// No process has this id: no program ended.
constexpr int64_t kNoProgram = -1;

std::atomic<bool> wakeUpsEnabled = false;

// Windows that vanish while they are looked at (the ended program's, most
// likely) make Xlib report errors, which FLTK would print: while one of these
// lives, they are dropped, and each call says by its result whether it
// worked.
class IgnoreXErrors {
public:
    IgnoreXErrors()
    {
        XSync(fl_display, False);
        previous_ = XSetErrorHandler(Ignore);
    }
    ~IgnoreXErrors()
    {
        XSync(fl_display, False);
        XSetErrorHandler(previous_);
    }
    IgnoreXErrors(const IgnoreXErrors&) = delete;
    IgnoreXErrors& operator=(const IgnoreXErrors&) = delete;

private:
    static int Ignore(Display*, XErrorEvent*) { return 0; }
    XErrorHandler previous_;
};

Atom AtomNamed(const char* name)
{
    return XInternAtom(fl_display, name, False);
}

// The values of a window's 32-bit property of the given type, at most
// `most` of them; none when it has no such property.
std::vector<unsigned long> ReadLongs(Window window, Atom property, Atom type, long most)
{
    Atom actualType = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    std::vector<unsigned long> values;
    if (XGetWindowProperty(fl_display, window, property, 0, most, False, type, &actualType, &format, &count, &after,
                           &data) != Success)
        return values;
    if (data && actualType == type && format == 32) {
        const auto* longs = reinterpret_cast<const unsigned long*>(data);  // format 32 comes as longs
        values.assign(longs, longs + count);
    }
    if (data)
        XFree(data);
    return values;
}

// The first value of a window's 32-bit property of the given type.
bool ReadLong(Window window, Atom property, Atom type, unsigned long& value)
{
    const std::vector<unsigned long> values = ReadLongs(window, property, type, 1);
    if (values.empty())
        return false;
    value = values.front();
    return true;
}

bool ListHolds(Window window, Atom property, Atom wanted)
{
    const std::vector<unsigned long> atoms = ReadLongs(window, property, XA_ATOM, 4096);
    return std::find(atoms.begin(), atoms.end(), wanted) != atoms.end();
}

// False when the window is gone.
bool ParentOf(Window window, Window& parent)
{
    Window root = None;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(fl_display, window, &root, &parent, &children, &count))
        return false;
    if (children)
        XFree(children);
    return true;
}

// What the launcher needs to know of the desktop.
struct Desktop {
    Window root = None;
    Window wmCheck = None;  // the window manager's check window; None without one
    bool activationSupported = false;
};

Desktop ReadDesktop()
{
    Desktop desktop;
    desktop.root = DefaultRootWindow(fl_display);
    const Atom check = AtomNamed("_NET_SUPPORTING_WM_CHECK");
    unsigned long wm = None;
    unsigned long confirmed = None;
    // A check window left behind by a window manager that has gone does not
    // name itself.
    if (ReadLong(desktop.root, check, XA_WINDOW, wm) && wm != None && ReadLong(wm, check, XA_WINDOW, confirmed) &&
        confirmed == wm) {
        desktop.wmCheck = wm;
        desktop.activationSupported = ListHolds(desktop.root, AtomNamed("_NET_SUPPORTED"), AtomNamed("_NET_ACTIVE_WINDOW"));
    }
    return desktop;
}

bool IsLaunchers(Window window)
{
    for (Fl_Window* w = Fl::first_window(); w; w = Fl::next_window(w))
        if (fl_xid(w) == window)
            return true;
    return false;
}

enum class Holder { Nobody, Launcher, EndedProgram, OtherProgram };

// Whose is a window that has the focus or is the active one.
Holder Classify(Window window, int64_t ended, const Desktop& desktop)
{
    if (window == None || window == PointerRoot || window == desktop.root ||
        (desktop.wmCheck != None && window == desktop.wmCheck))
        return Holder::Nobody;
    const Atom pidAtom = AtomNamed("_NET_WM_PID");
    for (int depth = 0; depth < kMaxAncestors; ++depth) {
        if (IsLaunchers(window))
            return Holder::Launcher;
        unsigned long pid = 0;
        if (ReadLong(window, pidAtom, XA_CARDINAL, pid) && static_cast<int64_t>(pid) == ended)
            return Holder::EndedProgram;
        Window parent = None;
        if (!ParentOf(window, parent))
            return Holder::Nobody;  // gone: the focus falls elsewhere anyway
        if (parent == None || parent == desktop.root)
            return Holder::OtherProgram;
        window = parent;
    }
    return Holder::OtherProgram;
}

// The launcher's active window: the modal window if one is shown, else the
// window that was used last; never a tooltip.
Fl_Window* ActiveWindow()
{
    auto usable = [](Fl_Window* w) { return w && w->shown() && w->visible() && !w->parent() && !w->override(); };
    if (usable(Fl::modal()))
        return Fl::modal();
    for (Fl_Window* w = Fl::first_window(); w; w = Fl::next_window(w))
        if (usable(w))
            return w;
    return nullptr;
}

// The X server's time now, read from the change of a property on a hidden
// window of our own; CurrentTime when it cannot be had.
Time ServerTime(const Desktop& desktop)
{
    static Display* display = nullptr;
    static Window clock = None;
    if (display != fl_display || clock == None) {
        XSetWindowAttributes attributes{};
        attributes.event_mask = PropertyChangeMask;
        clock = XCreateWindow(fl_display, desktop.root, -1, -1, 1, 1, 0, 0, InputOnly, CopyFromParent, CWEventMask,
                              &attributes);
        display = fl_display;
    }
    const unsigned char nothing = 0;
    XChangeProperty(fl_display, clock, AtomNamed("_KORRIN_SERVER_TIME"), XA_INTEGER, 32, PropModeAppend, &nothing, 0);
    // Once the server answered, the change's event is here (or it failed).
    XSync(fl_display, False);
    XEvent event;
    if (XCheckWindowEvent(fl_display, clock, PropertyChangeMask, &event))
        return event.xproperty.time;
    return CurrentTime;
}

// The time a request caused by the user carries: that of the user's last
// event, which FLTK keeps; the server's time now before the user did anything.
Time UserTime(const Desktop& desktop)
{
    return fl_event_time != 0 ? static_cast<Time>(fl_event_time) : ServerTime(desktop);
}

void Activate(Window window, const Desktop& desktop, Time time)
{
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = AtomNamed("_NET_ACTIVE_WINDOW");
    event.xclient.format = 32;
    event.xclient.data.l[0] = kSourcePager;
    event.xclient.data.l[1] = static_cast<long>(time);
    event.xclient.data.l[2] = None;
    XSendEvent(fl_display, desktop.root, False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
}

// Gives the window the keyboard unless a window of another program has it
// (see the header); `ended` is the process id of a program that ended, or
// kNoProgram. A request for a window the user's key or click brought carries
// that event's time. When a program ended, the user's last event was the
// program's and came later than any the launcher saw: a window manager
// ignores a request older than its last change of focus, so the request
// carries the server's time now.
void GiveKeyboard(Fl_Window* window, int64_t ended)
{
    if (!fl_display || !window)
        return;
    const Window target = fl_xid(window);
    if (target == None)
        return;

    IgnoreXErrors quiet;
    const Desktop desktop = ReadDesktop();
    Window focus = None;
    int revertTo = 0;
    XGetInputFocus(fl_display, &focus, &revertTo);
    if (Classify(focus, ended, desktop) == Holder::OtherProgram)
        return;
    const bool managed = desktop.wmCheck != None && desktop.activationSupported;
    unsigned long active = None;
    if (desktop.wmCheck != None) {
        if (!ReadLong(desktop.root, AtomNamed("_NET_ACTIVE_WINDOW"), XA_WINDOW, active))
            active = None;
        if (Classify(active, ended, desktop) == Holder::OtherProgram)
            return;
    }
    if (focus == target && (!managed || active == target))
        return;

    if (managed) {
        Activate(target, desktop, ended == kNoProgram ? UserTime(desktop) : ServerTime(desktop));
        XRaiseWindow(fl_display, target);
    } else {
        XRaiseWindow(fl_display, target);
        XSetInputFocus(fl_display, target, RevertToParent, CurrentTime);
    }
    XFlush(fl_display);
}

// Whether the window is mapped, and its frame too under a window manager:
// the X server refuses the focus to a window that is not.
bool Viewable(Fl_Window* window)
{
    XWindowAttributes attributes{};
    return XGetWindowAttributes(fl_display, fl_xid(window), &attributes) && attributes.map_state == IsViewable;
}

// Runs at every turn of the event loop while the keyboard is owed: waits for
// the active window to be on the screen, then gives it the keyboard once. A
// window shown or hidden meanwhile only changes which window that is.
void PayKeyboard(void*)
{
    Fl_Window* window = fl_display ? ActiveWindow() : nullptr;
    if (window && !Viewable(window))
        return;
    Fl::remove_check(PayKeyboard);
    GiveKeyboard(window, kNoProgram);
}

void OnProgramEnded(void* data)
{
    TakeFocusBack(static_cast<int64_t>(reinterpret_cast<intptr_t>(data)));
}

}  // namespace

void EnableWakeUps()
{
    if (wakeUpsEnabled)
        return;
    // From now on FLTK holds its lock on this thread and lets it go only
    // while it waits for events; Fl::awake from another thread ends that
    // wait. No other thread of ours takes the lock.
    Fl::lock();
    wakeUpsEnabled = true;
}

void ExpectKeyboard(Fl_Window& window)
{
    // FLTK forgets the window when it is hidden or destroyed.
    fl_xfocus = &window;
}

bool FocusWidget(Fl_Widget& widget)
{
    if (Fl_Window* top = widget.top_window())
        ExpectKeyboard(*top);
    return widget.take_focus() != 0;
}

void ProgramEnded(int64_t processId)
{
    // Before EnableWakeUps FLTK has no channel to wake the loop through.
    if (wakeUpsEnabled)
        Fl::awake(OnProgramEnded, reinterpret_cast<void*>(static_cast<intptr_t>(processId)));
}

void TakeFocusBack(int64_t processId)
{
    GiveKeyboard(ActiveWindow(), processId);
}

void WindowsChanged()
{
    // The keyboard is owed once, however often the windows change before
    // the next turn of the loop.
    if (!fl_display || Fl::has_check(PayKeyboard))
        return;
    Fl::add_check(PayKeyboard);
}

}  // namespace vb::fltk
