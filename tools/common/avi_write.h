// AVI writer for 8-bit palettised clips, laid out as the video tools of the
// mid-1990s wrote them:
//
//   RIFF 'AVI '
//     LIST 'hdrl'  avih (56 bytes), LIST 'strl' (strh 'vids', strf =
//                  BITMAPINFOHEADER followed by the 256-entry colour table)
//     LIST 'movi'  one '00dc' chunk per frame, '00pc' chunks where the
//                  palette changes (just before the frame that uses it)
//     idx1         one entry per chunk of 'movi', offsets from the 'movi' tag
//
// Frames are stored either uncompressed (BI_RGB: rows bottom-up, padded to
// four bytes) or run-length encoded (BI_RLE8: encoded and absolute runs, an
// end-of-line after every row but the last, an end-of-bitmap after it). Every
// frame is a key frame. The frame rate is rate / scale frames per second.
// A run-length frame whose encoding would be exactly as long as the
// uncompressed frame is stored uncompressed: readers tell the two apart by
// that length alone.
#pragma once

#include <cstdint>
#include <vector>

namespace korrin {

inline constexpr int kAviPaletteEntries = 256;

// From frame `frame` on, `count` palette entries starting at `first` take the
// colours in rgb (count red, green, blue triplets). first + count <= 256.
struct AviPaletteChange {
    int frame = 0;
    int first = 0;
    std::vector<std::uint8_t> rgb;
};

struct Avi8Options {
    bool rle = false;
    // Without the index a reader has to find the frames by walking 'movi'.
    bool index = true;
    std::vector<AviPaletteChange> paletteChanges;
};

// frames: each width * height palette indices, top row first. paletteRgb:
// paletteCount red, green, blue triplets (0..256); the file always carries
// 256 entries, the rest black. rate and scale are written as given (a zero
// rate is written too, for readers that must survive one). Throws
// std::invalid_argument for a size below 1 or a frame of the wrong size.
std::vector<std::uint8_t> EncodeAvi8(int width, int height, int rate, int scale,
                                     const std::vector<std::vector<std::uint8_t>>& frames,
                                     const std::uint8_t* paletteRgb, int paletteCount, bool rle);

std::vector<std::uint8_t> EncodeAvi8(int width, int height, int rate, int scale,
                                     const std::vector<std::vector<std::uint8_t>>& frames,
                                     const std::uint8_t* paletteRgb, int paletteCount,
                                     const Avi8Options& options);

// One frame in BI_RLE8: width * height indices, top row first; the encoded
// rows run bottom-up as the format stores them.
std::vector<std::uint8_t> EncodeRle8(int width, int height, const std::uint8_t* indices);

} // namespace korrin
