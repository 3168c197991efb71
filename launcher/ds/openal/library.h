// How the launcher starts OpenAL Soft: once, before its first call.
//
// OpenAL Soft reads its log level and its configuration once, when it starts.
// Two settings are the launcher's, the user's own configuration stays in
// force otherwise:
//
// - Its log is off unless the user asked for it (ALSOFT_LOGLEVEL set, to any
//   value): the library's raw lines ("AL lib: (EE) ...") would otherwise reach
//   standard error whenever an output goes away, from threads of the
//   library's own that nothing of ours can quieten. The launcher says what
//   happened itself (ds/openal/no_device.h).
// - Its PulseAudio output lets the sound server move its stream ([pulse]
//   allow-moves): without it OpenAL Soft 1.19 marks the stream as one the
//   server must not move, so the sound stayed on an output the user had
//   left, and a move in the desktop's sound settings failed.
//
// OpenAL Soft reads its configuration files (the system's, the user's) and
// last the file ALSOFT_CONF names, a later setting replacing an earlier one.
// So the launcher hands it, as ALSOFT_CONF, the user's ALSOFT_CONF file (if
// any) with one more line at its end, in a memory file, and gives the
// environment back as it was once the library has read it: programs the
// launcher starts see the user's settings only.
#pragma once

#include <optional>
#include <string>

namespace ds::openal {

// The text OpenAL Soft reads as ALSOFT_CONF: the user's file's text
// (userConf, empty without one) and the launcher's setting after it.
std::string LauncherConfiguration(const std::string& userConf);

// Around the launcher's first OpenAL Soft call, which makes the library
// start: sets up the environment for its lifetime, then gives it back. Only
// the first one made does anything. Made on the user-interface thread.
class LibraryStart {
 public:
  LibraryStart();
  ~LibraryStart();
  LibraryStart(const LibraryStart&) = delete;
  LibraryStart& operator=(const LibraryStart&) = delete;

  // Whether ALSOFT_LOGLEVEL is set by a LibraryStart, not by the user.
  static bool LogLevelIsOurs();

 private:
  bool active_ = false;
  std::optional<std::string> logLevel_;
  std::optional<std::string> conf_;
  int fd_ = -1;
};

}  // namespace ds::openal
