// The clip functions that need no decoder: a frame's duration, the
// palette conversion and the copy into the control's area. The launcher
// uses them without loading the clip plugin, and the decoder in the plugin
// uses them too.
#include "vb/clip.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace vb {

std::chrono::microseconds FrameDurationForRate(int64_t num, int64_t den)
{
    if (num <= 0 || den <= 0)
        return kDefaultFrameDuration;
    // den / num seconds, in microseconds, without overflow for any rate.
    const long double us = static_cast<long double>(den) * 1e6L / static_cast<long double>(num);
    const long double low = static_cast<long double>(kMinFrameDuration.count());
    const long double high = static_cast<long double>(kMaxFrameDuration.count());
    return std::chrono::microseconds(static_cast<int64_t>(std::clamp(us, low, high) + 0.5L));
}

void PalettedToRgba(const uint8_t* indices, int stride, int width, int height, const uint32_t* palette,
                    uint8_t* rgba)
{
    uint32_t table[256];
    for (int i = 0; i < 256; ++i) {
        const uint32_t c = palette[i];
        const uint8_t pixel[4] = {static_cast<uint8_t>(c >> 16), static_cast<uint8_t>(c >> 8), static_cast<uint8_t>(c),
                                  255};
        std::memcpy(&table[i], pixel, 4);
    }
    for (int y = 0; y < height; ++y) {
        const uint8_t* src = indices + static_cast<ptrdiff_t>(stride) * y;
        uint8_t* out = rgba + static_cast<size_t>(width) * 4 * static_cast<size_t>(y);
        for (int x = 0; x < width; ++x)
            std::memcpy(out + 4 * static_cast<size_t>(x), &table[src[x]], 4);
    }
}

void CopyIntoArea(const uint8_t* frame, int frameWidth, int frameHeight, uint8_t* area, int areaWidth,
                  int areaHeight)
{
    if (areaWidth <= 0 || areaHeight <= 0)
        return;
    const int coveredWidth = std::clamp(frameWidth, 0, areaWidth);
    const int coveredHeight = std::clamp(frameHeight, 0, areaHeight);
    const size_t areaRow = static_cast<size_t>(areaWidth) * 4;
    const size_t covered = static_cast<size_t>(coveredWidth) * 4;
    for (int y = 0; y < areaHeight; ++y) {
        uint8_t* out = area + areaRow * static_cast<size_t>(y);
        size_t done = 0;
        if (y < coveredHeight && covered > 0) {
            std::memcpy(out, frame + static_cast<size_t>(frameWidth) * 4 * static_cast<size_t>(y), covered);
            done = covered;
        }
        std::memset(out + done, 0, areaRow - done);
    }
}

}  // namespace vb
