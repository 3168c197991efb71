#include "platform/backend.h"

#include "platform/memory_backend.h"

#include <cstdarg>
#include <cstdio>

namespace {

PlatformBackend* active = nullptr;

// Serves the calls while nothing else is installed: a program or test that
// forgets to install a backend runs headless instead of failing.
PlatformBackend& BuiltIn()
{
    static MemoryBackend* builtIn = [] {
        auto* b = new MemoryBackend(); // lives to the end of the process
        b->keepTrace = false;
        return b;
    }();
    return *builtIn;
}

} // namespace

void PlatformSetBackend(PlatformBackend* backend)
{
    DirectInputReleaseAll();
    DirectDrawReleaseAll();
    Win32ResetState();
    active = backend;
}

PlatformBackend& Platform()
{
    return active != nullptr ? *active : BuiltIn();
}

void PlatformTrace(const char* format, ...)
{
    PlatformBackend& b = Platform();
    if (!b.Tracing())
        return;
    char line[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    b.Trace(line);
}
