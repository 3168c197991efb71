#include "vb/clip_loader.h"

#include "vb/app.h"
#include "vb/file_descriptor.h"

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <optional>

#ifndef KORRIN_CLIP_PLUGIN
#error "the build names the clip plugin's place in the package folder (KORRIN_CLIP_PLUGIN)"
#endif

namespace vb {

namespace {

// Why the file at `path` is not where the package put it, "" when it is.
// The file is opened (without waiting: a FIFO in its place must not hold
// the program) and the open file's own path compared with `path`, so a
// link anywhere on the way shows.
std::string Misplaced(const std::string& path)
{
    struct stat st;
    const FileDescriptor fd = OpenRegularFileForReading(path, st);
    if (!fd.valid()) {
        if (errno == ENOENT || errno == ENOTDIR)
            return path + " is missing";
        return errno == EINVAL ? path + " is not a file" : path + ": " + std::strerror(errno);
    }
    std::string real(4096, '\0');
    const ssize_t n = readlink(("/proc/self/fd/" + std::to_string(fd.get())).c_str(), real.data(), real.size());
    if (n <= 0 || static_cast<size_t>(n) == real.size())
        return path + ": the opened file cannot be named";
    real.resize(static_cast<size_t>(n));
    if (real != path)
        return path + " is not where the package put it: a symbolic link leads to " + real;
    return "";
}

// The program's own package folder, the one its executable lies in; never
// the current folder.
std::string OwnPackageFolder()
{
    if (std::optional<std::string> folder = ExecutableFolder())
        return *folder;
    throw ClipError("the program's own folder cannot be found: " + ProgramFolderProblem());
}

using Entry = decltype(&korrin_clip_library);

// Where clips come from: a library already at hand, or the plugin of a
// package folder, loaded once at the first open.
struct Source {
    std::mutex mutex;
    std::optional<std::string> packageFolder;  // the program's own until changed
    const ClipLibrary* library = nullptr;
    bool tried = false;
    std::string failure;  // why the plugin could not be loaded
};

Source& TheSource()
{
    static Source source;
    return source;
}

const ClipLibrary& Library()
{
    Source& source = TheSource();
    std::lock_guard lock(source.mutex);
    if (!source.library && !source.tried) {
        source.tried = true;
        try {
            source.library = &LoadClipPlugin(source.packageFolder ? *source.packageFolder : OwnPackageFolder());
        } catch (const ClipError& e) {
            source.failure = e.what();
            std::fprintf(stderr, "%s: clips cannot be played: %s\n", App.Title.c_str(), e.what());
        }
    }
    if (!source.library)
        throw ClipError(source.failure);
    return *source.library;
}

std::unique_ptr<Clip> Opened(ClipOpening opening)
{
    if (!opening.clip)
        throw ClipError(opening.error);
    return std::move(opening.clip);
}

}  // namespace

std::string ClipPluginPath(std::string_view packageFolder)
{
    std::string path(packageFolder);
    if (path.empty() || path.back() != '/')
        path += '/';
    return path + KORRIN_CLIP_PLUGIN;
}

const ClipLibrary& LoadClipPlugin(std::string_view packageFolder)
{
    const std::string path = ClipPluginPath(packageFolder);
    if (const std::string why = Misplaced(path); !why.empty())
        throw ClipError(why);
    // RTLD_NOW: a library missing under the plugin shows now, not halfway
    // through a clip. RTLD_LOCAL: FFmpeg's names stay the plugin's.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = dlerror();
        throw ClipError(path + " cannot be loaded: " + (why ? why : "unknown error"));
    }
    auto entry = reinterpret_cast<Entry>(dlsym(handle, "korrin_clip_library"));
    const ClipLibrary* library = entry ? entry(kClipPluginVersion) : nullptr;
    if (!library) {
        dlclose(handle);
        throw ClipError(entry ? path + " was built for another version of the launcher"
                              : path + " is not the launcher's clip plugin");
    }
    // Never closed: every clip's code lives in it.
    return *library;
}

std::unique_ptr<Clip> OpenClipFile(const std::string& path)
{
    return Opened(Library().OpenFile(path));
}

std::unique_ptr<Clip> OpenClipMemory(std::vector<uint8_t> bytes)
{
    return Opened(Library().OpenMemory(std::move(bytes)));
}

void UseClipPluginOf(std::string packageFolder)
{
    Source& source = TheSource();
    std::lock_guard lock(source.mutex);
    source.packageFolder = std::move(packageFolder);
    source.library = nullptr;
    source.tried = false;
    source.failure.clear();
}

void UseClipLibrary(const ClipLibrary& library)
{
    Source& source = TheSource();
    std::lock_guard lock(source.mutex);
    source.library = &library;
    source.tried = true;
    source.failure.clear();
}

}  // namespace vb
