// Rewrites of an AVI file's sizes, counts and index, as a careless or hostile
// writer would leave them, for tests of what a reader does with such files.
// Each takes a whole, well-formed AVI file (ours or one that ffmpeg wrote)
// and returns the changed copy; what follows the file on disk (padding made
// with a resize) is the caller's.
//
// The kinds, by name:
//   index-into-padding  one more 'idx1' entry, after the last, for a frame
//                       that lies in the middle of the padding
//   index-past-end      the same for a frame past the padded file's end
//   count-1000          no index ('idx1' renamed 'JUNK'), and a header that
//                       claims 1000 frames
//   riff-0              no index, and a RIFF size of 0
//   riff-max            no index, and a RIFF size of 0xFFFFFFFF
//   avix-300            no index, and 300 empty 'AVIX' RIFF chunks after the
//                       clip
//   chunk-1g, chunk-2g  the second frame's chunk claiming 1 GiB or 2 GiB
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace korrin {

// Every kind DamageAvi knows, in the order above.
const std::vector<std::string>& AviDamageKinds();

// The file `avi` damaged as `kind` says, for a file that will be padded to
// paddedSize bytes. Throws std::invalid_argument for an unknown kind or a
// file that is not a RIFF 'AVI ' with the chunks the kind changes.
std::vector<std::uint8_t> DamageAvi(std::vector<std::uint8_t> avi, const std::string& kind, std::uint64_t paddedSize);

} // namespace korrin
