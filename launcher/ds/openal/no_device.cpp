#include "ds/openal/no_device.h"

#include <AL/alc.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace ds::openal {

bool LibraryLogRequested() { return std::getenv(kLogLevelVariable) != nullptr; }

QuietLibraries::QuietLibraries() {
  // A closed standard error shows nothing anyway; setting it aside would
  // leave descriptor 2 free for a library to open a file on, and giving it
  // back would then close that file under the library.
  if (LibraryLogRequested() || fcntl(STDERR_FILENO, F_GETFD) < 0) return;
  const int nowhere = open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (nowhere < 0) return;
  std::fflush(stderr);
  saved_ = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
  if (saved_ >= 0 && dup2(nowhere, STDERR_FILENO) < 0) {
    close(saved_);
    saved_ = -1;
  }
  close(nowhere);
}

QuietLibraries::~QuietLibraries() {
  if (saved_ < 0) return;
  std::fflush(stderr);
  while (dup2(saved_, STDERR_FILENO) < 0 && errno == EINTR) {
  }
  close(saved_);
}

OutputTried WhatOpenAlTried() {
  OutputTried tried;
  // The full list names each driver's outputs in that driver's words; the
  // short one only ever says "OpenAL Soft". With no driver at all the list is
  // empty, but OpenAL Soft 1.24 still names a default output, "OpenAL Soft",
  // which is no output a user has: a default counts only beside a listed one.
  if (alcIsExtensionPresent(nullptr, "ALC_ENUMERATE_ALL_EXT") == ALC_TRUE) {
    const ALCchar* listed = alcGetString(nullptr, ALC_ALL_DEVICES_SPECIFIER);
    const ALCchar* name = alcGetString(nullptr, ALC_DEFAULT_ALL_DEVICES_SPECIFIER);
    if (listed != nullptr && *listed != '\0' && name != nullptr) tried.defaultOutput = name;
  }
  tried.drivers = std::getenv(kDriversVariable);
  return tried;
}

namespace {

std::string WithSettings(std::string line, const char* drivers, bool logRequested) {
  if (drivers != nullptr) line += std::string(" with ") + kDriversVariable + "=" + drivers;
  if (!logRequested) line += std::string(" (") + kLogLevelVariable + "=3 shows why)";
  return line;
}

void Print(const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); }

}  // namespace

std::string NoDeviceLine(std::string_view program, const OutputTried& tried, bool logRequested) {
  std::string line(program);
  line += ": no sound device could be opened: OpenAL Soft ";
  line += tried.defaultOutput.empty() ? std::string("listed no output")
                                      : "could not open \"" + tried.defaultOutput + "\"";
  return WithSettings(std::move(line), tried.drivers, logRequested);
}

std::string UnusableDeviceLine(std::string_view program, std::string_view device, bool logRequested) {
  std::string line(program);
  line += ": the sound device \"";
  line += device;
  line += "\" opened but OpenAL Soft could not set it up for 3D sound";
  return WithSettings(std::move(line), nullptr, logRequested);
}

void ReportNoDevice(const OutputTried& tried) {
  Print(NoDeviceLine(program_invocation_short_name, tried, LibraryLogRequested()));
}

void ReportUnusableDevice(std::string_view device) {
  Print(UnusableDeviceLine(program_invocation_short_name, device, LibraryLogRequested()));
}

}  // namespace ds::openal
