// Opening a file of the package folder so that no link can lead out of it.
//
// A path that is checked and then used is resolved twice, and in between
// anyone who may write to the package folder can swap the file, or a folder
// on its way, with a symbolic link to somewhere else. So the path is walked
// here one component at a time:
// - each component is opened from the descriptor of the folder before it,
//   never following a link (O_NOFOLLOW);
// - a link met on the way is read from its own descriptor, and its target is
//   walked the same way, from the folder the link stands in, or from the root
//   for an absolute target; at most 40 links, as the kernel allows;
// - ".." goes back to the folder the walk came from;
// - the walk knows at every step whether it stands in the package folder
//   (the folder a name of it leads to, known by its device and inode however
//   it was reached) or beneath it.
// The result is the open file itself: whoever uses it uses the file that was
// checked, and nobody resolves the path again.
#pragma once

#include "vb/file_descriptor.h"

#include <optional>
#include <string>

namespace vb {

// A file found inside the package folder, held open (O_PATH).
struct PackageFile {
    FileDescriptor File;
    std::string Path;  // its real path, links followed: for showing only
};

// Opens what a Linux path (absolute, or relative to the current directory)
// leads to after every link, when the folder its last component is looked
// up in and the folder the file itself lies in are both the package folder
// or beneath it. The components before the last may lead anywhere, as the
// package folder itself may be reached through links. Nothing, with errno
// set, when the path is missing or leads out of the package (ENOENT), or ends
// in a folder (EISDIR).
std::optional<PackageFile> OpenInPackage(const std::string& packageFolder, const std::string& path);

// The same for a regular file to be read: File is open for reading (opened
// without waiting, from the folder the walk checked, and known to be the
// regular file found there). Anything else fails as a missing file does,
// with EINVAL for what is not a regular file.
std::optional<PackageFile> OpenInPackageForReading(const std::string& packageFolder, const std::string& path);

}  // namespace vb
