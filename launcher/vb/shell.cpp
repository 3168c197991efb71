#include "vb/shell.h"

#include "vb/app.h"
#include "vb/error.h"
#include "vb/files.h"
#include "vb/paths.h"
#include "vb/toolkit.h"

#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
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

std::string Absolute(const std::string& path)
{
    std::filesystem::path full(path);
    if (full.is_relative())
        full = std::filesystem::path(CurDir()) / full;
    return full.lexically_normal().string();
}

enum class Match { None, NotExecutable, Found };

Match Probe(const std::string& path)
{
    struct stat st;
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return Match::None;
    return access(path.c_str(), X_OK) == 0 ? Match::Found : Match::NotExecutable;
}

// The real location of an existing file or folder: absolute, with every
// symbolic link followed and no "." or ".." left. Nothing when it is missing.
std::optional<std::string> RealPath(const std::string& path)
{
    char* real = realpath(path.c_str(), nullptr);
    if (!real)
        return std::nullopt;
    std::string result(real);
    std::free(real);
    return result;
}

// Whether a real path (RealPath) is the package folder or lies somewhere
// below it. The package folder is taken in real form too, so ".." and
// symbolic links cannot lead out.
bool InsidePackage(const std::string& real)
{
    const std::optional<std::string> package = RealPath(App.Path);
    if (!package)
        return false;
    if (*package == "/" || real == *package)
        return true;
    return real.size() > package->size() && real.compare(0, package->size(), *package) == 0 &&
           real[package->size()] == '/';
}

// The program file a mapped name leads to, in real form, when it may be
// started: the folder the name was looked up in lies inside the package (for
// a bare name, the current directory), and so does the file the name leads
// to after every link.
std::optional<std::string> PackageFile(const std::string& path)
{
    const std::optional<std::string> folder = RealPath(std::filesystem::path(Absolute(path)).parent_path());
    if (!folder || !InsidePackage(*folder))
        return std::nullopt;
    const std::optional<std::string> real = RealPath(path);
    if (!real || !InsidePackage(*real))
        return std::nullopt;
    return real;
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

std::string FindProgram(std::string_view name)
{
    if (name.empty())
        Raise(err::FileNotFound);
    // A bare name maps into the current directory, so this one loop looks
    // there alone; a name with a folder part looks in that folder.
    // The file that is checked is the file that is started: the real path the
    // name leads to, never the name as written, in which a ".." after a link
    // means one thing to the kernel and another to a cleaned-up path.
    bool sawNotExecutable = false;
    for (const std::string& candidate : NameVariants(name)) {
        const std::optional<std::string> program = PackageFile(MapPath(candidate));
        if (!program)
            continue;
        switch (Probe(*program)) {
        case Match::Found: return *program;
        case Match::NotExecutable: sawNotExecutable = true; break;
        case Match::None: break;
        }
    }
    Raise(sawNotExecutable ? err::InvalidCall : err::FileNotFound);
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
    std::string_view rest;
    if (text.front() == '"') {
        const size_t close = text.find('"', 1);
        const std::string_view name = text.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1);
        start.Program = FindProgram(name);
        rest = close == std::string_view::npos ? std::string_view() : text.substr(close + 1);
    } else {
        const size_t blank = text.find_first_of(" \t");
        start.Program = FindProgram(text.substr(0, blank));
        rest = blank == std::string_view::npos ? std::string_view() : text.substr(blank);
    }
    start.Arguments = SplitArguments(rest);
    start.CurrentDirectory = CurDir();
    return start;
}

int64_t SpawnProgram(const ProgramStart& start, ProgramEndedCallback ended)
{
    std::vector<std::string> argvStrings{start.Program};
    argvStrings.insert(argvStrings.end(), start.Arguments.begin(), start.Arguments.end());
    std::vector<std::string> envStrings = ChildEnvironment(start.WindowState);
    std::vector<char*> argv = Pointers(argvStrings);
    std::vector<char*> envp = Pointers(envStrings);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child gets the standard streams and nothing else of ours.
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigset_t all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    // Its own session: it outlives the launcher and its terminal.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSID);

    pid_t pid = 0;
    const int rc = posix_spawn(&pid, start.Program.c_str(), &actions, &attributes, argv.data(), envp.data());
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0)
        RaiseSpawnError(rc);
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
