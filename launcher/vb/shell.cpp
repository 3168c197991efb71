#include "vb/shell.h"

#include "vb/app.h"
#include "vb/error.h"
#include "vb/files.h"
#include "vb/package_file.h"
#include "vb/paths.h"
#include "vb/toolkit.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <system_error>
#include <thread>

extern char** environ;

namespace vb {

namespace {

constexpr std::string_view kWindowStateVariable = "KORRIN_WINDOW_STATE";

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

bool EndsWithExe(std::string_view name)
{
    return name.size() > 4 && EqualsIgnoringCase(name.substr(name.size() - 4), ".exe");
}

// The names a program may have: as written, then with ".exe" added or
// taken away.
std::vector<std::string> NameVariants(std::string_view name)
{
    std::vector<std::string> names{std::string(name)};
    if (EndsWithExe(name))
        names.emplace_back(name.substr(0, name.size() - 4));
    else
        names.push_back(std::string(name) + ".exe");
    return names;
}

enum class Match { None, NotExecutable, Found };

// Whether the program may run the file, asked of the open file itself.
bool MayExecute(int fd)
{
    if (faccessat(fd, "", X_OK, AT_EMPTY_PATH) == 0)
        return true;
    // Kernels before 5.8 take no descriptor here: ask through its /proc name.
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    return access(DescriptorPath(fd).c_str(), X_OK) == 0;
}

Match Probe(int fd)
{
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        return Match::None;
    return MayExecute(fd) ? Match::Found : Match::NotExecutable;
}

[[noreturn]] void RaiseSpawnError(int error)
{
    switch (error) {
    case ENOENT:
    case ENOTDIR: Raise(err::FileNotFound);
    case ENOMEM:
    case EAGAIN: Raise(err::OutOfMemory);
    default: Raise(err::InvalidCall);
    }
}

// The environment of a started program: ours, with its window state.
std::vector<std::string> ChildEnvironment(int windowState)
{
    std::vector<std::string> entries;
    for (char** entry = environ; entry && *entry; ++entry) {
        std::string_view pair(*entry);
        if (pair.substr(0, pair.find('=')) != kWindowStateVariable)
            entries.emplace_back(pair);
    }
    entries.push_back(std::string(kWindowStateVariable) + "=" + std::to_string(windowState));
    return entries;
}

std::vector<char*> Pointers(std::vector<std::string>& strings)
{
    std::vector<char*> pointers;
    for (std::string& s : strings)
        pointers.push_back(s.data());
    pointers.push_back(nullptr);
    return pointers;
}

// Marks every descriptor from `first` on to be closed at the exec.
void CloseAtExecFrom(int first)
{
    if (close_range(static_cast<unsigned>(first), ~0U, CLOSE_RANGE_CLOEXEC) == 0)
        return;
    // Kernels before 5.11: one at a time, up to the limit of descriptors.
    struct rlimit limit;
    int end = 1 << 16;
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < static_cast<rlim_t>(end))
        end = static_cast<int>(limit.rlim_cur);
    for (int fd = first; fd < end; ++fd)
        fcntl(fd, F_SETFD, FD_CLOEXEC);
}

// The child's part of a start, between fork and exec. The launcher's other
// threads stayed behind in the middle of whatever they were doing, so
// nothing here may take a lock or allocate: only plain system calls. Exec's
// error goes back through `report`.
[[noreturn]] void BecomeProgram(int program, int report, char* const argv[], char* const envp[])
{
    struct sigaction standard = {};
    standard.sa_handler = SIG_DFL;
    for (int signal = 1; signal < NSIG; ++signal)
        sigaction(signal, &standard, nullptr);
    // Its own session: it outlives the launcher and its terminal.
    setsid();
    // The standard streams and nothing else of ours, but for the program's
    // own file: a script's interpreter opens it as /dev/fd/N after the exec.
    CloseAtExecFrom(3);
    fcntl(program, F_SETFD, 0);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    fexecve(program, argv, envp);
    const int error = errno;
    while (write(report, &error, sizeof error) < 0 && errno == EINTR) {
    }
    _exit(127);
}

// Starts the open program file in a new process; returns once the exec has
// happened, with the process id, or raises for the exec's failure.
pid_t StartFromFile(int program, char* const argv[], char* const envp[])
{
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0)
        RaiseSpawnError(errno);
    FileDescriptor reading(ends[0]);
    FileDescriptor writing(ends[1]);
    // No handler of ours may run in the child before it resets them all.
    sigset_t all;
    sigset_t saved;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &saved);
    const pid_t pid = fork();
    if (pid == 0)
        BecomeProgram(program, writing.get(), argv, envp);
    const int forkError = errno;
    pthread_sigmask(SIG_SETMASK, &saved, nullptr);
    writing.close();
    if (pid < 0)
        RaiseSpawnError(forkError);
    // The exec closes the pipe's far end: nothing to read means it worked.
    int error = 0;
    ssize_t n;
    do {
        n = read(reading.get(), &error, sizeof error);
    } while (n < 0 && errno == EINTR);
    if (n == static_cast<ssize_t>(sizeof error)) {
        while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
        }
        RaiseSpawnError(error);
    }
    return pid;
}

