/*
 * Decodes Windows bitmap files into top-down RGBA images, refusing malformed input by throwing
 * Malformed, which only NeededSize and Decode catch. ReadGeometry checks the file header and the
 * info header's size, dimensions, depth and compression, and ReadHeader adds bit-field masks and
 * the palette on top of it. Decode then hands the header to DecodeUncompressed or DecodeRle, both
 * of which write through Canvas, which flips bottom-up rows. Every byte is read through Bytes,
 * which fails past the end of the span. NeededSize runs ReadGeometry alone on the file's start to
 * bound how many bytes the whole picture may need.
 */
#include "vb/bmp.h"

#include <array>
#include <bit>
#include <algorithm>
#include <cstddef>
#include <cstring>

namespace vb::bmp {

namespace {

// These are the values of the info header's compression field; the core header has no such field,
// so it stays kRgb.
constexpr uint32_t kRgb = 0;
constexpr uint32_t kRle8 = 1;
constexpr uint32_t kRle4 = 2;
constexpr uint32_t kBitFields = 3;

// The info header starts right after this 14-byte file header, at offset 14.
constexpr size_t kFileHeaderSize = 14;
// Where the pixel data may begin at the latest: after the longest headers,
// bit-field masks and palette (kHeadBytes), and a colour profile a writer may
// put before the pixels (such profiles run to a few kilobytes; 1 MiB is far
// above any).
constexpr uint64_t kMaxPixelOffset = kHeadBytes + (uint64_t{1} << 20);

// why points to a string literal, so it stays valid after the throw is caught.
struct Malformed {
    const char* why;
};

[[noreturn]] void Fail(const char* why)
{
    throw Malformed{why};
}

// Little-endian reads, each checked against the end of the file.
class Bytes {
public:
    explicit Bytes(std::span<const uint8_t> data) : data_(data) {}

    size_t size() const { return data_.size(); }
    // Comparing count against size - offset, after checking offset <= size, cannot overflow the
    // way offset + count could for huge offsets.
    bool Has(uint64_t offset, uint64_t count) const { return offset <= data_.size() && count <= data_.size() - offset; }

    uint8_t U8(uint64_t offset) const
    {
        Need(offset, 1);
        return data_[offset];
    }
    uint16_t U16(uint64_t offset) const
    {
        Need(offset, 2);
        return static_cast<uint16_t>(data_[offset] | data_[offset + 1] << 8);
    }
    uint32_t U32(uint64_t offset) const
    {
        Need(offset, 4);
        return static_cast<uint32_t>(data_[offset]) | static_cast<uint32_t>(data_[offset + 1]) << 8 |
               static_cast<uint32_t>(data_[offset + 2]) << 16 | static_cast<uint32_t>(data_[offset + 3]) << 24;
    }
    // Reinterprets the four bytes as two's complement, so the top-down sign of a height survives.
    int32_t I32(uint64_t offset) const { return static_cast<int32_t>(U32(offset)); }

private:
    void Need(uint64_t offset, uint64_t count) const
    {
        if (!Has(offset, count))
            Fail("read past the end of the file");
    }
    std::span<const uint8_t> data_;
};

using Rgba = std::array<uint8_t, 4>;

// One colour channel described by a bit-field mask.
struct Channel {
    uint32_t mask = 0;
    int shift = 0;
    uint32_t max = 0;

