// Small fixtures for the forms layer's tests: a temporary folder, files in
// it, and guards that restore the current directory and the environment.
#pragma once

#include "vb/app.h"

#include "../scratch_removal.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace vbtest {

namespace fs = std::filesystem;

// Makes a new, uniquely named folder under the system temp directory when constructed and deletes
// it with its contents when destroyed. Copying is deleted, so only one object ever removes the
// folder.
class TempDir {
public:
    TempDir()
    {
        // mkdtemp fills in the trailing six X's in place, so the pattern must be a writable buffer
        // that ends in them.
        std::string pattern = (fs::temp_directory_path() / "vbtest-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            throw std::runtime_error("mkdtemp failed");
        // Resolving symbolic links here means the stored path matches what current_path() reports
        // after changing into the folder.
        path_ = fs::canonical(pattern).string();
    }
    ~TempDir()
    {
        // A destructor must not throw, so a failed removal is recorded as a non-fatal test
        // failure.
        if (!testsupport::RemoveScratch(path_))
            ADD_FAILURE() << "the scratch folder " << path_ << " stays";
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    // Joins with a plain "/" and no normalising: folder / "demo3a.wav" gives "<path>/demo3a.wav".
    std::string operator/(const std::string& relative) const { return path_ + "/" + relative; }

private:
    std::string path_;
};

// Creates any missing parent folders and replaces an existing file.
inline void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // One check after the write covers both a failed open and a failed write.
    if (!out)
        throw std::runtime_error("cannot write " + path);
}

inline void WriteFile(const std::string& path, const std::string& text)
{
    WriteFile(path, std::vector<uint8_t>(text.begin(), text.end()));
}

inline void WriteProgram(const std::string& path, const std::string& script)
{
    WriteFile(path, script);
    // The chmod result is ignored. 0755 lets the owner run the script.
    chmod(path.c_str(), 0755);
}

inline std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    // A missing file gives an empty string rather than an error.
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void MakeDir(const std::string& path)
{
    fs::create_directories(path);
}

inline std::string CurrentDir()
{
    return fs::current_path().string();
}

// The bytes this process has read so far (read and pread, from any file).
inline uint64_t BytesRead()
{
    std::ifstream io("/proc/self/io");
    std::string key;
    uint64_t value = 0;
    // Reads whitespace-separated "key value" pairs. It returns 0 if the file cannot be opened, has
    // no rchar line, or a value fails to parse.
    while (io >> key >> value)
        if (key == "rchar:")
            return value;
    return 0;
}

// Restores the current directory when it goes.
class CwdGuard {
public:
    CwdGuard() : saved_(fs::current_path()) {}
    ~CwdGuard()
    {
        // The error_code overload keeps the destructor from throwing if the saved folder has since
        // been removed.
        std::error_code ignored;
        fs::current_path(saved_, ignored);
    }

private:
    fs::path saved_;
};

// Sets (or, with nullopt, removes) an environment variable for a while.
class EnvGuard {
public:
    EnvGuard(std::string name, const std::optional<std::string>& value) : name_(std::move(name))
    {
        // Copies the old value, because setenv may invalidate getenv's pointer. An unset variable
        // leaves saved_ empty, so the destructor unsets it again.
        if (const char* old = std::getenv(name_.c_str()))
            saved_ = old;
        if (value)
            setenv(name_.c_str(), value->c_str(), 1);
        else
            unsetenv(name_.c_str());
    }
    ~EnvGuard()
    {
        if (saved_)
            setenv(name_.c_str(), saved_->c_str(), 1);
        else
            unsetenv(name_.c_str());
    }

private:
    std::string name_;
    std::optional<std::string> saved_;
};

// Sets the package folder (App.Path) for a while.
class AppPathGuard {
public:
    // The old App.Path is moved out before the new one is assigned, and the destructor copies it
    // back.
    explicit AppPathGuard(std::string path) : saved_(std::move(vb::App.Path)) { vb::App.Path = std::move(path); }
    ~AppPathGuard() { vb::App.Path = saved_; }
    AppPathGuard(const AppPathGuard&) = delete;
    AppPathGuard& operator=(const AppPathGuard&) = delete;

private:
    std::string saved_;
};

}  // namespace vbtest
