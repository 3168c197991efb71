// A picture of the sounds for people to look at: for each sound, two loops
// played back to back as a time-frequency picture (0 to 11 kHz, high at the
// top) over its waveform, so that the sounds can be told apart and the join
// between the loops (marked at the top and bottom) can be checked by eye.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace wavegen {

bool WriteSonogramPng(const std::string& path, const std::vector<std::vector<std::int16_t>>& sounds);

} // namespace wavegen
