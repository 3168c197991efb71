// Canonical wave-file writer: a 44-byte header (RIFF, a 16-byte "fmt " chunk
// for PCM, then "data") followed by the samples. The launcher's loader finds
// the format at offset 20 and the samples at 44 in such a file.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace korrin {

inline constexpr std::size_t kWavHeaderSize = 44;

// Encodes 16-bit PCM samples (interleaved when channels > 1) with the
// canonical header.
std::vector<std::uint8_t> EncodeWavPcm16(int sampleRate, int channels, std::span<const std::int16_t> samples);

// Writes the same bytes to a file; false when the file cannot be written.
bool WriteWavPcm16(const std::string& path, int sampleRate, int channels, std::span<const std::int16_t> samples);

} // namespace korrin
