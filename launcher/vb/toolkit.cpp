/*
 * Keeps one installed toolkit and a program-ending flag in file-level state, and routes event
 * procedures, message boxes, service hooks and awaited work through them. Constructing a Toolkit
 * installs it, and a second one throws. Dispatch runs a procedure and turns End, an uncaught Error
 * or an allocation failure into BeginProgramEnd, showing the failures in a message box first.
 * RunStartupForm needs an installed toolkit: it dispatches the startup form's load and show, runs
 * the main loop unless that already ended the program, then ends it.
 */
#include "vb/toolkit.h"

#include "vb/app.h"
#include "vb/error.h"
#include "vb/forms.h"

#include <cstdio>
#include <new>
#include <stdexcept>

namespace vb {

namespace {

Toolkit* g_toolkit = nullptr;
bool g_ending = false;

void ReportUncaught(const Error& error)
{
    // The report itself must not start another one.
    try {
        MsgBox(RuntimeErrorText(error));
    } catch (const Error&) {
    }
}

}  // namespace

Toolkit::Toolkit()
{
    if (g_toolkit)
        throw std::logic_error("a toolkit is already installed");
    g_toolkit = this;
    // A new toolkit starts out not ending, so an End from an earlier run does not silence
    // Dispatch.
    g_ending = false;
}

Toolkit::~Toolkit()
{
    if (g_toolkit == this)
        g_toolkit = nullptr;
    g_ending = false;
}

Toolkit* ActiveToolkit()
{
    return g_toolkit;
}

Toolkit& CurrentToolkit()
{
    if (!g_toolkit)
        throw std::logic_error("no window toolkit is installed");
    return *g_toolkit;
}

bool ProgramIsEnding()
{
    return g_ending;
}

void BeginProgramEnd()
{
    if (g_ending)
        return;
    // The flag is set before the forms are dropped, so a Dispatch reached while dropping returns
    // at once, and a second call returns at the guard.
    g_ending = true;
    for (Form* form : Forms())
        form->Drop();
    if (g_toolkit)
        g_toolkit->ProgramEnding();
}

void Dispatch(const std::function<void()>& procedure)
{
    if (g_ending)
        return;
    try {
        procedure();
    } catch (const EndProgram&) {
        BeginProgramEnd();
    } catch (const Error& error) {
        ReportUncaught(error);
        BeginProgramEnd();
    } catch (const std::bad_alloc&) {
        // Only Error, EndProgram and bad_alloc are caught here; any other exception leaves
        // Dispatch.
        ReportUncaught(Error(err::OutOfMemory));
        BeginProgramEnd();
    }
}

void BeforeService(Service service)
{
    if (g_toolkit)
        g_toolkit->BeforeService(service);
}

void Await(const std::function<void()>& work)
{
    if (g_toolkit)
        g_toolkit->Await(work);
    else
        work();
}

int MsgBox(const std::string& prompt)
{
    if (g_toolkit)
        g_toolkit->MessageBox(prompt, App.Title);
    else
        std::fprintf(stderr, "%s: %s\n", App.Title.c_str(), prompt.c_str());
    return vbOK;
}

void StartStartupForm(Form& startup)
{
    Dispatch([&] {
        startup.Load();
        // Form_Load can leave the form unloaded or already visible, so Show runs only when it is
        // still loaded and hidden.
        if (startup.IsLoaded() && !startup.Visible)
            startup.Show();
    });
}

int RunStartupForm(std::unique_ptr<Form> startup)
{
    Toolkit& toolkit = CurrentToolkit();
    StartStartupForm(*startup);
    if (!g_ending)
        toolkit.RunMain();
    // This also runs after the loop returns normally, so the windows are always taken down; it is
    // harmless when the program is already ending.
    BeginProgramEnd();
    return 0;
}

}  // namespace vb
