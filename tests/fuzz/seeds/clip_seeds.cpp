// launcher_clip_fuzz: small AVI files from our own writer, one for each path
// the clip control takes (uncompressed and run-length frames, palette
// changes, no index, frames smaller than, equal to and larger than the
// 321 x 241 area, rates of zero, huge and tiny), and one with more streams
// than the one it shows: an H.264 video stream that claims 64 x 64 and a
// sound stream, the way a clip in a codec the control refuses begins.
#include "seeds.h"

#include "avi_write.h"

#include <cstddef>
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

void Put32(Bytes& b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
}

uint32_t Get32(const Bytes& b, size_t at)
{
    return static_cast<uint32_t>(b[at]) | static_cast<uint32_t>(b[at + 1]) << 8 |
           static_cast<uint32_t>(b[at + 2]) << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

void Append(Bytes& b, const char* tag)
{
    b.insert(b.end(), tag, tag + 4);
}

void Append32(Bytes& b, uint32_t v)
{
    b.resize(b.size() + 4);
    Put32(b, b.size() - 4, v);
}

// A 'strl' list: its 56-byte stream header and its format.
Bytes StreamList(const char* type, const char* handler, uint32_t rate, const Bytes& format)
{
    Bytes strh;
    Append(strh, type);
    Append(strh, handler);
    for (uint32_t v : {0u, 0u, 0u, 1u, rate, 0u, 1u, 0u, 0xFFFFFFFFu, 0u, 0u, 0u})
        Append32(strh, v);  // flags .. sample size, then the frame rectangle
    Bytes list;
    Append(list, "LIST");
    Append32(list, static_cast<uint32_t>(4 + 8 + strh.size() + 8 + format.size()));
    Append(list, "strl");
    Append(list, "strh");
    Append32(list, static_cast<uint32_t>(strh.size()));
    list.insert(list.end(), strh.begin(), strh.end());
    Append(list, "strf");
    Append32(list, static_cast<uint32_t>(format.size()));
    list.insert(list.end(), format.begin(), format.end());
    return list;
}

// Our writer's clip with two more streams after its own in the header list
// 'hdrl': their chunks are not there, as a writer that stopped early leaves
// them; the fuzzer makes its own.
Bytes WithMoreStreams(Bytes avi)
{
    Bytes h264;  // BITMAPINFOHEADER: 64 x 64, 24 bits, 'H264'
    for (uint32_t v : {40u, 64u, 64u})
        Append32(h264, v);
    Append32(h264, 1u | 24u << 16);
    Append(h264, "H264");
    for (int i = 0; i < 5; ++i)
        Append32(h264, 0);
    Bytes pcm;  // WAVEFORMATEX: 8-bit mono PCM at 8000 Hz
    Append32(pcm, 1u | 1u << 16);
    Append32(pcm, 8000);
    Append32(pcm, 8000);
    Append32(pcm, 1u | 8u << 16);
    Bytes more = StreamList("vids", "H264", 15, h264);
    const Bytes sound = StreamList("auds", "\0\0\0\0", 8000, pcm);
    more.insert(more.end(), sound.begin(), sound.end());
    // RIFF 'AVI ', LIST (its size) 'hdrl', 'avih' with the stream count 24
    // bytes into it.
    const size_t hdrlEnd = 12 + 8 + Get32(avi, 16);
    avi.insert(avi.begin() + static_cast<std::ptrdiff_t>(hdrlEnd), more.begin(), more.end());
    Put32(avi, 4, Get32(avi, 4) + static_cast<uint32_t>(more.size()));
    Put32(avi, 16, Get32(avi, 16) + static_cast<uint32_t>(more.size()));
    Put32(avi, 24 + 8 + 24, 3);
    return avi;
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
    std::vector<Bytes> frames;
    for (int f = 0; f < 2; ++f)
        frames.push_back(Frame(16, 8, f, false));
    corpus.push_back({"rle_more_streams.avi",
                      WithMoreStreams(korrin::EncodeAvi8(16, 8, 15, 1, frames, palette.data(), 256, true))});
    return corpus;
}

}  // namespace seeds
