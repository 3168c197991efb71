#include "rlesprite.h"

#include <algorithm>
#include <cstdint>

#include "gfwrite.h"

namespace {

constexpr std::uint8_t kLiteralLast = 0x7F;
constexpr std::uint8_t kRepeatBias = 0x7C;
constexpr std::uint8_t kEndOfRow = 0xFE;
constexpr std::uint8_t kEndOfSprite = 0xFF;
constexpr int kMirrorRowMax = 256;

enum class RowEnd { kRow, kSprite };

// Writes a run's visible part: columns [col, col + length) of the row, held to
// the frame. Keeping rows inside the frame does not depend on the sprite
// keeping to its width.
template <typename PixelAt>
void PutRun(std::uint8_t* row, std::int64_t col, std::int64_t length, PixelAt pixelAt)
{
    const std::int64_t from = std::max<std::int64_t>(col, 0);
    const std::int64_t to = std::min<std::int64_t>(col + length, kFrameWidth);
    for (std::int64_t c = from; c < to; ++c) {
        const std::uint8_t v = pixelAt(c - col);
        if (v != 0)
            row[c] = v;
    }
}

// Draws one stream row straight onto a frame row starting at column x.
RowEnd DrawStraightRow(const std::uint8_t*& s, std::uint8_t* row, std::int32_t x)
{
    std::int64_t col = x;
    for (;;) {
        const std::uint8_t c = *s++;
        if (c == kEndOfSprite)
            return RowEnd::kSprite;
        if (c == kEndOfRow)
            return RowEnd::kRow;
        if (c <= kLiteralLast) {
            const std::int64_t length = c + 1;
            const std::uint8_t* pixels = s;
            PutRun(row, col, length, [pixels](std::int64_t k) { return pixels[k]; });
            s += length;
            col += length;
        } else {
            const std::int64_t length = c - kRepeatBias;
            const std::uint8_t value = *s++;
            PutRun(row, col, length, [value](std::int64_t) { return value; });
            col += length;
        }
    }
}

// Decodes one stream row backwards into a row buffer, then draws it reversed
// so that its pixel k lands on column x + width - 1 - k. A row not closed by
// 0xFE is not drawn.
RowEnd DrawMirroredRow(const std::uint8_t*& s, std::uint8_t* row, std::int32_t x, std::int32_t width)
{
    std::uint8_t buffer[kMirrorRowMax];
    int n = 0;
    // Pixels past the buffer's 256 are dropped rather than written below it.
    const auto push = [&buffer, &n](std::uint8_t v) {
        if (n < kMirrorRowMax)
            buffer[kMirrorRowMax - 1 - n++] = v;
    };
    for (;;) {
        const std::uint8_t c = *s++;
        if (c == kEndOfSprite)
            return RowEnd::kSprite;
        if (c == kEndOfRow)
            break;
        if (c <= kLiteralLast) {
            const int length = c + 1;
            for (int k = 0; k < length; ++k)
                push(s[k]);
            s += length;
        } else {
            const int length = c - kRepeatBias;
            const std::uint8_t value = *s++;
            for (int k = 0; k < length; ++k)
                push(value);
        }
    }

    const std::uint8_t* reversed = buffer + kMirrorRowMax - n;
    const std::int64_t pad = std::int64_t{width} - n;
    const std::int64_t visible = std::min<std::int64_t>(std::int64_t{kFrameWidth} - x, width);
    // Reversed pixel j goes to column x + pad + j, for j below visible - pad;
    // those left of column 0 are skipped.
    const std::int64_t first = std::max<std::int64_t>(0, -(x + pad));
    for (std::int64_t j = first; j < visible - pad; ++j) {
        const std::uint8_t v = reversed[j];
        if (v != 0)
            row[x + pad + j] = v;
    }
    return RowEnd::kRow;
}

// Parses one row without drawing it.
RowEnd SkipRow(const std::uint8_t*& s)
{
    for (;;) {
        const std::uint8_t c = *s++;
        if (c == kEndOfSprite)
            return RowEnd::kSprite;
        if (c == kEndOfRow)
            return RowEnd::kRow;
        s += c <= kLiteralLast ? c + 1 : 1;
    }
}

template <bool kFlipY, bool kMirrorX>
void DrawRleForm(std::int32_t x, std::int32_t y, const RleSprite* size, const std::uint8_t* codes)
{
    const std::int32_t width = size->width;
    const std::int32_t height = size->height;
    // Wholly outside: nothing of the stream is read.
    if (x >= kFrameWidth || y >= kFrameHeight || std::int64_t{x} + width <= 0 || std::int64_t{y} + height <= 0)
        return;

    const std::int64_t rowStep = kFlipY ? -1 : 1;
    std::int64_t frameRow = kFlipY ? std::int64_t{y} + height - 1 : y;
    const auto outside = [](std::int64_t r) { return r < 0 || r >= kFrameHeight; };
    const std::uint8_t* s = codes;

    // Rows outside the frame on the side where drawing starts are parsed only.
    while (outside(frameRow)) {
        if (SkipRow(s) == RowEnd::kSprite)
            return;
        frameRow += rowStep;
    }
    for (;;) {
        std::uint8_t* row = BackBuffer + frameRow * kFrameWidth;
        const RowEnd end = kMirrorX ? DrawMirroredRow(s, row, x, width) : DrawStraightRow(s, row, x);
        if (end == RowEnd::kSprite)
            return;
        frameRow += rowStep;
        if (outside(frameRow))
            return;
    }
}

}  // namespace

void DrawRle(std::int32_t x, std::int32_t y, const RleSprite* size, const std::uint8_t* codes)
{
    DrawRleForm<false, false>(x, y, size, codes);
}

void DrawRleMirrorX(std::int32_t x, std::int32_t y, const RleSprite* size, const std::uint8_t* codes)
{
    DrawRleForm<false, true>(x, y, size, codes);
}

void DrawRleFlipY(std::int32_t x, std::int32_t y, const RleSprite* size, const std::uint8_t* codes)
{
    DrawRleForm<true, false>(x, y, size, codes);
}

void DrawRleFlipXY(std::int32_t x, std::int32_t y, const RleSprite* size, const std::uint8_t* codes)
{
    DrawRleForm<true, true>(x, y, size, codes);
}
