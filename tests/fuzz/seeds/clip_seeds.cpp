// launcher_clip_fuzz: small AVI files from our own writer, one for each path
// the clip control takes (uncompressed and run-length frames, palette
// changes, no index, frames smaller than, equal to and larger than the
// 321 x 241 area, rates of zero, huge and tiny).
#include "seeds.h"

#include "avi_write.h"

#include <cstdint>
#include <string>
#include <vector>

namespace {

using seeds::Bytes;

struct ClipSeed {
    const char* name;
    int width;
    int height;
    int frames;
    int rate;
    int scale;
    bool rle;
    bool index = true;
    bool paletteChanges = false;
    bool flat = false;  // wide bands only: a large frame in a small file
};

const ClipSeed kSeeds[] = {
    {"raw_small", 7, 5, 3, 15, 1, false},
    {"rle_mixed", 33, 17, 4, 15, 1, true},
    {"rle_area", 321, 241, 2, 15, 1, true, true, false, true},
    {"rle_larger_than_area", 400, 300, 2, 10, 1, true, true, false, true},
    {"rle_palette_changes", 16, 8, 3, 15, 1, true, true, true},
    {"raw_palette_changes_no_index", 9, 9, 3, 15, 1, false, false, true},
    {"raw_no_index", 9, 9, 2, 15, 1, false, false},
    {"rle_rate_zero", 12, 6, 2, 0, 1, true},
    {"rle_rate_huge", 12, 6, 2, 1000000000, 1, true},
    {"rle_rate_tiny", 12, 6, 2, 1, 1000, true},
    {"raw_one_frame", 5, 3, 1, 15, 1, false},
};

// Bands, runs and a little noise: something for every run-length case.
// Flat frames have wide bands alone.
Bytes Frame(int width, int height, int frame, bool flat)
{
    Bytes px(static_cast<size_t>(width) * static_cast<size_t>(height));
    uint32_t noise = 12345u + static_cast<uint32_t>(frame);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            noise = noise * 1103515245u + 12345u;
            uint8_t v = static_cast<uint8_t>((x + frame * 3) / 9 + y / 5);
            if (flat)
                v = static_cast<uint8_t>(y / 16 + (x > width / 2 ? frame : 0));
            else if (y % 7 == 3)
                v = static_cast<uint8_t>(noise >> 24);
            px[static_cast<size_t>(y) * width + x] = v;
        }
    }
    return px;
}

Bytes Palette(int shift)
{
    Bytes rgb(3 * 256);
    for (int i = 0; i < 256; ++i) {
        rgb[3 * i] = static_cast<uint8_t>(i + shift);
        rgb[3 * i + 1] = static_cast<uint8_t>(i * 3 + shift);
        rgb[3 * i + 2] = static_cast<uint8_t>(255 - i);
    }
    return rgb;
}

}  // namespace

namespace seeds {

std::vector<Seed> ClipSeeds()
{
    std::vector<Seed> corpus;
    const Bytes palette = Palette(0);
    for (const ClipSeed& seed : kSeeds) {
        std::vector<Bytes> frames;
        for (int f = 0; f < seed.frames; ++f)
            frames.push_back(Frame(seed.width, seed.height, f, seed.flat));
        korrin::Avi8Options options;
        options.rle = seed.rle;
        options.index = seed.index;
        if (seed.paletteChanges) {
            const Bytes second = Palette(90);
            options.paletteChanges.push_back({1, 0, second});
            options.paletteChanges.push_back({2, 10, Bytes(second.begin(), second.begin() + 3 * 20)});
        }
        corpus.push_back({std::string(seed.name) + ".avi",
                          korrin::EncodeAvi8(seed.width, seed.height, seed.rate, seed.scale, frames, palette.data(),
                                             256, options)});
    }
    return corpus;
}

}  // namespace seeds
