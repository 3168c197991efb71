// Minimal PNG writer for pictures that people look at (font sheets, frames,
// screenshots, the installed icons). Used by build-time tools and tests, never
// by the programs.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace korrin {

// Writes an 8-bit RGB picture (width * height * 3 bytes, rows top first).
bool WritePngRgb(const std::string& path, int width, int height, const std::uint8_t* rgb);

// Writes an 8-bit RGBA picture (straight alpha, width * height * 4 bytes,
// rows top first): icons with a transparent outline.
bool WritePngRgba(const std::string& path, int width, int height, const std::uint8_t* rgba);

// Writes palette indices through a 256-colour palette of red, green, blue
// triplets (768 bytes) as an RGB picture. stride is the distance between rows.
bool WritePngIndexed(const std::string& path, int width, int height, int stride,
                     const std::uint8_t* indices, const std::uint8_t* paletteRgb);

// Encodes to memory instead of a file.
std::vector<std::uint8_t> EncodePngRgb(int width, int height, const std::uint8_t* rgb);
std::vector<std::uint8_t> EncodePngRgba(int width, int height, const std::uint8_t* rgba);

} // namespace korrin
