/*
 * Builds PNG files in memory with zlib and hands them to WriteBytes. EncodePng writes the
 * signature, an IHDR chunk, one IDAT holding the whole deflated picture and an empty IEND, each
 * framed by PutChunk. Indexed pictures are expanded to RGB first, so no file carries a palette.
 */
#include "png_write.h"

#include "bmp_write.h"

#include <zlib.h>

#include <cstdio>
#include <cstring>

namespace korrin {
namespace {

// Big-endian, as PNG stores its integers, unlike the bitmap writer's little-endian helper.
void PutU32(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    out.push_back(static_cast<std::uint8_t>(v >> 24));
    out.push_back(static_cast<std::uint8_t>(v >> 16));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
    out.push_back(static_cast<std::uint8_t>(v));
}

void PutChunk(std::vector<std::uint8_t>& out, const char type[4], const std::vector<std::uint8_t>& data)
{
    PutU32(out, static_cast<std::uint32_t>(data.size()));
    const std::size_t crcStart = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    // The CRC covers the type and data but not the length, hence crcStart after the length field.
    const uLong crc = crc32(0L, out.data() + crcStart, static_cast<uInt>(out.size() - crcStart));
    PutU32(out, static_cast<std::uint32_t>(crc));
}

// 8 bits a channel, colour type 2 (RGB) or 6 (RGBA), deflate, no
// interlace; every row unfiltered.
std::vector<std::uint8_t> EncodePng(int width, int height, const std::uint8_t* pixels, int channels)
{
    std::vector<std::uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    std::vector<std::uint8_t> ihdr;
    PutU32(ihdr, static_cast<std::uint32_t>(width));
    PutU32(ihdr, static_cast<std::uint32_t>(height));
    const std::uint8_t colourType = channels == 4 ? 6 : 2;
    // Bit depth 8 and the colour type, then the compression, filter and interlace methods, all 0.
    ihdr.insert(ihdr.end(), {8, colourType, 0, 0, 0});
    PutChunk(out, "IHDR", ihdr);

    const std::size_t rowBytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(channels);
    std::vector<std::uint8_t> raw;
    raw.reserve((rowBytes + 1) * static_cast<std::size_t>(height));
    // Each row gains a leading filter byte, so raw holds (rowBytes + 1) * height bytes: 13 per row
    // for a 4-pixel RGB picture.
    for (int y = 0; y < height; ++y) {
        raw.push_back(0); // filter: none
        const std::uint8_t* row = pixels + rowBytes * static_cast<std::size_t>(y);
        raw.insert(raw.end(), row, row + rowBytes);
    }
    // compressBound is the largest size the zlib stream can reach; compress2 at level 6 lowers
    // packedSize to the length written, which the resize keeps.
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    std::vector<std::uint8_t> packed(packedSize);
    compress2(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()), 6);
    packed.resize(packedSize);
    PutChunk(out, "IDAT", packed);
    PutChunk(out, "IEND", {});
    return out;
}

} // namespace

std::vector<std::uint8_t> EncodePngRgb(int width, int height, const std::uint8_t* rgb)
{
    return EncodePng(width, height, rgb, 3);
}

std::vector<std::uint8_t> EncodePngRgba(int width, int height, const std::uint8_t* rgba)
{
    return EncodePng(width, height, rgba, 4);
}

bool WritePngRgb(const std::string& path, int width, int height, const std::uint8_t* rgb)
{
    return WriteBytes(path, EncodePngRgb(width, height, rgb));
}

bool WritePngRgba(const std::string& path, int width, int height, const std::uint8_t* rgba)
{
    return WriteBytes(path, EncodePngRgba(width, height, rgba));
}

bool WritePngIndexed(const std::string& path, int width, int height, int stride,
                     const std::uint8_t* indices, const std::uint8_t* paletteRgb)
{
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Index 7 reads palette bytes 21 to 23, so indices up to 255 need all 768 bytes.
            // Output rows are packed width * 3 bytes apart, whatever stride is.
            const std::uint8_t p = indices[static_cast<std::size_t>(y) * static_cast<std::size_t>(stride) + static_cast<std::size_t>(x)];
            std::memcpy(&rgb[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 3],
                        paletteRgb + 3 * p, 3);
        }
    }
    return WritePngRgb(path, width, height, rgb.data());
}

} // namespace korrin
