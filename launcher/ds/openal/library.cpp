#include "ds/openal/library.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>

#include "ds/openal/no_device.h"

namespace ds::openal {

namespace {

constexpr const char* kConfVariable = "ALSOFT_CONF";
bool logLevelIsOurs = false;
// The user's file is read whole; a configuration larger than this is no
// configuration OpenAL Soft documents, and is passed on as it is.
constexpr std::size_t kLargestConf = 1 << 20;

std::optional<std::string> Variable(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

void Restore(const char* name, const std::optional<std::string>& value) {
  if (value) {
    setenv(name, value->c_str(), 1);
  } else {
    unsetenv(name);
  }
}

// The whole text of a regular file, or nothing.
std::optional<std::string> ReadSmallFile(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::optional<std::string> text;
  struct stat info {};
  if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
      static_cast<std::size_t>(info.st_size) <= kLargestConf) {
    std::string bytes;
    char chunk[4096];
    for (;;) {
      const ssize_t got = read(fd, chunk, sizeof chunk);
      if (got <= 0) {
        if (got == 0) text = std::move(bytes);
        break;
      }
      bytes.append(chunk, static_cast<std::size_t>(got));
      if (bytes.size() > kLargestConf) break;
    }
  }
  close(fd);
  return text;
}

// A memory file holding text, or -1.
int MemoryFile(const std::string& text) {
  const int fd = memfd_create("korrin-alsoft-conf", MFD_CLOEXEC);
  if (fd < 0) return -1;
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t put = write(fd, text.data() + done, text.size() - done);
    if (put <= 0) {
      close(fd);
      return -1;
    }
    done += static_cast<std::size_t>(put);
  }
  return fd;
}

}  // namespace

std::string LauncherConfiguration(const std::string& userConf) {
  std::string text = userConf;
  if (!text.empty() && text.back() != '\n') text += '\n';
  text += "[pulse]\nallow-moves = true\n";
  return text;
}

LibraryStart::LibraryStart() {
  static bool started = false;
  if (started) return;
  started = true;
  active_ = true;
  logLevel_ = Variable(kLogLevelVariable);
  conf_ = Variable(kConfVariable);
  if (!logLevel_) {
    setenv(kLogLevelVariable, "0", 1);
    logLevelIsOurs = true;
  }

  std::string userText;
  if (conf_ && !conf_->empty()) {
    std::optional<std::string> read = ReadSmallFile(*conf_);
    // A file we cannot read stays the user's to name: OpenAL Soft gets it
    // as it was, and only the launcher's own setting is lost.
    if (!read) return;
    userText = std::move(*read);
  }
  fd_ = MemoryFile(LauncherConfiguration(userText));
  if (fd_ >= 0) setenv(kConfVariable, ("/proc/self/fd/" + std::to_string(fd_)).c_str(), 1);
}

LibraryStart::~LibraryStart() {
  if (!active_) return;
  if (fd_ >= 0) close(fd_);
  Restore(kConfVariable, conf_);
  Restore(kLogLevelVariable, logLevel_);
  logLevelIsOurs = false;
}

bool LibraryStart::LogLevelIsOurs() { return logLevelIsOurs; }

}  // namespace ds::openal
