// Windows bitmap writer: BITMAPFILEHEADER, BITMAPINFOHEADER (40 bytes),
// rows stored bottom-up, uncompressed and padded to four bytes or run-length
// coded. The launcher
// shows such files as window backgrounds and button pictures.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace korrin {

inline constexpr std::size_t kBmpFileHeaderSize = 14;
inline constexpr std::size_t kBmpInfoHeaderSize = 40;

// 8 bits per pixel through a palette. indices holds width * height palette
// indices, top row first, rows stride bytes apart. paletteRgb holds
// paletteCount red, green, blue triplets (1..256); the file's colour table
// has paletteCount blue, green, red, 0 entries.
std::vector<std::uint8_t> EncodeBmp8(int width, int height, int stride, const std::uint8_t* indices,
                                     const std::uint8_t* paletteRgb, int paletteCount);

// The same, run-length coded (BI_RLE8): far smaller for pictures of flat
// colours. The launcher's reader and every Windows bitmap reader take it.
std::vector<std::uint8_t> EncodeBmp8Rle(int width, int height, const std::uint8_t* indices, const std::uint8_t* paletteRgb,
                                        int paletteCount);

// 24 bits per pixel. rgb holds width * height red, green, blue triplets, top
// row first.
std::vector<std::uint8_t> EncodeBmp24(int width, int height, const std::uint8_t* rgb);

// Writes encoded bytes to a file; false when the file cannot be written.
bool WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes);

} // namespace korrin
