// Lays resources out as the program's pack and turns the pack into a C++
// source that defines ResPackData and ResPackSize (see respack_data.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace packgen {

struct PackEntry {
    std::string name;               // 1 to 8 characters
    std::vector<std::uint8_t> data; // stored as given; the reader knows its shape
};

inline constexpr std::size_t kPackNameBytes = 8;
inline constexpr std::size_t kPackEntryBytes = 12;

// Count, directory, then the data of every entry back to back in the given
// order. Throws std::invalid_argument for an empty or over-long name or a
// pack beyond 4 GiB.
std::vector<std::uint8_t> BuildResPack(const std::vector<PackEntry>& entries);

// The text of a C++ source file that includes "respack_data.h" and defines
// the pack as a 16-byte-aligned writable array.
std::string ResPackSource(const std::vector<std::uint8_t>& pack);

} // namespace packgen
