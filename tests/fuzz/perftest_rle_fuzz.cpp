// Fuzzes the four run-length sprite routines with well-formed streams: rows
// of at most width pixels (256 for the mirrored forms), each closed by 0xFE,
// at most height rows, 0xFF at the end, sprites at most 600 wide. The fuzz
// input chooses the form, the position, the size and the runs. The stream
// and the frame are blocks of exactly their own size, and the frame is
// checked against a per-pixel model of where each form puts a pixel.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "gfwrite.h"
#include "rlesprite.h"

namespace {

constexpr std::uint8_t kBackground = 0xEE;

class Input {
public:
    Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    bool Empty() const { return at_ >= size_; }
    std::uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
    std::uint32_t Bits16() { return Byte() | static_cast<std::uint32_t>(Byte()) << 8; }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

std::unique_ptr<std::uint8_t[]> g_frame;
std::vector<std::uint8_t> g_expected;

using DrawFn = void (*)(std::int32_t, std::int32_t, const RleSprite*, const std::uint8_t*);

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (!g_frame) {
        g_frame.reset(new std::uint8_t[kFrameWidth * kFrameHeight]);
        BackBuffer = g_frame.get();
        g_expected.resize(kFrameWidth * kFrameHeight);
    }
    Input in(data, size);
    const int form = in.Byte() & 3;
    const bool mirrorX = (form & 1) != 0;
    const bool flipY = (form & 2) != 0;
    const DrawFn draw[4] = {DrawRle, DrawRleMirrorX, DrawRleFlipY, DrawRleFlipXY};

    const std::int32_t width = 1 + static_cast<std::int32_t>(in.Bits16() % (mirrorX ? 256 : 600));
    const std::int32_t height = 1 + static_cast<std::int32_t>(in.Bits16() % 400);
    const std::int32_t x = static_cast<std::int32_t>(in.Bits16() % 1400) - 700;
    const std::int32_t y = static_cast<std::int32_t>(in.Bits16() % 1000) - 500;

    // Runs from the input; the model records every pixel with its row and
    // column in the sprite.
    std::vector<std::uint8_t> stream;
    std::memset(g_expected.data(), kBackground, g_expected.size());
    const auto place = [&](int r, int k, std::uint8_t value) {
        const std::int64_t fy = flipY ? std::int64_t{y} + height - 1 - r : std::int64_t{y} + r;
        const std::int64_t fx = mirrorX ? std::int64_t{x} + width - 1 - k : std::int64_t{x} + k;
        if (value != 0 && fx >= 0 && fx < kFrameWidth && fy >= 0 && fy < kFrameHeight)
            g_expected[fy * kFrameWidth + fx] = value;
    };
    const int rows = static_cast<int>(in.Bits16() % (height + 1));
    for (int r = 0; r < rows && !in.Empty(); ++r) {
        int k = 0;
        for (;;) {
            const std::uint8_t code = in.Byte();
            if (code >= 0xFE || in.Empty())
                break;
            const int length = code <= 0x7F ? code + 1 : code - 0x7C;
            if (k + length > width)
                break;
            stream.push_back(code);
            if (code <= 0x7F) {
                for (int i = 0; i < length; ++i) {
                    const std::uint8_t v = in.Byte();
                    stream.push_back(v);
                    place(r, k + i, v);
                }
            } else {
                const std::uint8_t v = in.Byte();
                stream.push_back(v);
                for (int i = 0; i < length; ++i)
                    place(r, k + i, v);
            }
            k += length;
        }
        stream.push_back(0xFE);
    }
    stream.push_back(0xFF);

    std::unique_ptr<std::uint8_t[]> codes(new std::uint8_t[stream.size()]);
    std::copy(stream.begin(), stream.end(), codes.get());
    std::memset(BackBuffer, kBackground, kFrameWidth * kFrameHeight);
    const RleSprite sprite{width, height};
    draw[form](x, y, &sprite, codes.get());
    if (std::memcmp(BackBuffer, g_expected.data(), g_expected.size()) != 0)
        __builtin_trap();
    return 0;
}
