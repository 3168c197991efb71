// Where the running program's own file lies: the package folder, found so
// that nothing but the program's own file can decide it.
//
// The package folder decides which programs the launcher starts, so a folder
// taken from anywhere else (the current folder, a path someone can point
// elsewhere) would start someone else's "setup". The rules:
// - A name is only a candidate: the kernel's name for the running file
//   (/proc/self/exe), then the name the program was started by (the auxiliary
//   vector's AT_EXECFN, taken against the folder current at start when it is
//   relative). /proc may be missing, a name may be too long for it to give,
//   and the file may be gone; the start name stays.
// - A symbolic link in a candidate's last component is followed here, one
//   link at a time (at most 40, as the kernel), so the folder is the one the
//   file itself lies in, not the link's; "/dev/fd/3" leads to the file's real
//   name, and a deleted file's "(deleted)" name leads nowhere.
// - The file a candidate ends at is taken only when it holds the running
//   program: the loaded part its file begins with (ELF and program headers,
//   and the build identifier, a hash of the whole program) is the same, byte
//   for byte, as what runs. Another program at that name (the
//   dynamic loader, when the program was started through it; a file put in
//   the deleted one's place) does not count.
// - A folder whose path is longer than the system's paths may be cannot be
//   used, and does not count either.
// When no candidate holds, there is no package folder: the caller must start
// nothing, and says why with the reason given here.
#pragma once

#include <optional>
#include <span>
#include <string>

namespace vb {

struct ProgramFolderSearch {
    std::optional<std::string> Folder;  // absolute, without a trailing "/" but at the root
    std::string Problem;                // why there is none, "" when there is
};

// The search above, from the kernel's names.
ProgramFolderSearch FindProgramFolder();

// The same from given candidates, in order (for tests). A relative one is
// taken against the current folder.
ProgramFolderSearch FindProgramFolder(std::span<const std::string> candidates);

// Whether the regular file open at `fd` holds the running program, as
// described above.
bool HoldsRunningProgram(int fd);

}  // namespace vb
