#include "vb/program_folder.h"

#include "vb/file_descriptor.h"

#include <fcntl.h>
#include <limits.h>
#include <link.h>
#include <sys/auxv.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

namespace vb {

namespace {

// As many links as the kernel follows in one path.
constexpr int kMaxLinks = 40;
// The comparison reads the file this much at a time.
constexpr size_t kChunk = 64 * 1024;

struct LoadedPart {
    const unsigned char* memory;
    off_t offset;  // where it lies in the file
    size_t size;
};

// The running program's loaded part that begins its file: its ELF header,
// program headers and notes, among them the build identifier (a hash of the
// whole program as linked). Every test process finds its own folder at start,
// so the whole code is not compared: the headers say as much for far less.
// The first object the dynamic linker lists is always the program itself,
// however it was started.
std::vector<LoadedPart> ProgramParts()
{
    std::vector<LoadedPart> parts;
    dl_iterate_phdr(
        [](struct dl_phdr_info* info, size_t, void* data) {
            auto& out = *static_cast<std::vector<LoadedPart>*>(data);
            for (ElfW(Half) i = 0; i < info->dlpi_phnum; ++i) {
                const ElfW(Phdr)& ph = info->dlpi_phdr[i];
                if (ph.p_type == PT_LOAD && (ph.p_flags & PF_W) == 0 && ph.p_offset == 0 && ph.p_filesz > 0)
                    out.push_back({reinterpret_cast<const unsigned char*>(info->dlpi_addr + ph.p_vaddr),
                                   static_cast<off_t>(ph.p_offset), static_cast<size_t>(ph.p_filesz)});
            }
            return 1;  // the program alone
        },
        &parts);
    return parts;
}

bool SameBytes(int fd, const LoadedPart& part)
{
    std::vector<unsigned char> buffer(kChunk);
    size_t done = 0;
    while (done < part.size) {
        const size_t want = std::min(kChunk, part.size - done);
        const ssize_t n = pread(fd, buffer.data(), want, part.offset + static_cast<off_t>(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;  // shorter than the program
        if (std::memcmp(buffer.data(), part.memory + done, static_cast<size_t>(n)) != 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

std::string FolderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos || slash == 0)
        return "/";
    return path.substr(0, slash);
}

// The path without empty and "." components, which name nothing; ".." is
// kept, since it goes back from where a link has led, not from the name.
std::string WithoutDots(const std::string& path)
{
    std::string tidy;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        const std::string_view part(path.data() + start, end - start);
        if (!part.empty() && part != ".") {
            tidy += '/';
            tidy += part;
        }
        start = end + 1;
    }
    return tidy.empty() ? "/" : tidy;
}

// The target of a link opened itself (O_PATH | O_NOFOLLOW).
std::optional<std::string> LinkTarget(int link)
{
    std::string target(PATH_MAX, '\0');
    const ssize_t n = readlinkat(link, "", target.data(), target.size());
    if (n <= 0 || static_cast<size_t>(n) >= target.size())
        return std::nullopt;
    target.resize(static_cast<size_t>(n));
    return target;
}

// The current folder's path; nothing when it cannot be named.
std::optional<std::string> CurrentFolder()
{
    char* cwd = getcwd(nullptr, 0);
    if (!cwd)
        return std::nullopt;
    std::string here = cwd;
    std::free(cwd);
    if (here.empty() || here.front() != '/')
        return std::nullopt;  // "(unreachable)/...": outside our root
    return here;
}

// Follows the candidate's last component through its links to a regular file
// that holds the running program; the file's absolute path, or why not.
std::optional<std::string> Check(std::string path, std::string& why)
{
    if (path.empty()) {
        why = "no name";
        return std::nullopt;
    }
    if (path.front() != '/') {
        const std::optional<std::string> here = CurrentFolder();
        if (!here) {
            why = path + ": the current folder cannot be named";
            return std::nullopt;
        }
        path = (*here == "/" ? "" : *here) + "/" + path;
    }
    for (int links = 0;; ++links) {
        path = WithoutDots(path);
        if (path.size() >= PATH_MAX) {
            why = "its path is longer than " + std::to_string(PATH_MAX - 1) + " characters";
            return std::nullopt;
        }
        const std::string folderPath = FolderOf(path);
        const std::string name = path.substr(path.rfind('/') + 1);
        const FileDescriptor folder(open(folderPath.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
        FileDescriptor file;
        if (folder.valid() && !name.empty())
            file = FileDescriptor(openat(folder.get(), name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
        struct stat st;
        if (!file.valid() || fstat(file.get(), &st) != 0) {
            why = path + ": " + std::strerror(errno);
            return std::nullopt;
        }
        if (S_ISLNK(st.st_mode)) {
            const std::optional<std::string> target = LinkTarget(file.get());
            if (!target || links == kMaxLinks) {
                why = path + ": a link that cannot be followed";
                return std::nullopt;
            }
            path = target->front() == '/' ? *target : (folderPath == "/" ? "" : folderPath) + "/" + *target;
            continue;
        }
        if (!S_ISREG(st.st_mode)) {
            why = path + " is not a file";
            return std::nullopt;
        }
        const FileDescriptor contents(openat(folder.get(), name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        struct stat opened;
        if (!contents.valid() || fstat(contents.get(), &opened) != 0 || !S_ISREG(opened.st_mode) ||
            opened.st_dev != st.st_dev || opened.st_ino != st.st_ino || !HoldsRunningProgram(contents.get())) {
            why = path + " is not the running program";
            return std::nullopt;
        }
        return path;
    }
}

// The kernel's name for the running file, when /proc gives it whole.
std::optional<std::string> KernelName()
{
    std::string name(PATH_MAX, '\0');
    const ssize_t n = readlink("/proc/self/exe", name.data(), name.size());
    if (n <= 0 || static_cast<size_t>(n) >= name.size())
        return std::nullopt;
    name.resize(static_cast<size_t>(n));
    return name;
}

}  // namespace

bool HoldsRunningProgram(int fd)
{
    const std::vector<LoadedPart> parts = ProgramParts();
    if (parts.empty())
        return false;
    for (const LoadedPart& part : parts)
        if (!SameBytes(fd, part))
            return false;
    return true;
}

ProgramFolderSearch FindProgramFolder(std::span<const std::string> candidates)
{
    std::string why = "nothing names it";
    for (const std::string& candidate : candidates)
        if (std::optional<std::string> file = Check(candidate, why))
            return {FolderOf(*file), ""};
    return {std::nullopt, "the program cannot find its own file (" + why + ")"};
}

ProgramFolderSearch FindProgramFolder()
{
    std::vector<std::string> candidates;
    if (std::optional<std::string> name = KernelName())
        candidates.push_back(std::move(*name));
    if (const auto* started = reinterpret_cast<const char*>(getauxval(AT_EXECFN)))
        candidates.emplace_back(started);
    ProgramFolderSearch search = FindProgramFolder(candidates);
    if (!search.Folder && access("/proc/self", F_OK) != 0)
        search.Problem += "; /proc is not there to say";
    return search;
}

}  // namespace vb
