/*
 * Builds Windows bitmap files in memory, little-endian throughout. Headers writes the 14-byte file
 * header and the 40-byte info header, PutPalette appends the colour table, and each encoder then
 * appends its pixels; that order is what makes bfOffBits point at the pixels. Uncompressed rows go
 * bottom row first, each padded with zeros to a multiple of four bytes. The run-length variant
 * takes its rows, already bottom-up, from EncodeRle8.
 */
#include "bmp_write.h"

#include "avi_write.h"

#include <cstdio>

namespace korrin {
namespace {

// Low byte first; bits above 0xFFFF are dropped.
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

// Bits are rounded up to whole 32-bit words, then turned into bytes: width 5 at 8 bits gives (40 +
// 31) / 32 = 2 words, 8 bytes; at 24 bits it gives (120 + 31) / 32 = 4 words, 16 bytes, one of
// them padding.
std::size_t RowBytes(int width, int bitsPerPixel)
{
    return ((static_cast<std::size_t>(width) * static_cast<std::size_t>(bitsPerPixel) + 31) / 32) * 4;
}

constexpr std::uint32_t kBiRgb = 0;
constexpr std::uint32_t kBiRle8 = 1;

// Both headers; the pixel rows follow the colour table directly.
std::vector<std::uint8_t> Headers(int width, int height, int bitsPerPixel, int paletteCount, std::uint32_t compression,
                                  std::size_t imageBytes)
{
    // The pixels start after both headers and four bytes per colour table entry: 54 + 1024 = 1078
    // for 256 colours, and 54 for the 24-bit picture, which has no table.
    const std::size_t pixelOffset = kBmpFileHeaderSize + kBmpInfoHeaderSize + 4 * static_cast<std::size_t>(paletteCount);

    std::vector<std::uint8_t> out;
    out.reserve(pixelOffset + imageBytes);
    out.push_back('B');
    out.push_back('M');
    PutU32(out, static_cast<std::uint32_t>(pixelOffset + imageBytes)); // bfSize
    PutU32(out, 0);                                                    // bfReserved1, bfReserved2
    PutU32(out, static_cast<std::uint32_t>(pixelOffset));              // bfOffBits

    PutU32(out, kBmpInfoHeaderSize);                        // biSize
    PutU32(out, static_cast<std::uint32_t>(width));         // biWidth
    PutU32(out, static_cast<std::uint32_t>(height));        // biHeight > 0: bottom-up
    PutU16(out, 1);                                         // biPlanes
    PutU16(out, static_cast<std::uint32_t>(bitsPerPixel));  // biBitCount
    PutU32(out, compression);                               // biCompression
    PutU32(out, static_cast<std::uint32_t>(imageBytes));    // biSizeImage
    PutU32(out, 2835);                                      // 72 dpi, as paint programs wrote
    PutU32(out, 2835);
    PutU32(out, static_cast<std::uint32_t>(paletteCount));  // biClrUsed
    PutU32(out, 0);                                         // biClrImportant: all
    return out;
}

std::size_t RawImageBytes(int width, int height, int bitsPerPixel)
{
    return RowBytes(width, bitsPerPixel) * static_cast<std::size_t>(height);
}

void PutPalette(std::vector<std::uint8_t>& out, const std::uint8_t* paletteRgb, int paletteCount)
{
    for (int i = 0; i < paletteCount; ++i) {
        // The file's table stores blue, green, red and a zero reserved byte, the reverse order of
        // the caller's triplets.
        out.push_back(paletteRgb[3 * i + 2]);
        out.push_back(paletteRgb[3 * i + 1]);
        out.push_back(paletteRgb[3 * i + 0]);
        out.push_back(0);
    }
}

} // namespace

std::vector<std::uint8_t> EncodeBmp8(int width, int height, int stride, const std::uint8_t* indices,
                                     const std::uint8_t* paletteRgb, int paletteCount)
{
    std::vector<std::uint8_t> out = Headers(width, height, 8, paletteCount, kBiRgb, RawImageBytes(width, height, 8));
    PutPalette(out, paletteRgb, paletteCount);
    const std::size_t rowBytes = RowBytes(width, 8);
    // A positive biHeight means the last picture row is stored first, so rows are read from the
    // bottom of indices upward. Stride lets the caller pass rows wider than width.
    for (int y = height - 1; y >= 0; --y) {
        const std::uint8_t* row = indices + static_cast<std::size_t>(y) * static_cast<std::size_t>(stride);
        out.insert(out.end(), row, row + width);
        out.insert(out.end(), rowBytes - static_cast<std::size_t>(width), 0);
    }
    return out;
}

std::vector<std::uint8_t> EncodeBmp8Rle(int width, int height, const std::uint8_t* indices, const std::uint8_t* paletteRgb,
                                        int paletteCount)
{
    const std::vector<std::uint8_t> rows = EncodeRle8(width, height, indices);
    // biSizeImage and bfSize take the encoded length, which is only known once the rows are
    // encoded, so EncodeRle8 runs before Headers.
    std::vector<std::uint8_t> out = Headers(width, height, 8, paletteCount, kBiRle8, rows.size());
    PutPalette(out, paletteRgb, paletteCount);
    out.insert(out.end(), rows.begin(), rows.end());
    return out;
}

std::vector<std::uint8_t> EncodeBmp24(int width, int height, const std::uint8_t* rgb)
{
    std::vector<std::uint8_t> out = Headers(width, height, 24, 0, kBiRgb, RawImageBytes(width, height, 24));
    const std::size_t rowBytes = RowBytes(width, 24);
    for (int y = height - 1; y >= 0; --y) {
        const std::uint8_t* row = rgb + static_cast<std::size_t>(y) * static_cast<std::size_t>(width) * 3;
        for (int x = 0; x < width; ++x) {
            out.push_back(row[3 * x + 2]);
            out.push_back(row[3 * x + 1]);
            out.push_back(row[3 * x + 0]);
        }
        out.insert(out.end(), rowBytes - static_cast<std::size_t>(width) * 3, 0);
    }
    return out;
}

bool WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose flushes buffered data, so its failure counts as a failed write even when fwrite
    // reported every byte.
    return std::fclose(f) == 0 && ok;
}

} // namespace korrin