    // Shift is the mask's trailing zero count and max the mask shifted down; the mask is
    // contiguous exactly when max + 1 is a power of two. 0x03E0 gives shift 5 and max 31, which
    // passes; 0x5 gives max 5, and 5 & 6 is nonzero, so it fails.
    static Channel From(uint32_t mask)
    {
        Channel c;
        c.mask = mask;
        if (mask == 0)
            return c;
        c.shift = std::countr_zero(mask);
        c.max = mask >> c.shift;
        if ((c.max & (c.max + 1)) != 0)
            Fail("a bit-field mask is not contiguous");
        return c;
    }
    uint8_t Of(uint32_t pixel) const
    {
        const uint64_t v = (pixel & mask) >> shift;
        // Scales to 0..255 with rounding: a 5-bit value of 16 gives (4080 + 15) / 31 = 132. It
        // divides by max, so it must only be called on a nonzero mask; callers check alpha.mask
        // first.
        return static_cast<uint8_t>((v * 255 + max / 2) / max);
    }
};

struct Header {
    uint32_t headerSize = 0;
    int64_t width = 0;
    int64_t height = 0;  // always positive here
    bool topDown = false;
    int bitCount = 0;
    uint32_t compression = kRgb;
    uint64_t pixelOffset = 0;
    std::vector<Rgba> palette;
    Channel red, green, blue, alpha;
};

// The file header and the info header's size, depth and compression, with
// their checks: what the rest of the file can need follows from these.
Header ReadGeometry(const Bytes& file, const Limits& limits)
{
    // At least 18 bytes are needed so the info header's size at offset 14 can be read.
    if (file.size() < kFileHeaderSize + 4 || file.U8(0) != 'B' || file.U8(1) != 'M')
        Fail("not a bitmap file");
    Header h;
    h.pixelOffset = file.U32(10);
    h.headerSize = file.U32(14);
    const uint32_t size = h.headerSize;
    if (size != 12 && size != 40 && size != 52 && size != 56 && size != 108 && size != 124)
        Fail("unknown info header size");
    if (!file.Has(kFileHeaderSize, size))
        Fail("info header cut off");

    int planes = 0;
    // The core header holds 16-bit unsigned width and height, so neither can be negative or
    // top-down.
    if (size == 12) {
        h.width = file.U16(18);
        h.height = file.U16(20);
        planes = file.U16(22);
        h.bitCount = file.U16(24);
        if (h.bitCount != 1 && h.bitCount != 4 && h.bitCount != 8 && h.bitCount != 24)
            Fail("bit count not allowed with the core header");
    } else {
        h.width = file.I32(18);
        const int32_t height = file.I32(22);
        // INT32_MIN is refused because its negation would not fit; the 64-bit negation below is
        // then exact.
        if (height == INT32_MIN)
            Fail("height out of range");
        h.topDown = height < 0;
        h.height = height < 0 ? -int64_t{height} : height;
        planes = file.U16(26);
        h.bitCount = file.U16(28);
        h.compression = file.U32(30);
    }

    if (planes != 1)
        Fail("planes is not 1");
    if (h.width <= 0 || h.height <= 0)
        Fail("empty or negative size");
    // Both sides are at most MaxDimension, so the int64 product cannot overflow. With the
    // defaults, 16384 by 16384 passes the side check but is refused by the pixel limit, before
    // anything is allocated.
    if (h.width > limits.MaxDimension || h.height > limits.MaxDimension || h.width * h.height > limits.MaxPixels)
        Fail("picture too large");

    const int bits = h.bitCount;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
        Fail("unknown bit count");
    switch (h.compression) {
    case kRgb: break;
    case kRle8:
        if (bits != 8)
            Fail("RLE8 needs 8 bits per pixel");
        break;
    case kRle4:
        if (bits != 4)
            Fail("RLE4 needs 4 bits per pixel");
        break;
    case kBitFields:
        if (bits != 16 && bits != 32)
            Fail("bit fields need 16 or 32 bits per pixel");
        break;
    default: Fail("unknown compression");
    }
    if (h.topDown && (h.compression == kRle8 || h.compression == kRle4))
        Fail("top-down RLE picture");
    return h;
}

Header ReadHeader(const Bytes& file, const Limits& limits)
{
    Header h = ReadGeometry(file, limits);
    const uint32_t size = h.headerSize;
    const int bits = h.bitCount;
    // The colours-used field is at offset 46 (14 + 32) and only exists when there is an info
    // header rather than a core header.
    const uint32_t colorsUsed = size == 12 ? 0 : file.U32(46);
    // Core palette entries are 3 bytes (blue, green, red); the others are 4 bytes with a fourth
    // byte that is ignored.
    const size_t entrySize = size == 12 ? 3 : 4;
    uint64_t paletteOffset = kFileHeaderSize + size;

    if (h.compression == kBitFields) {
        // The masks sit right after a 40-byte header and push the palette 12 bytes later; in
        // larger headers they lie inside the header itself.
        uint64_t masks = kFileHeaderSize + 40;
        if (size == 40) {
            if (!file.Has(masks, 12))
                Fail("bit-field masks cut off");
            paletteOffset += 12;
        }
        h.red = Channel::From(file.U32(masks));
        h.green = Channel::From(file.U32(masks + 4));
        h.blue = Channel::From(file.U32(masks + 8));
        // Only headers of 56 bytes or more carry an alpha mask; otherwise alpha.mask stays 0 and
        // pixels are opaque.
        if (size >= 56)
            h.alpha = Channel::From(file.U32(masks + 12));
        if (h.red.mask == 0 || h.green.mask == 0 || h.blue.mask == 0)
            Fail("empty bit-field mask");
        if (bits == 16 && ((h.red.mask | h.green.mask | h.blue.mask | h.alpha.mask) >> 16) != 0)
            Fail("bit-field mask wider than the pixel");
    } else if (bits == 16) {
        // Without bit fields, 16 bits means 5-5-5 RGB with the top bit unused.
        h.red = Channel::From(0x7C00);
        h.green = Channel::From(0x03E0);
        h.blue = Channel::From(0x001F);
    }

    // This check also guarantees that pixelOffset - paletteOffset below cannot underflow.
    if (h.pixelOffset < paletteOffset || h.pixelOffset > file.size())
        Fail("pixel data offset outside the file");

    if (bits <= 8) {
        // For example, 8 bits with colorsUsed 16 gives 16 entries; if only 40 bytes lie before the
        // pixels, the count drops to 10, and indices from 10 up show black.
        uint64_t count = uint64_t{1} << bits;
        if (colorsUsed != 0 && colorsUsed < count)
            count = colorsUsed;
        // A palette ends where the pixels begin, whatever the count says.
        count = std::min<uint64_t>(count, (h.pixelOffset - paletteOffset) / entrySize);
        if (!file.Has(paletteOffset, count * entrySize))
            Fail("palette cut off");
        h.palette.resize(count);
        for (uint64_t i = 0; i < count; ++i) {
            const uint64_t at = paletteOffset + i * entrySize;
            h.palette[i] = Rgba{file.U8(at + 2), file.U8(at + 1), file.U8(at), 255};
        }
    }
    return h;
}

class Canvas {
public:
    // Width and height were limited in ReadGeometry, so the buffer size fits. A 10-pixel fill
    // copies 4, 8 and 16 bytes, then min(32, 8) = 8; each copy's source and destination never
    // overlap.
    Canvas(const Header& h, Rgba background)
        : width_(static_cast<size_t>(h.width)), height_(static_cast<size_t>(h.height)), topDown_(h.topDown)
    {
        image_.Width = static_cast<int>(h.width);
        image_.Height = static_cast<int>(h.height);
        // One pixel, then copies of what is filled so far: large pictures
        // from small RLE files fill fast.
        std::vector<uint8_t>& rgba = image_.Rgba;
        rgba.resize(width_ * height_ * 4);
        std::copy(background.begin(), background.end(), rgba.begin());
        for (size_t filled = 4; filled < rgba.size(); filled *= 2)
            std::memcpy(rgba.data() + filled, rgba.data(), std::min(filled, rgba.size() - filled));
    }

