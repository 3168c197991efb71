// Wave files made by the tests of the wave loader and the 3D demonstration:
// RIFF chunks put together byte by byte, so that a test can place a tag
// wherever it wants one.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace demo3test {

using Bytes = std::vector<uint8_t>;

inline void Put16(Bytes& b, uint32_t v)
{
    b.push_back(static_cast<uint8_t>(v & 0xFF));
    b.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
}

inline void Put32(Bytes& b, uint32_t v)
{
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}

inline void PutText(Bytes& b, std::string_view text)
{
    b.insert(b.end(), text.begin(), text.end());
}

inline Bytes Concat(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// A chunk: its four-character tag, its size and its payload.
inline Bytes Chunk(std::string_view tag, const Bytes& payload)
{
    Bytes b;
    PutText(b, tag);
    Put32(b, static_cast<uint32_t>(payload.size()));
    b.insert(b.end(), payload.begin(), payload.end());
    return b;
}

// The 16 bytes of a PCM format chunk's payload.
inline Bytes PcmFormat(uint16_t channels, uint32_t rate, uint16_t bits)
{
    Bytes b;
    const uint32_t block = channels * bits / 8u;
    Put16(b, 1);
    Put16(b, channels);
    Put32(b, rate);
    Put32(b, rate * block);
    Put16(b, block);
    Put16(b, bits);
    return b;
}

// "RIFF", the size of the rest, "WAVE", then the chunks.
inline Bytes Riff(const Bytes& chunks)
{
    Bytes b;
    PutText(b, "RIFF");
    Put32(b, static_cast<uint32_t>(chunks.size() + 4));
    PutText(b, "WAVE");
    b.insert(b.end(), chunks.begin(), chunks.end());
    return b;
}

// The common file: a 44-byte header and the samples.
inline Bytes CanonicalWave(uint16_t channels, uint32_t rate, uint16_t bits, const Bytes& samples)
{
    return Riff(Concat({Chunk("fmt ", PcmFormat(channels, rate, bits)), Chunk("data", samples)}));
}

// Sample bytes that differ from file to file and from place to place, and
// never hold a tag.
inline Bytes SampleBytes(size_t count, uint8_t seed)
{
    Bytes b(count);
    uint32_t x = 0x9E3779B9u * (seed + 1u);
    for (size_t i = 0; i < count; ++i) {
        x = x * 1664525u + 1013904223u;
        b[i] = static_cast<uint8_t>(0x30 + ((x >> 24) % 0x30));  // '0'..'_': no lower-case letters
    }
    return b;
}

}  // namespace demo3test
