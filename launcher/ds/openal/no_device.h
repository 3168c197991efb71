// What the user reads on standard error when OpenAL Soft opens no output.
//
// While OpenAL Soft looks for its output, it and the sound libraries under it
// (ALSA, sndio, JACK) write their own complaints to standard error, in their
// own terms: on a machine without a sound card, eight lines of ALSA's and one
// of OpenAL Soft's before the program has said anything. So:
//
// - Unless the user asked for OpenAL Soft's log (ALSOFT_LOGLEVEL set, to any
//   value), the search for the output runs with standard error set aside.
//   With ALSOFT_LOGLEVEL set, every library's lines appear as they always did.
// - When no output opened, one line of ours says so and names what OpenAL
//   Soft tried: the default output of the driver it chose (as it lists it,
//   "ALSA Default" say), and the ALSOFT_DRIVERS setting when there is one.
//
// Standard error is a descriptor of the whole process. It is set aside only
// while a real output is opened, which the launcher does once, on its one
// user-interface thread at start-up, before it has started any other thread;
// a line another thread wrote in that moment would be lost with the rest.
#pragma once

#include <string>
#include <string_view>

namespace ds::openal {

constexpr const char* kLogLevelVariable = "ALSOFT_LOGLEVEL";
constexpr const char* kDriversVariable = "ALSOFT_DRIVERS";

// Whether the user asked for OpenAL Soft's own log.
bool LibraryLogRequested();

// Sends standard error to /dev/null for its lifetime, then gives the old one
// back; does nothing when the library log was requested, or when standard
// error cannot be set aside.
class QuietLibraries {
 public:
  QuietLibraries();
  ~QuietLibraries();
  QuietLibraries(const QuietLibraries&) = delete;
  QuietLibraries& operator=(const QuietLibraries&) = delete;

 private:
  int saved_ = -1;
};

// What OpenAL Soft tried: the default output it lists ("" when it lists
// none), and the ALSOFT_DRIVERS setting (nullptr when unset).
struct OutputTried {
  std::string defaultOutput;
  const char* drivers = nullptr;
};

// Asks OpenAL Soft what it tried; call it after the failed open, still quiet,
// since listing the outputs probes the driver again.
OutputTried WhatOpenAlTried();

// The line for an output that did not open, without its newline. The hint
// at the library's log is left out when the user already asked for it.
std::string NoDeviceLine(std::string_view program, const OutputTried& tried, bool logRequested);

// The line for an output that opened but lacks what 3D sound needs.
std::string UnusableDeviceLine(std::string_view program, std::string_view device, bool logRequested);

// Prints a line on standard error, prefixed with the program's name.
void ReportNoDevice(const OutputTried& tried);
void ReportUnusableDevice(std::string_view device);

}  // namespace ds::openal
