// Windows paths on a Linux file system.
//
// The launcher builds its paths the Windows way ("demo3\flip3d.exe",
// AppDir + "Demo1" with AppDir ending in "\", "C:\Program Files\korrindemo",
// Environ("windir") + "\system\directx.cpl"). Every file service of the
// layer passes its path through MapPath, which follows these rules:
//
// - "\" and "/" are both separators, so a mixed path such as
//   "/opt/korrin\demo3\flip3d.exe" (App.Path + "\" + a relative path) works.
// - A path that starts with "/" is a Linux absolute path. App.Path is one.
// - A drive-letter root maps to that drive's directory: "C:\x", "c:/x" and
//   "C:x" all name "x" in the directory of drive C. The directory of drive L
//   is $KORRIN_DRIVE_L when that variable is set (KORRIN_DRIVE_C for C),
//   else $HOME/.korrin/drive_l (lower-case letter). The layer never creates
//   anything there on its own.
// - A path that starts with a single "\" is rooted at the current drive, which
//   is always C ("\system\directx.cpl" is in the directory of drive C).
// - A path that starts with "\\" (a network share) cannot be reached here and
//   is a bad file name (error 52), as is an empty path or one holding a NUL.
// - Other paths are relative to the current directory.
// - Each component is taken as written when a file of that exact name exists.
//   Otherwise the first name in its folder (in byte order) that matches
//   without regard to ASCII case is taken, so "Demo1", "demo1" and "DEMO5"
//   find the folders "demo1" and "demo5". A component that matches nothing
//   keeps its spelling, and so do all after it: a file about to be created
//   gets the name as written.
// - Empty components (doubled separators) and trailing separators are dropped.
#pragma once

#include <string>
#include <string_view>

namespace vb {

// The directory that a drive letter's root maps to (no trailing "/").
std::string DriveDirectory(char driveLetter);

// The Linux path of a Windows path, resolved against the file system as
// described above. Raises vb::Error 52 for an empty, NUL-holding or network
// path. The result is relative when the input was.
std::string MapPath(std::string_view windowsPath);

// Whether a name contains a separator or a drive, that is, whether it names
// a place rather than a bare file name to be looked up.
bool HasDirectoryPart(std::string_view name);

// ASCII comparison without regard to case.
bool EqualsIgnoringCase(std::string_view a, std::string_view b);

}  // namespace vb
