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
// - When no output opened, one line of ours says what is missing in the
//   user's terms: the driver the user named in ALSOFT_DRIVERS opened nothing,
//   or no sound server runs and the machine has no sound card (or one that
//   would not open), or the server that runs refused the output. The
//   library's name for its output ("ALSA Default") tells a user nothing.
// - When an output goes away while the launcher runs, one line says which,
//   and one more which output plays once the sounds have moved to it
//   (ds/openal/output_watch.h).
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

// What there was to try: the ALSOFT_DRIVERS setting (nullptr when unset),
// whether a sound server (PipeWire, or PulseAudio or PipeWire's stand-in for
// it) answers at its socket, and whether the machine has a sound card with
// an output.
struct OutputTried {
  const char* drivers = nullptr;
  bool serverRunning = false;
  bool soundCard = false;
};

// Looks at the machine; call it after the failed open.
OutputTried WhatOpenAlTried();

// The line for an output that did not open, without its newline. The hint
// at the library's log is left out when the user already asked for it.
std::string NoDeviceLine(std::string_view program, const OutputTried& tried, bool logRequested);

// The line for an output that opened but lacks what 3D sound needs.
std::string UnusableDeviceLine(std::string_view program, std::string_view device, bool logRequested);

// The lines for an output that went away while sounds played, and for the
// output the sounds moved to.
std::string LostOutputLine(std::string_view program, std::string_view output);
std::string OutputBackLine(std::string_view program, std::string_view output);

// Prints a line on standard error, prefixed with the program's name.
void ReportNoDevice(const OutputTried& tried);
void ReportUnusableDevice(std::string_view device);
void ReportLostOutput(std::string_view output);
void ReportOutputBack(std::string_view output);

}  // namespace ds::openal
