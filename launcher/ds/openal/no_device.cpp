/*
 * Keeps the noise of OpenAL Soft and the sound libraries under it off standard error while the
 * launcher opens its output, and says in one line of its own what went wrong. QuietLibraries
 * copies descriptor 2 to a spare descriptor, points descriptor 2 at /dev/null, and puts the copy
 * back when it is destroyed. After a failed open, WhatOpenAlTried records ALSOFT_DRIVERS, whether
 * a sound server answers at its socket, and whether /dev/snd holds a playback device. The Line
 * functions only build the text, and the Report functions print it under the program's short name.
 * The hint about the library's log is dropped once the user has set ALSOFT_LOGLEVEL; an empty
 * value counts as set.
 */
#include "ds/openal/no_device.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "ds/openal/library.h"

namespace ds::openal {

bool LibraryLogRequested() {
  // While the library starts, the variable may be the launcher's own.
  return std::getenv(kLogLevelVariable) != nullptr && !LibraryStart::LogLevelIsOurs();
}

QuietLibraries::QuietLibraries() {
  // A closed standard error shows nothing anyway; setting it aside would
  // leave descriptor 2 free for a library to open a file on, and giving it
  // back would then close that file under the library.
  if (LibraryLogRequested() || fcntl(STDERR_FILENO, F_GETFD) < 0) return;
  // Close-on-exec, so that programs the launcher starts never inherit this descriptor.
  const int nowhere = open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (nowhere < 0) return;
  // Text the stdio stream still holds goes to the real standard error before it is replaced.
  std::fflush(stderr);
  // The copy is also close-on-exec. If dup2 fails, the copy is closed and saved_ goes back to -1,
  // so standard error stays as it was and the destructor does nothing.
  saved_ = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
  if (saved_ >= 0 && dup2(nowhere, STDERR_FILENO) < 0) {
    close(saved_);
    saved_ = -1;
  }
  // Descriptor 2 keeps its own reference to /dev/null, so this one is no longer needed.
  close(nowhere);
}

QuietLibraries::~QuietLibraries() {
  if (saved_ < 0) return;
  // Whatever was written while standard error was quiet goes to /dev/null, not out after the
  // restore.
  std::fflush(stderr);
  // Only an interrupted dup2 is retried; the saved copy is closed whatever the outcome.
  while (dup2(saved_, STDERR_FILENO) < 0 && errno == EINTR) {
  }
  close(saved_);
}

namespace {

// Whether something accepts connections at a local socket.
bool Answers(const std::string& path) {
  sockaddr_un address{};
  // sun_path must hold the path and its terminating NUL, so a path that long or longer counts as
  // no answer.
  if (path.empty() || path.size() >= sizeof address.sun_path) return false;
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  // With no socket file, or no listener on it, connect fails and this returns false.
  const bool answered = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  close(fd);
  return answered;
}

bool SoundServerRunning() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  const std::string folder = runtime != nullptr ? runtime : "";
  // A server named elsewhere (another machine, say) is taken as there.
  if (const char* pulse = std::getenv("PULSE_SERVER"); pulse != nullptr && *pulse != '\0') return true;
  const char* remote = std::getenv("PIPEWIRE_REMOTE");
  // An absolute PIPEWIRE_REMOTE is used as it stands; a relative name is looked up in the runtime
  // folder.
  const std::string pipewire = remote != nullptr && *remote != '\0' ? remote : "pipewire-0";
  // Without XDG_RUNTIME_DIR the answer is no server, whatever PIPEWIRE_REMOTE holds.
  if (folder.empty()) return false;
  // For example, with the runtime folder /run/user/1000 and no PIPEWIRE_REMOTE, this tries
  // /run/user/1000/pulse/native and then /run/user/1000/pipewire-0.
  return Answers(folder + "/pulse/native") ||
         Answers(pipewire.front() == '/' ? pipewire : folder + "/" + pipewire);
}

// A card with a playback device shows as /dev/snd/pcmC<card>D<device>p.
bool SoundCardPresent() {
  DIR* folder = opendir("/dev/snd");
  if (folder == nullptr) return false;
  bool found = false;
  while (const dirent* entry = readdir(folder)) {
    const std::string_view name = entry->d_name;
    // pcmC0D0p counts as a playback device; the capture device pcmC0D0c does not.
    if (name.rfind("pcmC", 0) == 0 && name.back() == 'p') {
      found = true;
      break;
    }
  }
  closedir(folder);
  return found;
}

}  // namespace

OutputTried WhatOpenAlTried() {
  OutputTried tried;
  // A pointer into the environment, nullptr when the variable is unset.
  tried.drivers = std::getenv(kDriversVariable);
  tried.serverRunning = SoundServerRunning();
  tried.soundCard = SoundCardPresent();
  return tried;
}

namespace {

std::string WithSettings(std::string line, const char* drivers, bool logRequested) {
  if (drivers != nullptr) line += std::string(" with ") + kDriversVariable + "=" + drivers;
  // For example, it adds " (ALSOFT_LOGLEVEL=3 shows why)" at the end of the line.
  if (!logRequested) line += std::string(" (") + kLogLevelVariable + "=3 shows why)";
  return line;
}

void Print(const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); }

}  // namespace

std::string NoDeviceLine(std::string_view program, const OutputTried& tried, bool logRequested) {
  std::string line(program);
  line += ": no sound device could be opened: ";
  // A named driver settles the line on its own: neither the server nor the card is mentioned.
  if (tried.drivers != nullptr) {
    line += std::string("the sound driver named in ") + kDriversVariable + " (" + tried.drivers +
            ") opened no output";
    return WithSettings(std::move(line), nullptr, logRequested);
  }
  if (tried.serverRunning) {
    line += "the sound server is running but gave no output";
  } else if (tried.soundCard) {
    line += "no sound server is running and the sound card would not open";
  } else {
    line += "no sound server is running and this machine has no sound card";
  }
  return WithSettings(std::move(line), nullptr, logRequested);
}

std::string UnusableDeviceLine(std::string_view program, std::string_view device, bool logRequested) {
  std::string line(program);
  line += ": the sound device \"";
  line += device;
  line += "\" opened but OpenAL Soft could not set it up for 3D sound";
  return WithSettings(std::move(line), nullptr, logRequested);
}

void ReportNoDevice(const OutputTried& tried) {
  // program_invocation_short_name is glibc's name of the program, without its directory.
  Print(NoDeviceLine(program_invocation_short_name, tried, LibraryLogRequested()));
}

std::string LostOutputLine(std::string_view program, std::string_view output) {
  std::string line(program);
  line += ": the sound output ";
  // An empty name reads as "the sound output in use".
  line += output.empty() ? std::string("in use") : "\"" + std::string(output) + "\"";
  line += " went away; the sounds go on when there is an output again";
  return line;
}

std::string OutputBackLine(std::string_view program, std::string_view output) {
  std::string line(program);
  line += ": the sounds play on ";
  line += output.empty() ? std::string("the default output") : "\"" + std::string(output) + "\"";
  line += " now";
  return line;
}

void ReportLostOutput(std::string_view output) {
  Print(LostOutputLine(program_invocation_short_name, output));
}

void ReportOutputBack(std::string_view output) {
  Print(OutputBackLine(program_invocation_short_name, output));
}

void ReportUnusableDevice(std::string_view device) {
  Print(UnusableDeviceLine(program_invocation_short_name, device, LibraryLogRequested()));
}

}  // namespace ds::openal