void ReapInBackground(pid_t pid, ProgramEndedCallback ended)
{
    try {
        std::thread([pid, ended = std::move(ended)] {
            int status = 0;
            while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
            // The status stays here: the launcher never reads a result.
            if (!ended)
                return;
            try {
                ended(pid);
            } catch (...) {
                // A listener's failure must not end the launcher.
            }
        }).detach();
    } catch (const std::system_error&) {
        // No thread to spare: the child is reaped when the launcher ends.
    }
}

}  // namespace

std::vector<std::string> SplitArguments(std::string_view text)
{
    std::vector<std::string> arguments;
    size_t i = 0;
    for (;;) {
        while (i < text.size() && IsBlank(text[i]))
            ++i;
        if (i == text.size())
            return arguments;
        std::string argument;
        bool quoted = false;
        while (i < text.size() && (quoted || !IsBlank(text[i]))) {
            size_t backslashes = 0;
            while (i < text.size() && text[i] == '\\') {
                ++backslashes;
                ++i;
            }
            if (i < text.size() && text[i] == '"') {
                // 2n backslashes and a quote: n backslashes, the quote
                // delimits; 2n + 1: n backslashes and a literal quote.
                argument.append(backslashes / 2, '\\');
                if (backslashes % 2 == 1) {
                    argument.push_back('"');
                } else if (quoted && i + 1 < text.size() && text[i + 1] == '"') {
                    argument.push_back('"');  // "" inside quotes
                    ++i;
                } else {
                    quoted = !quoted;
                }
                ++i;
            } else {
                argument.append(backslashes, '\\');
                if (i < text.size() && (quoted || !IsBlank(text[i])))
                    argument.push_back(text[i++]);
            }
        }
        arguments.push_back(std::move(argument));
    }
}

FoundProgram OpenProgram(std::string_view name)
{
    if (name.empty())
        Raise(err::FileNotFound);
    // A bare name maps into the current directory, so this one loop looks
    // there alone; a name with a folder part looks in that folder.
    bool sawNotExecutable = false;
    for (const std::string& candidate : NameVariants(name)) {
        const std::string path = MapPath(candidate);
        if (path.front() != '/')
            CurDir();  // a current directory that is gone raises as ever
        std::optional<PackageFile> program = OpenInPackage(App.Path, path);
        if (!program)
            continue;
        switch (Probe(program->File.get())) {
        case Match::Found:
            return {std::move(program->Path), std::make_shared<const FileDescriptor>(std::move(program->File))};
        case Match::NotExecutable: sawNotExecutable = true; break;
        case Match::None: break;
        }
    }
    Raise(sawNotExecutable ? err::InvalidCall : err::FileNotFound);
}

std::string FindProgram(std::string_view name)
{
    return OpenProgram(name).Path;
}

ProgramStart PrepareProgramStart(std::string_view commandLine, int windowState)
{
    if (windowState < vbHide || windowState > vbMinimizedNoFocus || windowState == 5)
        Raise(err::InvalidCall);
    std::string_view text = commandLine;
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    if (text.empty())
        Raise(err::InvalidCall);

    ProgramStart start;
    start.CommandLine = std::string(commandLine);
    start.WindowState = windowState;
    FoundProgram found;
    std::string_view rest;
    if (text.front() == '"') {
        const size_t close = text.find('"', 1);
        const std::string_view name = text.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1);
        found = OpenProgram(name);
        rest = close == std::string_view::npos ? std::string_view() : text.substr(close + 1);
    } else {
        const size_t blank = text.find_first_of(" \t");
        found = OpenProgram(text.substr(0, blank));
        rest = blank == std::string_view::npos ? std::string_view() : text.substr(blank);
    }
    start.Program = std::move(found.Path);
    start.ProgramFile = std::move(found.File);
    start.Arguments = SplitArguments(rest);
    start.CurrentDirectory = CurDir();
    return start;
}

int64_t SpawnProgram(const ProgramStart& start, ProgramEndedCallback ended)
{
    if (!start.ProgramFile || !start.ProgramFile->valid())
        Raise(err::FileNotFound);
    std::vector<std::string> argvStrings{start.Program};
    argvStrings.insert(argvStrings.end(), start.Arguments.begin(), start.Arguments.end());
    std::vector<std::string> envStrings = ChildEnvironment(start.WindowState);
    std::vector<char*> argv = Pointers(argvStrings);
    std::vector<char*> envp = Pointers(envStrings);

    const pid_t pid = StartFromFile(start.ProgramFile->get(), argv.data(), envp.data());
    ReapInBackground(pid, std::move(ended));
    return pid;
}

int64_t Shell(std::string_view commandLine, int windowState)
{
    BeforeService(Service::Shell);
    const ProgramStart start = PrepareProgramStart(commandLine, windowState);
    if (Toolkit* toolkit = ActiveToolkit())
        return toolkit->StartProgram(start);
    return SpawnProgram(start);
}

}  // namespace vb
