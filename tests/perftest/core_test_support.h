// Small helpers shared by the tests of the performance test's core modules:
// temporary working directories, captured standard streams, file reading,
// child processes that run in their own directory, and in-memory packs.
#pragma once

#include "../scratch_removal.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace coretest {

// A fresh directory under the system's temporary directory, removed again
// with everything in it.
class TempDir {
public:
    TempDir()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "kest_core_XXXXXX").string();
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        if (mkdtemp(buffer.data()) == nullptr)
            ADD_FAILURE() << "mkdtemp failed";
        path_ = buffer.data();
    }
    ~TempDir()
    {
        EXPECT_TRUE(testsupport::RemoveScratch(path_)) << "the scratch folder " << path_ << " stays";
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    std::string File(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

// Makes a directory current for the lifetime of the object.
class ScopedCwd {
public:
    explicit ScopedCwd(const std::string& dir) : old_(std::filesystem::current_path())
    {
        std::filesystem::current_path(dir);
    }
    ~ScopedCwd()
    {
        std::error_code ec;
        std::filesystem::current_path(old_, ec);
    }
    ScopedCwd(const ScopedCwd&) = delete;
    ScopedCwd& operator=(const ScopedCwd&) = delete;

private:
    std::filesystem::path old_;
};

inline bool FileExists(const std::string& path)
{
    return std::filesystem::exists(path);
}

inline std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteFile(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
}

inline std::vector<std::string> SplitLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// Sends everything written to a standard stream (stdout or stderr) into a
// file until Finish, which returns what was written.
class StreamCapture {
public:
    explicit StreamCapture(std::FILE* stream) : stream_(stream), fd_(fileno(stream))
    {
        std::fflush(stream_);
        saved_ = dup(fd_);
        std::FILE* tmp = std::tmpfile();
        tmp_ = tmp;
        dup2(fileno(tmp), fd_);
    }
    ~StreamCapture() { Finish(); }
    StreamCapture(const StreamCapture&) = delete;
    StreamCapture& operator=(const StreamCapture&) = delete;

    std::string Finish()
    {
        if (saved_ < 0)
            return text_;
        std::fflush(stream_);
        dup2(saved_, fd_);
        close(saved_);
        saved_ = -1;
        std::rewind(tmp_);
        for (int c; (c = std::fgetc(tmp_)) != EOF;)
            text_.push_back(static_cast<char>(c));
        std::fclose(tmp_);
        return text_;
    }

private:
    std::FILE* stream_;
    int fd_;
    int saved_ = -1;
    std::FILE* tmp_ = nullptr;
    std::string text_;
};

// First thing a death-test child does: work in dir, and keep its standard
// output there ("stdout.txt") for the parent to read.
inline void EnterChildDir(const std::string& dir)
{
    if (chdir(dir.c_str()) != 0)
        std::_Exit(77);
    if (std::freopen("stdout.txt", "w", stdout) == nullptr)
        std::_Exit(78);
}

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kAddressSanitizer = true;
#else
inline constexpr bool kAddressSanitizer = false;
#endif
#else
inline constexpr bool kAddressSanitizer = false;
#endif

// Limits the child's address space to what it uses now plus a margin, so that
// a large request fails the way an exhausted heap does. Not usable under
// AddressSanitizer, which reserves its shadow memory up front.
inline void LimitAddressSpace(std::size_t marginBytes)
{
    std::ifstream statm("/proc/self/statm");
    unsigned long pages = 0;
    statm >> pages;
    const std::size_t now = pages * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    rlimit limit{};
    limit.rlim_cur = now + marginBytes;
    limit.rlim_max = now + marginBytes;
    if (setrlimit(RLIMIT_AS, &limit) != 0)
        std::_Exit(79);
}

// Builds a resource pack in memory: a little-endian count, 12-byte directory
// entries (8-byte NUL-padded name, offset from the pack start), then the data.
class PackBuilder {
public:
    PackBuilder& Add(const std::string& name, std::vector<std::uint8_t> data)
    {
        entries_.push_back({name, std::move(data)});
        return *this;
    }
    PackBuilder& AddText(const std::string& name, const std::string& text)
    {
        std::vector<std::uint8_t> data(text.begin(), text.end());
        data.push_back(0);
        return Add(name, std::move(data));
    }

    std::vector<std::uint8_t> Build() const
    {
        std::vector<std::uint8_t> pack;
        PutU32(pack, static_cast<std::uint32_t>(entries_.size()));
        std::uint32_t offset = static_cast<std::uint32_t>(4 + 12 * entries_.size());
        for (const auto& e : entries_) {
            for (std::size_t i = 0; i < 8; ++i)
                pack.push_back(i < e.first.size() ? static_cast<std::uint8_t>(e.first[i]) : 0);
            PutU32(pack, offset);
            offset += static_cast<std::uint32_t>(e.second.size());
        }
        for (const auto& e : entries_)
            pack.insert(pack.end(), e.second.begin(), e.second.end());
        return pack;
    }

    static void PutU32(std::vector<std::uint8_t>& out, std::uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    }

private:
    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> entries_;
};

} // namespace coretest
