/*
 * Builds a canonical 16-bit PCM wave file in memory, the header fields in little-endian order
 * followed by the samples, and writes it to disk.
 */
#include "wav_write.h"

#include <cstdio>

namespace korrin {
namespace {

void PutTag(std::vector<std::uint8_t>& out, const char tag[4])
{
    out.insert(out.end(), tag, tag + 4);
}

void PutU16(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void PutU32(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    PutU16(out, v & 0xFFFFu);
    PutU16(out, v >> 16);
}

} // namespace

std::vector<std::uint8_t> EncodeWavPcm16(int sampleRate, int channels, std::span<const std::int16_t> samples)
{
    const std::uint32_t dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
    // Both values count bytes, two per sample: stereo at 22050 Hz gives blockAlign 4 and a byte
    // rate of 88200.
    const std::uint32_t blockAlign = static_cast<std::uint32_t>(channels) * 2;

    std::vector<std::uint8_t> out;
    out.reserve(kWavHeaderSize + dataBytes);
    PutTag(out, "RIFF");
    // 36 is the 44-byte header less the 8 bytes of the RIFF tag and this field.
    PutU32(out, 36 + dataBytes); // everything after this field
    PutTag(out, "WAVE");
    PutTag(out, "fmt ");
    PutU32(out, 16);             // PCM format chunk without cbSize
    PutU16(out, 1);              // WAVE_FORMAT_PCM
    PutU16(out, static_cast<std::uint32_t>(channels));
    PutU32(out, static_cast<std::uint32_t>(sampleRate));
    PutU32(out, static_cast<std::uint32_t>(sampleRate) * blockAlign);
    PutU16(out, blockAlign);
    PutU16(out, 16);
    PutTag(out, "data");
    PutU32(out, dataBytes);
    for (const std::int16_t s : samples)
        PutU16(out, static_cast<std::uint16_t>(s));
    return out;
}

bool WriteWavPcm16(const std::string& path, int sampleRate, int channels, std::span<const std::int16_t> samples)
{
    const std::vector<std::uint8_t> bytes = EncodeWavPcm16(sampleRate, channels, samples);
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // A failing fclose fails the write too, since it flushes what fwrite buffered.
    return std::fclose(f) == 0 && ok;
}

} // namespace korrin
