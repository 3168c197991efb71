#include "vb/fltk/fltk_toolkit.h"

#include "vb/app.h"
#include "vb/controls.h"
#include "vb/fltk/fltk_focus.h"
#include "vb/fltk/fltk_form.h"
#include "vb/fltk/fltk_message.h"
#include "vb/fltk/fltk_style.h"
#include "vb/shell.h"

#include <FL/Fl.H>
#include <FL/Fl_Tooltip.H>
#include <FL/x.H>

#if FL_API_VERSION >= 10400
#include <wayland-client.h>
#endif

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <thread>

namespace vb {

namespace {

void TimerCallback(void* data)
{
    auto* timer = static_cast<Timer*>(data);
    if (!timer->Running())
        return;
    // Re-armed first: the event may stop the timer, which removes this.
    Fl::repeat_timeout(timer->Interval / 1000.0, TimerCallback, timer);
    Dispatch([timer] { timer->Fire(); });
}

double Seconds(std::chrono::microseconds duration)
{
    return static_cast<double>(duration.count()) / 1e6;
}

// A playing clip's next frame, when its player's thread has it ready: the
// window's thread never decodes.
void AnimationCallback(void* data)
{
    auto* clip = static_cast<Animation*>(data);
    if (!clip->Running())
        return;
    // Re-armed first, from the time it was due, so that the clip keeps its
    // rate; the frame may stop the clip, which removes this.
    Fl::repeat_timeout(Seconds(clip->FramePeriod()), AnimationCallback, clip);
    Dispatch([clip] { clip->NextFrame(); });
}

// While a service's work runs elsewhere the windows draw but take no
// input: a click or key would run event procedures in the middle of the one
// that waits, which the windows' code never expects.
int SwallowInput(int event, Fl_Window* window)
{
    switch (event) {
    case FL_PUSH:
    case FL_RELEASE:
    case FL_DRAG:
    case FL_MOUSEWHEEL:
    case FL_KEYDOWN:
    case FL_KEYUP:
    case FL_SHORTCUT:
    case FL_DND_ENTER:
    case FL_DND_DRAG:
    case FL_DND_RELEASE:
    case FL_PASTE:
    case FL_CLOSE: return 1;
    default: return Fl::handle_(event, window);
    }
}

}  // namespace

#if FL_API_VERSION >= 10400
// FLTK 1.4 makes its windows a Wayland client's where a compositor answers,
// unless FLTK_BACKEND asks for X. Without a Wayland display named nothing is
// tried: the Wayland library would complain on standard error about things
// unrelated to the X display the launcher then uses.
static bool WaylandAnswers()
{
    const char* backend = std::getenv("FLTK_BACKEND");
    if (backend != nullptr && std::strcmp(backend, "x11") == 0)
        return false;
    const char* named = std::getenv("WAYLAND_DISPLAY");
    const char* socket = std::getenv("WAYLAND_SOCKET");
    if ((named == nullptr || named[0] == '\0') && (socket == nullptr || socket[0] == '\0'))
        return false;
    wl_display* probe = wl_display_connect(nullptr);
    if (probe == nullptr)
        return false;
    wl_display_disconnect(probe);
    return true;
}
#endif

std::string OpenDisplay()
{
    // FLTK ends the program with "Can't open display: " when its own attempt
    // fails, so a connection is tried first; FLTK then opens its own, with its
    // locale and error handlers set up before it.
#if FL_API_VERSION >= 10400
    if (WaylandAnswers()) {
        fl_open_display();
        return "";
    }
#endif
    Display* probe = XOpenDisplay(nullptr);
    if (probe == nullptr) {
        const char* name = std::getenv("DISPLAY");
        const std::string tried = name != nullptr && name[0] != '\0' ? std::string("DISPLAY is \"") + name + "\""
                                                                      : std::string("DISPLAY is not set");
        return App.Title + ": no X display could be opened: " + tried;
    }
    XCloseDisplay(probe);
    fl_open_display();
    return "";
}

FltkToolkit::FltkToolkit()
{
    Fl::scheme(nullptr);
    Fl::background(192, 192, 192);
    Fl::visible_focus(1);
    Fl_Tooltip::delay(0.5f);
    fltk::RegisterFonts();
    fltk::EnableWakeUps();
}

FltkToolkit::~FltkToolkit()
{
    Fl::remove_timeout(TimerCallback);
    Fl::remove_timeout(AnimationCallback);
}

std::unique_ptr<FormPeer> FltkToolkit::CreateFormPeer(Form& form)
{
    return std::make_unique<fltk::FormWindowPeer>(form);
}

void FltkToolkit::RunModal(Form& form)
{
    while (!ProgramIsEnding() && form.IsLoaded() && form.Visible)
        Fl::wait();
}

void FltkToolkit::RunMain()
{
    while (!ProgramIsEnding() && !Forms().empty())
        Fl::wait();
}

void FltkToolkit::MessageBox(const std::string& text, const std::string& title)
{
    fltk::ShowMessageBox(text, title);
}

void FltkToolkit::TimerChanged(Timer& timer)
{
    Fl::remove_timeout(TimerCallback, &timer);
    if (timer.Running())
        Fl::add_timeout(timer.Interval / 1000.0, TimerCallback, &timer);
}

void FltkToolkit::AnimationChanged(Animation& clip)
{
    Fl::remove_timeout(AnimationCallback, &clip);
    if (clip.Running())
        Fl::add_timeout(Seconds(clip.FramePeriod()), AnimationCallback, &clip);
}

int64_t FltkToolkit::StartProgram(const ProgramStart& start)
{
    // The program is never waited for; when it has ended, the reaping thread
    // wakes the window thread, which takes the keyboard back.
    return SpawnProgram(start, [](int64_t processId) { fltk::ProgramEnded(processId); });
}

void FltkToolkit::ProgramEnding()
{
    Fl::remove_timeout(TimerCallback);
    Fl::remove_timeout(AnimationCallback);
}

void FltkToolkit::Await(const std::function<void()>& work)
{
    std::atomic<bool> done = false;
    std::exception_ptr failure;
    std::thread worker([&] {
        try {
            work();
        } catch (...) {
            failure = std::current_exception();
        }
        done = true;
        Fl::awake();
    });
    const Fl_Event_Dispatch saved = Fl::event_dispatch();
    Fl::event_dispatch(SwallowInput);
    while (!done)
        Fl::wait();
    Fl::event_dispatch(saved);
    worker.join();
    if (failure)
        std::rethrow_exception(failure);
}

}  // namespace vb
