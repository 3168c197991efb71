// The program's own facts (App) and its environment (Environ).
#pragma once

#include <string>
#include <string_view>

namespace vb {

struct AppObject {
    AppObject();

    // The folder the program was started from, as a Linux path, without a
    // trailing "/" except at the root "/". AppDir is this with "\" appended;
    // the file services treat "\" and "/" alike (see paths.h).
    std::string Path;
    // The application title: message box titles and the first-run folder.
    std::string Title = "korrindemo";
    int Major = 3;
    int Minor = 1;
    int Revision = 4;
    std::string FileVersion = "3.01.0004";
    std::string ProductVersion = "3.01.0004";
    std::string CompanyName = "Korrin Technology, Inc.";
    std::string LegalCopyright = "Copyright (C) Korrin Technology, Inc. All rights reserved.";
};

inline AppObject App;

// The folder holding the running program (from /proc/self/exe), in App.Path's
// form.
std::string ProgramFolder();

// The value of an environment variable, "" when it is not set. The exact name
// is tried first, then a name that differs only in ASCII case, since the
// launcher's names ("windir") come from a system where case did not matter.
// An empty name raises 5.
std::string Environ(std::string_view name);

}  // namespace vb
