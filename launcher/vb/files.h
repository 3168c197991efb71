// File services with the launcher's error numbers. Every path goes through
// MapPath (paths.h), so "\" separators, drive roots and names in the wrong
// case all work.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vb {

// GetAttr bits.
inline constexpr int32_t vbNormal = 0;
inline constexpr int32_t vbReadOnly = 1;
inline constexpr int32_t vbHidden = 2;
inline constexpr int32_t vbDirectory = 16;
inline constexpr int32_t vbArchive = 32;

// Makes a folder the current directory. 76 when it is missing or not a
// folder, 75 when it cannot be entered.
void ChDir(std::string_view path);

// The current directory, a Linux path.
std::string CurDir();

// The attributes of a file or folder: vbDirectory for a folder; for a file
// vbArchive (the bit every ordinary file carried), plus vbReadOnly when the
// program may not write it. 53 when nothing of that name exists.
int32_t GetAttr(std::string_view path);

// The length of a file in bytes (0 for a folder). 53 when it is missing.
int64_t FileLen(std::string_view path);

// Copies a file. 53 when the source is missing, 75 when it is not a regular
// file (a folder, a FIFO, a device) or the destination is a folder,
// read-only or the source itself, 76 when the destination's folder is
// missing, 61 when the disk is full, 57 when the disk fails. The source is
// opened without waiting (file_descriptor.h). The copy is written, with the
// source's permission bits less the user's umask, to a file without a name
// in the destination's folder (O_TMPFILE; where the file system has no such
// files, to one of a name of its own beside the destination), flushed to the
// disk, and only then given the destination's name, by a rename where a file
// of that name is there already; the folder is flushed last. A failure or a
// crash leaves the destination either as it was or whole. A failure leaves
// no copy under any other name; what a crash left beside the destination
// under a name of its own ("NAME.copy-" and six letters) the next copy to
// the same destination removes, but never the file of a copy another
// launcher is still making (each copy holds a lock, flock, on its file).
// The copy runs through the toolkit's Await: the window's thread never waits
// on it.
void FileCopy(std::string_view source, std::string_view destination);

// FileCopy of a file of the package: the source must be a regular file in the
// package folder (App.Path) or beneath it, after the package's link rules
// (package_file.h: no link leads out of it), and hold at most maxBytes. Any
// other source is refused before anything is made: 53 as a missing file, 75
// when it is no regular file or larger. Everything else as FileCopy.
void FileCopyFromPackage(std::string_view source, std::string_view destination, int64_t maxBytes);

// The whole content of a file, opened for reading only and without waiting
// (a missing file is never created). 53 when it is missing, 75 for anything
// but a regular file, for a read error and for a file that keeps growing
// while it is read, 7 beyond 1 GiB. Needs no more memory than the file's
// size.
std::vector<uint8_t> ReadWholeFile(std::string_view path);

// What a reader needs of a file whose first bytes say how long it may be:
// given those bytes and the file's size when it was opened, how many bytes
// from the file's start it can need in all.
using NeededBytes = std::function<uint64_t(std::span<const uint8_t> start, uint64_t fileSize)>;

// The start of a file, opened as ReadWholeFile opens it: first at most `head`
// bytes, then, as `needed` says of them, up to that many bytes from the start
// in all. A file longer than that is read no further, however long it claims
// or is; a shorter one is read whole. The same errors as ReadWholeFile, 7 when
// more than 1 GiB is needed.
std::vector<uint8_t> ReadFileStart(std::string_view path, size_t head, const NeededBytes& needed);

namespace detail {
// ReadWholeFile without its fault-injection point, for other services that
// read files (LoadPicture) and have their own.
std::vector<uint8_t> ReadFileContent(std::string_view path);
// The same for ReadFileStart.
std::vector<uint8_t> ReadFileStart(std::string_view path, size_t head, const NeededBytes& needed);
}  // namespace detail

}  // namespace vb
