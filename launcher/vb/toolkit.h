// The window toolkit under the forms layer, and the run-time rules that every
// toolkit shares: how an event procedure is dispatched, what happens to a
// failure that nobody took up, how End stops the program, and MsgBox.
//
// Two toolkits implement the interface: vb::FltkToolkit (real windows, in
// vb_fltk) and vb::HeadlessToolkit (scripted, for tests). Constructing one
// installs it; destroying it uninstalls it.
#pragma once

#include "vb/property.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace vb {

class Animation;
class Control;
class Form;
class Timer;
struct ProgramStart;

// The native side of one loaded form: its window and the widgets of its
// controls. Made when the form loads and dropped when it unloads.
class FormPeer {
public:
    virtual ~FormPeer() = default;
    virtual void FormChanged(Prop) = 0;
    virtual void ControlChanged(Control&, Prop) = 0;
    virtual void Show(bool modal) = 0;
    virtual void Hide() = 0;
    // The window's native handle, 0 while it has none.
    virtual int32_t NativeHandle() const = 0;
};

// Services whose next call a test can make fail (see HeadlessToolkit).
enum class Service { ChDir, GetAttr, FileLen, FileCopy, ReadFile, Shell, LoadPicture, AnimationOpen };

class Toolkit {
public:
    virtual ~Toolkit();

    virtual std::unique_ptr<FormPeer> CreateFormPeer(Form&) = 0;
    // Runs events until the form is unloaded or hidden, or the program ends.
    virtual void RunModal(Form&) = 0;
    // Runs events until no form is loaded or the program ends.
    virtual void RunMain() = 0;
    // An OK-only box without an icon; returns when the user closed it.
    virtual void MessageBox(const std::string& text, const std::string& title) = 0;
    // A timer's Enabled, Interval or its form's loaded state changed.
    virtual void TimerChanged(Timer&) = 0;
    // A clip control started or stopped playing, its form was loaded or
    // unloaded, or it is going: Running() says whether its clock runs now.
    virtual void AnimationChanged(Animation&) = 0;
    // Whether playing clips read and decode their frames on threads of their
    // own, so that the window's thread never waits on a file (real windows),
    // or when the clock asks for each frame, so that a virtual clock steps
    // them exactly (tests).
    virtual bool DecodesClipsInBackground() const { return false; }
    // Starts a program that Shell has found; returns its task id.
    virtual int64_t StartProgram(const ProgramStart&) = 0;
    // The program is ending: take every window off the screen.
    virtual void ProgramEnding() = 0;
    // Called by a service before it acts; may raise vb::Error.
    virtual void BeforeService(Service) {}
    // Runs a service's work that waits on files (a copy and its flush) and
    // returns when it is done, handing on what it raises. The real windows
    // run it on a thread of its own and keep drawing meanwhile, taking no
    // input, as under a message box; tests run it in place.
    virtual void Await(const std::function<void()>& work) { work(); }

protected:
    Toolkit();
};

// The installed toolkit, or nullptr.
Toolkit* ActiveToolkit();
// The installed toolkit; raises a std::logic_error when there is none.
Toolkit& CurrentToolkit();

// Runs a service's work through the installed toolkit's Await (off the
// window's thread with the real windows), or in place without a toolkit.
void Await(const std::function<void()>& work);

// Runs one event procedure as the toolkit's event loop does. End stops the
// program; a vb::Error that reaches here is shown in a message box
// ("Run-time error 'N':" CR LF CR LF description, titled with App.Title) and
// then ends the program. Does nothing once the program is ending.
void Dispatch(const std::function<void()>& procedure);

// Whether End ran (or an uncaught failure ended the program).
bool ProgramIsEnding();

// Marks the program as ending: every loaded form is dropped without its
// unload event, and the toolkit takes the windows away.
void BeginProgramEnd();

// Called by services before they act, so that tests can inject failures.
void BeforeService(Service);

// An OK-only, modal message box without an icon, titled with App.Title.
// Returns 1, the OK button.
int MsgBox(const std::string& prompt);

inline constexpr int vbOK = 1;

// Loads the startup form (running Form_Load) and shows it, as an event of
// its own: a failure there is reported and ends the program.
void StartStartupForm(Form& startup);

// Starts the program with its startup form, then runs events until no form
// is loaded or End. Returns the program's exit code, 0.
int RunStartupForm(std::unique_ptr<Form> startup);

template <class F, class... Args>
int Run(Args&&... args)
{
    return RunStartupForm(std::make_unique<F>(std::forward<Args>(args)...));
}

}  // namespace vb