    // Row y in the file's order, which is bottom-up unless top-down.
    void Set(size_t x, size_t fileRow, const Rgba& c)
    {
        // Nothing is bounds-checked here: callers keep x below the width and fileRow below the
        // height. fileRow 0 of a bottom-up file lands on row height - 1.
        const size_t y = topDown_ ? fileRow : height_ - 1 - fileRow;
        std::copy(c.begin(), c.end(), image_.Rgba.begin() + static_cast<std::ptrdiff_t>((y * width_ + x) * 4));
    }

    // The image is moved out, so each Canvas is taken only once.
    Image Take() { return std::move(image_); }

private:
    size_t width_;
    size_t height_;
    bool topDown_;
    Image image_;
};

Rgba PaletteColor(const Header& h, uint32_t index)
{
    // This also covers depths above 8 bits, whose palette is left empty.
    return index < h.palette.size() ? h.palette[index] : Rgba{0, 0, 0, 255};
}

Image DecodeUncompressed(const Bytes& file, const Header& h)
{
    const uint64_t width = static_cast<uint64_t>(h.width);
    const uint64_t height = static_cast<uint64_t>(h.height);
    const uint64_t rowBits = width * static_cast<uint64_t>(h.bitCount);
    // Rows are padded to 4 bytes: 5 pixels at 24 bits is 120 bits, giving a 16-byte stride, while
    // the last row needs only 15 bytes. Height is at least 1, so height - 1 cannot underflow.
    const uint64_t stride = (rowBits + 31) / 32 * 4;
    const uint64_t lastRow = (rowBits + 7) / 8;
    if (!file.Has(h.pixelOffset, stride * (height - 1) + lastRow))
        Fail("pixel data cut off");

    Canvas canvas(h, Rgba{0, 0, 0, 255});
    for (uint64_t row = 0; row < height; ++row) {
        const uint64_t at = h.pixelOffset + row * stride;
        for (uint64_t x = 0; x < width; ++x) {
            Rgba c;
            switch (h.bitCount) {
            // At 1 bit, pixels come from the most significant bit first; at 4 bits, from the high
            // nibble first.
            case 1: c = PaletteColor(h, (file.U8(at + x / 8) >> (7 - x % 8)) & 1); break;
            case 4: c = PaletteColor(h, (file.U8(at + x / 2) >> (x % 2 == 0 ? 4 : 0)) & 15); break;
            case 8: c = PaletteColor(h, file.U8(at + x)); break;
            case 16: {
                const uint32_t p = file.U16(at + x * 2);
                c = Rgba{h.red.Of(p), h.green.Of(p), h.blue.Of(p), h.alpha.mask ? h.alpha.Of(p) : uint8_t{255}};
                break;
            }
            case 24: c = Rgba{file.U8(at + x * 3 + 2), file.U8(at + x * 3 + 1), file.U8(at + x * 3), 255}; break;
            default: {
                const uint64_t p32 = at + x * 4;
                if (h.compression == kBitFields) {
                    const uint32_t p = file.U32(p32);
                    c = Rgba{h.red.Of(p), h.green.Of(p), h.blue.Of(p), h.alpha.mask ? h.alpha.Of(p) : uint8_t{255}};
                } else {
                    // At 32 bits without bit fields, bytes are blue, green, red and an ignored
                    // fourth byte, and alpha is always 255.
                    c = Rgba{file.U8(p32 + 2), file.U8(p32 + 1), file.U8(p32), 255};
                }
                break;
            }
            }
            canvas.Set(x, row, c);
        }
    }
    return canvas.Take();
}

Image DecodeRle(const Bytes& file, const Header& h)
{
    const bool four = h.compression == kRle4;
    const uint64_t width = static_cast<uint64_t>(h.width);
    const uint64_t height = static_cast<uint64_t>(h.height);
    // Pixels the stream never reaches keep palette entry 0.
    Canvas canvas(h, PaletteColor(h, 0));

    uint64_t x = 0;
    uint64_t y = 0;
    uint64_t at = h.pixelOffset;
    // How many pixels of a run land in the picture. Some writers encode the
    // padding of each row up to a whole word as well, so a run that ends past
    // the row's end is cut there; a run above the picture has nowhere to go.
    auto place = [&](uint64_t count) -> uint64_t {
        if (y >= height)
            Fail("RLE run past the picture");
        return std::min(count, width - x);
    };
    // Fewer than two bytes left ends decoding, so a stream without its end-of-bitmap mark is still
    // accepted.
    while (file.Has(at, 2)) {
        const uint8_t count = file.U8(at);
        const uint8_t value = file.U8(at + 1);
        at += 2;
        if (count > 0) {
            const uint64_t shown = place(count);
            for (uint64_t k = 0; k < shown; ++k) {
                // An encoded RLE4 run alternates the high and low nibbles of value, starting with
                // the high one.
                const uint32_t index = four ? ((k % 2 == 0) ? value >> 4 : value & 15) : value;
                canvas.Set(x++, y, PaletteColor(h, index));
            }
            continue;
        }
        if (value == 0) {  // end of line
            x = 0;
            ++y;
            // y may equal height after the last row's end of line; a later run then fails in
            // place.
            if (y > height)
                Fail("RLE line past the picture");
        } else if (value == 1) {  // end of bitmap
            break;
        } else if (value == 2) {  // delta
            if (!file.Has(at, 2))
                Fail("RLE delta cut off");
            x += file.U8(at);
            y += file.U8(at + 1);
            at += 2;
            if (x > width || y > height)
                Fail("RLE delta past the picture");
        } else {  // absolute run of `value` pixels
            // The stream advances by the full run's bytes even when place drops pixels past the
            // row's end. Runs are padded to an even byte count: an RLE8 absolute run of 5 pixels
            // advances 6 bytes.
            const uint64_t bytes = four ? (value + 1u) / 2 : value;
            if (!file.Has(at, bytes))
                Fail("RLE absolute run cut off");
            const uint64_t shown = place(value);
            for (uint64_t k = 0; k < shown; ++k) {
                const uint32_t index = four ? (file.U8(at + k / 2) >> (k % 2 == 0 ? 4 : 0)) & 15 : file.U8(at + k);
                canvas.Set(x++, y, PaletteColor(h, index));
            }
            at += bytes + (bytes & 1);
        }
    }
    return canvas.Take();
}

}  // namespace

uint64_t NeededSize(std::span<const uint8_t> start, const Limits& limits)
{
    try {
        const Header h = ReadGeometry(Bytes(start), limits);
        // Returning only what was given makes the caller read no further; Decode then refuses the
        // file by the offset check in ReadHeader.
        if (h.pixelOffset > kMaxPixelOffset)
            return start.size();  // refused all the same: nothing more to read
        const uint64_t width = static_cast<uint64_t>(h.width);
        const uint64_t height = static_cast<uint64_t>(h.height);
        uint64_t data = 0;
        if (h.compression == kRle8 || h.compression == kRle4) {
            // The longest stream a writer makes: a command of up to four
            // bytes (a one-pixel run, a one-pixel delta) for every pixel, an
            // end of line for every row and the end of the picture.
            data = 4 * width * height + 2 * height + 2;
        } else {
            // This counts every row at full stride, padding included, so it is at least what
            // DecodeUncompressed checks for.
            data = (width * static_cast<uint64_t>(h.bitCount) + 31) / 32 * 4 * height;
        }
        return h.pixelOffset + data;
    } catch (const Malformed&) {
        return start.size();
    }
}

// why is written only on failure and left untouched on success.
std::optional<Image> Decode(std::span<const uint8_t> data, std::string* why, const Limits& limits)
{
    try {
        const Bytes file(data);
        const Header h = ReadHeader(file, limits);
        if (h.compression == kRle8 || h.compression == kRle4)
            return DecodeRle(file, h);
        return DecodeUncompressed(file, h);
    } catch (const Malformed& m) {
        if (why)
            *why = m.why;
        return std::nullopt;
    }
}

}  // namespace vb::bmp
