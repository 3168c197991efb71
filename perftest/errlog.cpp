#include "errlog.h"

#include "platform/logfile.h"

#include <cstdio>
#include <cstdlib>

int errorCount = 0;

namespace {

void (*fatalExitHook)() = nullptr;

const char kLogFileName[] = "debug.err";

// Large enough for every format below around a pack entry name.
constexpr int kFatalMessageSize = 512;

[[noreturn]] void FatalFormatted(const char* format, const char* name)
{
    char buffer[kFatalMessageSize];
    std::snprintf(buffer, sizeof buffer, format, name);
    LogError(buffer);
    FatalExit(kFatalExitCode);
}

} // namespace

void LogError(const char* message)
{
    // Opened and closed per message so that each line is on disk before the
    // program goes on, even if it ends straight afterwards. Text and binary
    // mode are the same here.
    std::FILE* f = LogFileOpen(kLogFileName, LogFileMode::Append);
    if (f == nullptr)
        return;
    std::fprintf(f, "%s\n", message);
    if (LogFileClose(f, kLogFileName))
        ++errorCount;
}

void SetFatalExitHook(void (*hook)())
{
    fatalExitHook = hook;
}

void FatalExit(int code)
{
    if (fatalExitHook != nullptr)
        fatalExitHook();
    ReportErrorLog();
    std::exit(code);
}

void LogErrorAlt(const char* message)
{
    LogError(message);
}

void ClearErrorLog()
{
    LogFileRemove(kLogFileName);
}

void ReportErrorLog()
{
    if (errorCount != 0)
        std::printf("Debug error messages in %s file\n", LogFileShownName(kLogFileName).c_str());
}

void FatalOpenError(const char* name)
{
    FatalFormatted("Error opening/accessing %s", name);
}

void FatalNotFound(const char* name)
{
    FatalFormatted("Error finding %s", name);
}

void FatalDataError(const char* name)
{
    FatalFormatted("Error in data in %s", name);
}

void FatalError(const char* message)
{
    LogError(message);
    FatalExit(kFatalExitCode);
}
