/*
 * Writes 8-bit palette video as an AVI file in memory. Frames are stored either as uncompressed
 * bottom-up rows padded to 4 bytes, or run-length coded as BI_RLE8. EncodeAvi8 checks its inputs
 * and encodes every frame first, so the largest frame size is known for the headers. It then
 * writes RIFF 'AVI ' with an 'hdrl' list (avih, strh, and strf with a 256-entry palette), a 'movi'
 * list holding each frame's palette changes and then the frame, and, when asked, an 'idx1' index.
 * Open reserves a size field and Close fills it, so chunks close in reverse order of opening.
 */
#include "avi_write.h"

#include <algorithm>
#include <cstddef>
#include <limits>
#include <stdexcept>

namespace korrin {
namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::uint32_t kAvifHasIndex = 0x10;
constexpr std::uint32_t kAviifKeyframe = 0x10;
constexpr std::uint32_t kAviifNoTime = 0x100; // a palette change takes no time of its own
constexpr std::uint32_t kBiRgb = 0;
constexpr std::uint32_t kBiRle8 = 1;
constexpr std::size_t kInfoHeaderSize = 40;

// Run-length limits of BI_RLE8: a count is one byte, and an absolute run
// needs at least three bytes (counts 0, 1 and 2 after the escape are
// end-of-line, end-of-bitmap and delta).
constexpr int kMaxRun = 255;
constexpr int kMinAbsolute = 3;

// Tags are four bytes copied without a terminator.
void PutTag(Bytes& out, const char tag[4])
{
    out.insert(out.end(), tag, tag + 4);
}

void PutU16(Bytes& out, std::uint32_t v)
{
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

// The low half goes first, so 0x12345678 is written as 78 56 34 12.
void PutU32(Bytes& out, std::uint32_t v)
{
    PutU16(out, v & 0xFFFFu);
    PutU16(out, v >> 16);
}

// Overwrites in place; at + 4 must lie within out.
void SetU32(Bytes& out, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
}

// A size or offset above 32 bits throws rather than being truncated.
std::uint32_t U32(std::size_t v)
{
    if (v > std::numeric_limits<std::uint32_t>::max())
        throw std::invalid_argument("AVI larger than 4 GB");
    return static_cast<std::uint32_t>(v);
}

// Opens a chunk (or a LIST with its type) and returns where its size goes.
std::size_t Open(Bytes& out, const char tag[4], const char* listType = nullptr)
{
    PutTag(out, tag);
    // For a LIST, the type written after the size field is counted inside the size, because Close
    // measures from after the size field.
    const std::size_t sizeAt = out.size();
    PutU32(out, 0);
    if (listType)
        PutTag(out, listType);
    return sizeAt;
}

// Closes a chunk: writes its size and pads it to an even length.
void Close(Bytes& out, std::size_t sizeAt)
{
    // The size covers the bytes after the size field; the pad byte comes after and is not counted.
    // Every chunk starts on an even offset, because the RIFF header is 12 bytes and each Close
    // pads, so the parity of out.size() is the chunk's own parity.
    SetU32(out, sizeAt, U32(out.size() - sizeAt - 4));
    if (out.size() % 2)
        out.push_back(0);
}

std::size_t RawRowBytes(int width)
{
    // Rows are rounded up to a multiple of 4 bytes: width 10 takes 12.
    return (static_cast<std::size_t>(width) + 3) / 4 * 4;
}

Bytes EncodeRaw8(int width, int height, const std::uint8_t* indices)
{
    const std::size_t rowBytes = RawRowBytes(width);
    Bytes out;
    out.reserve(rowBytes * static_cast<std::size_t>(height));
    // The bottom row is written first, matching the positive biHeight in strf.
    for (int y = height - 1; y >= 0; --y) {
        const std::uint8_t* row = indices + static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
        out.insert(out.end(), row, row + width);
        // Each row is padded with zero bytes.
        out.insert(out.end(), rowBytes - static_cast<std::size_t>(width), 0);
    }
    return out;
}

// A run is at least 1 pixel and at most 255.
int RunLength(const std::uint8_t* row, int x, int width)
{
    int n = 1;
    while (x + n < width && n < kMaxRun && row[x + n] == row[x])
        ++n;
    return n;
}

void EncodeRleRow(Bytes& out, const std::uint8_t* row, int width)
{
    int x = 0;
    while (x < width) {
        const int run = RunLength(row, x, width);
        // Encoded mode: a count byte, then the index repeated that many times.
        if (run >= kMinAbsolute) {
            out.push_back(static_cast<std::uint8_t>(run));
            out.push_back(row[x]);
            x += run;
            continue;
        }
        // Gather bytes until a run worth encoding starts, the row ends or the
        // count is full.
        int end = x;
        // Stops just before a position where a run of 3 or more begins.
        while (end < width && end - x < kMaxRun && RunLength(row, end, width) < kMinAbsolute)
            ++end;
        const int literal = end - x;
        // Fewer than 3 bytes cannot use absolute mode, so each is written as a run of 1: "A B"
        // becomes 01 A 01 B.
        if (literal < kMinAbsolute) {
            for (int i = x; i < end; ++i) {
                out.push_back(1);
                out.push_back(row[i]);
            }
        } else {
            // Absolute mode: 00, the count, the bytes, and a pad byte when the count is odd. Five
            // bytes take 00 05 b1…b5 00, 8 bytes in all.
            out.push_back(0);
            out.push_back(static_cast<std::uint8_t>(literal));
            out.insert(out.end(), row + x, row + end);
            if (literal % 2)
                out.push_back(0); // absolute runs end on a word boundary
        }
        x = end;
    }
}

// rgb holds count red, green, blue triples. Each entry written is 4 bytes with a zero last byte.
void PutPaletteEntries(Bytes& out, const std::uint8_t* rgb, int count, bool rgbOrder)
{
    for (int i = 0; i < count; ++i) {
        const std::uint8_t* c = rgb + 3 * static_cast<std::size_t>(i);
        if (rgbOrder) { // PALETTEENTRY: red, green, blue, flags
            out.push_back(c[0]);
            out.push_back(c[1]);
            out.push_back(c[2]);
        } else {        // RGBQUAD: blue, green, red, reserved
            out.push_back(c[2]);
            out.push_back(c[1]);
            out.push_back(c[0]);
        }
        out.push_back(0);
    }
}

// The fields are in the order an 'idx1' entry stores them.
struct IndexEntry {
    char tag[4];
    std::uint32_t flags;
    std::uint32_t offset; // from the 'movi' tag
    std::uint32_t size;
};

} // namespace

// Each row ends with 00 00. After the last row, written last because rows go bottom-up, 00 01 ends
// the bitmap instead.
std::vector<std::uint8_t> EncodeRle8(int width, int height, const std::uint8_t* indices)
{
    if (width < 1 || height < 1)
        throw std::invalid_argument("RLE8 frame size below 1");
    Bytes out;
    for (int y = height - 1; y >= 0; --y) {
        EncodeRleRow(out, indices + static_cast<std::size_t>(y) * static_cast<std::size_t>(width), width);
        out.push_back(0);
        out.push_back(y > 0 ? 0 : 1); // end of line, or end of bitmap after the last row
    }
    return out;
}

std::vector<std::uint8_t> EncodeAvi8(int width, int height, int rate, int scale,
                                     const std::vector<std::vector<std::uint8_t>>& frames,
                                     const std::uint8_t* paletteRgb, int paletteCount, bool rle)
{
    // Forwards to the options form with only rle set; every other option is left as Avi8Options
    // constructs it.
    Avi8Options options;
    options.rle = rle;
    return EncodeAvi8(width, height, rate, scale, frames, paletteRgb, paletteCount, options);
}

std::vector<std::uint8_t> EncodeAvi8(int width, int height, int rate, int scale,
                                     const std::vector<std::vector<std::uint8_t>>& frames,
                                     const std::uint8_t* paletteRgb, int paletteCount,
                                     const Avi8Options& options)
{
    if (width < 1 || height < 1)
        throw std::invalid_argument("AVI frame size below 1");
    // The count must be 0 to 256, and a pointer is required whenever the count is above 0.
    if (paletteCount < 0 || paletteCount > kAviPaletteEntries || (paletteCount > 0 && !paletteRgb))
        throw std::invalid_argument("AVI palette of more than 256 colours");
    const std::size_t pixels = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    // Every frame must hold exactly width × height indices.
    for (const auto& frame : frames)
        if (frame.size() != pixels)
            throw std::invalid_argument("AVI frame of the wrong size");
    for (const AviPaletteChange& change : options.paletteChanges) {
        const std::size_t count = change.rgb.size() / 3;
        // A change must be whole triples, at least one, and fit the 256 entries: first 250 with 7
        // colours reaches 257 and throws.
        if (change.rgb.size() % 3 || count < 1 || change.first < 0 ||
            static_cast<std::size_t>(change.first) + count > kAviPaletteEntries)
            throw std::invalid_argument("AVI palette change outside the 256 entries");
    }

    std::vector<Bytes> encoded;
    encoded.reserve(frames.size());
    std::size_t largest = 0;
    for (const auto& frame : frames) {
        encoded.push_back(options.rle ? EncodeRle8(width, height, frame.data())
                                      : EncodeRaw8(width, height, frame.data()));
        // Readers take a run-length frame exactly as long as the uncompressed
        // frame for an uncompressed one (tools stored frames both ways in
        // one stream); give them what they expect.
        if (options.rle && encoded.back().size() == RawRowBytes(width) * static_cast<std::size_t>(height))
            encoded.back() = EncodeRaw8(width, height, frame.data());
        // largest is taken over the final encodings and fills the buffer sizes and, for RLE,
        // biSizeImage.
        largest = std::max(largest, encoded.back().size());
    }
    const std::uint32_t framesCount = U32(frames.size());
    // Example: scale 1 and rate 25 give 1,000,000 × 1 / 25 = 40,000 µs. A rate of 0 writes 0.
    const std::uint32_t usPerFrame =
        rate > 0 ? static_cast<std::uint32_t>(std::min<std::uint64_t>(
                       1000000ull * static_cast<std::uint32_t>(scale) / static_cast<std::uint32_t>(rate),
                       std::numeric_limits<std::uint32_t>::max()))
                 : 0;
    const std::uint32_t imageBytes =
        options.rle ? U32(largest) : U32(RawRowBytes(width) * static_cast<std::size_t>(height));

    Bytes out;
    const std::size_t riff = Open(out, "RIFF", "AVI ");

    const std::size_t hdrl = Open(out, "LIST", "hdrl");
    const std::size_t avih = Open(out, "avih");
    PutU32(out, usPerFrame);
    // Example: largest 5,000 at rate 25, scale 1 gives 125,000. A scale of 0 is treated as 1.
    PutU32(out, rate > 0 ? static_cast<std::uint32_t>(std::min<std::uint64_t>(
                               static_cast<std::uint64_t>(largest) * static_cast<std::uint32_t>(rate) /
                                   std::max<std::uint32_t>(1, static_cast<std::uint32_t>(scale)),
                               std::numeric_limits<std::uint32_t>::max()))
                         : 0);         // dwMaxBytesPerSec, a hint: kept to 32 bits
    PutU32(out, 0);                    // dwPaddingGranularity
    // AVIF_HASINDEX is set only when 'idx1' will be written.
    PutU32(out, options.index ? kAvifHasIndex : 0);
    PutU32(out, framesCount);          // dwTotalFrames
    PutU32(out, 0);                    // dwInitialFrames
    PutU32(out, 1);                    // dwStreams
    PutU32(out, U32(largest));         // dwSuggestedBufferSize
    PutU32(out, static_cast<std::uint32_t>(width));
    PutU32(out, static_cast<std::uint32_t>(height));
    for (int i = 0; i < 4; ++i)
        PutU32(out, 0);                // dwReserved
    Close(out, avih);

    const std::size_t strl = Open(out, "LIST", "strl");
    const std::size_t strh = Open(out, "strh");
    PutTag(out, "vids");
    if (options.rle)
        PutTag(out, "mrle");
    else
        PutU32(out, 0);                // fccHandler: the default for uncompressed frames
    // The flag is set when any change is given, even one whose frame matches no frame.
    PutU32(out, options.paletteChanges.empty() ? 0 : 0x10000); // AVISF_VIDEO_PALCHANGES
    PutU16(out, 0);                    // wPriority
    PutU16(out, 0);                    // wLanguage
    PutU32(out, 0);                    // dwInitialFrames
    PutU32(out, static_cast<std::uint32_t>(scale));
    PutU32(out, static_cast<std::uint32_t>(rate));
    PutU32(out, 0);                    // dwStart
    PutU32(out, framesCount);          // dwLength
    PutU32(out, U32(largest));         // dwSuggestedBufferSize
    PutU32(out, 0xFFFFFFFFu);          // dwQuality: the default
    PutU32(out, 0);                    // dwSampleSize: frames vary in size
    PutU16(out, 0);                    // rcFrame left, top, right, bottom
    PutU16(out, 0);
    PutU16(out, static_cast<std::uint32_t>(width));
    PutU16(out, static_cast<std::uint32_t>(height));
    Close(out, strh);

    const std::size_t strf = Open(out, "strf");
    // A 40-byte BITMAPINFOHEADER, followed by the palette.
    PutU32(out, kInfoHeaderSize);
    PutU32(out, static_cast<std::uint32_t>(width));
    PutU32(out, static_cast<std::uint32_t>(height)); // positive: bottom-up
    PutU16(out, 1);                    // biPlanes
    PutU16(out, 8);                    // biBitCount
    PutU32(out, options.rle ? kBiRle8 : kBiRgb);
    PutU32(out, imageBytes);           // biSizeImage
    PutU32(out, 0);                    // biXPelsPerMeter
    PutU32(out, 0);                    // biYPelsPerMeter
    // The palette always has 256 entries, so strf's palette is always 1,024 bytes.
    PutU32(out, kAviPaletteEntries);   // biClrUsed
    PutU32(out, 0);                    // biClrImportant: all
    PutPaletteEntries(out, paletteRgb, paletteCount, false);
    // The entries past paletteCount are filled with zeros.
    out.insert(out.end(), 4 * static_cast<std::size_t>(kAviPaletteEntries - paletteCount), 0);
    Close(out, strf);
    Close(out, strl);
    Close(out, hdrl);

    std::vector<IndexEntry> index;
    const std::size_t movi = Open(out, "LIST", "movi");
    // movi is where the size field goes, so movi + 4 is the 'movi' type tag. The first chunk after
    // it gets offset 4.
    const std::size_t moviTag = movi + 4;
    for (std::size_t f = 0; f < encoded.size(); ++f) {
        // A frame's palette changes come before the frame, in the order given. Changes with a
        // negative frame, or one at or past the frame count, are never written.
        for (const AviPaletteChange& change : options.paletteChanges) {
            if (change.frame < 0 || static_cast<std::size_t>(change.frame) != f)
                continue;
            const int count = static_cast<int>(change.rgb.size() / 3);
            const std::size_t at = out.size();
            const std::size_t pc = Open(out, "00pc");
            out.push_back(static_cast<std::uint8_t>(change.first));
            // Casting to a byte turns 256 into 0, so a full palette from entry 0 is written 00 00.
            out.push_back(static_cast<std::uint8_t>(count)); // 256 is written as 0
            PutU16(out, 0);                                  // wFlags
            PutPaletteEntries(out, change.rgb.data(), count, true);
            // The index size is the data bytes without the 8-byte header, taken before Close pads.
            index.push_back({{'0', '0', 'p', 'c'}, kAviifNoTime, U32(at - moviTag), U32(out.size() - pc - 4)});
            Close(out, pc);
        }
        const std::size_t at = out.size();
        const std::size_t dc = Open(out, "00dc");
        out.insert(out.end(), encoded[f].begin(), encoded[f].end());
        // Every frame is complete in itself, so each is marked a keyframe.
        index.push_back({{'0', '0', 'd', 'c'}, kAviifKeyframe, U32(at - moviTag), U32(encoded[f].size())});
        Close(out, dc);
    }
    Close(out, movi);

    // 'idx1' follows 'movi' inside the RIFF.
    if (options.index) {
        const std::size_t idx1 = Open(out, "idx1");
        for (const IndexEntry& e : index) {
            out.insert(out.end(), e.tag, e.tag + 4);
            PutU32(out, e.flags);
            PutU32(out, e.offset);
            PutU32(out, e.size);
        }
        Close(out, idx1);
    }
    // The RIFF is closed last, so its size covers every chunk, the index included.
    Close(out, riff);
    return out;
}

} // namespace korrin
