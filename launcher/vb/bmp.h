// A bounds-checked reader of Windows bitmap files (.bmp), the pictures the
// launcher's windows load.
//
// Reads the info headers of 12 (core), 40, 52, 56, 108 (V4) and 124 (V5)
// bytes; 1, 4, 8, 16, 24 and 32 bits per pixel; no compression, RLE8, RLE4
// and bit fields (16 and 32 bits); bottom-up and top-down rows; palettes
// shorter than 2^bits. Every read is checked against the file's end, and the
// size of a picture is limited before anything is allocated, so a malformed
// file is refused rather than read past or allowed to claim gigabytes.
//
// What a well-formed file may still do:
// - a pixel index beyond a short palette shows black;
// - pixels that an RLE stream skips (delta, end of line, early end) take
//   palette entry 0;
// - an RLE stream may stop without its end-of-bitmap mark at a command's end;
// - an RLE run may go on past its row's end (writers that encode each row's
//   padding do that): the pixels past the end are dropped;
// - the last row of an uncompressed picture may lack its padding.
// Everything else out of the ordinary is malformed: a bad signature, planes
// other than 1, an unknown header size, depth or compression, a zero,
// negative-width or over-large size, a top-down RLE picture, a palette or
// pixel data cut off by the file's end, an RLE run above the picture's last
// row or a delta past the picture, a bit-field mask that is empty or not
// contiguous.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace vb::bmp {

struct Image {
    int Width = 0;
    int Height = 0;
    // Width * Height pixels of red, green, blue and alpha, rows from the top.
    std::vector<uint8_t> Rgba;
};

struct Limits {
    int MaxDimension = 16384;
    int64_t MaxPixels = int64_t{1} << 24;
};

// How many bytes of a bitmap file's start hold its headers, bit-field masks
// and a full palette at the most.
constexpr size_t kHeadBytes = 14 + 124 + 12 + 256 * 4;

// How many bytes from a bitmap file's start its picture can need, from the
// file's first kHeadBytes (or all of a shorter file): where its pixel data
// begins, and the most its size, depth and compression can take from there.
// A file that is malformed already in those bytes, or whose pixel data would
// begin implausibly late, needs no more than them; Decode then refuses it.
// No picture within the limits can need more than about 65 MiB.
uint64_t NeededSize(std::span<const uint8_t> start, const Limits& limits = {});

// The picture in a bitmap file, or nothing when the file is malformed (with
// the reason in *why when given).
std::optional<Image> Decode(std::span<const uint8_t> file, std::string* why = nullptr, const Limits& limits = {});

}  // namespace vb::bmp
