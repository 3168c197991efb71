#include "seeds.h"

#include "vb_bmp_test_support.h"

#include <algorithm>

namespace seeds {

namespace {

using namespace bmptest;

// A run-length picture of width x height whose rows are runs of a few
// colours, each row followed by a run over its padding to a whole word, as
// ImageMagick writes them: every such run ends past the row.
Bytes RunsOverThePadding(int width, int height, int bits)
{
    BmpLayout s;
    s.width = width;
    s.height = height;
    s.bitCount = static_cast<uint16_t>(bits);
    s.compression = bits == 8 ? 1 : 2;
    s.palette = Palette(16);
    const int padded = (width + 3) / 4 * 4;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width;) {
            const int run = std::min(width - x, 3 + (x + y) % 5);
            const int colour = (x / 3 + y) % 16;
            s.pixels.push_back(static_cast<uint8_t>(run));
            s.pixels.push_back(static_cast<uint8_t>(bits == 8 ? colour : colour * 17));
            x += run;
        }
        if (padded > width) {
            s.pixels.push_back(static_cast<uint8_t>(padded - width));
            s.pixels.push_back(0);
        }
        s.pixels.push_back(0);
        s.pixels.push_back(static_cast<uint8_t>(y + 1 == height ? 1 : 0));  // end of line, or of the picture
    }
    return Build(s);
}

}  // namespace

std::vector<Seed> BitmapSeeds()
{
    std::vector<Seed> corpus;
    for (const GoodCase& c : GoodCases()) {
        std::string name = c.name;
        for (char& ch : name)
            if (ch == ' ')
                ch = '-';
        corpus.push_back({name + ".bmp", c.file});
    }
    corpus.push_back({"rle8-runs-over-the-padding.bmp", RunsOverThePadding(13, 4, 8)});
    corpus.push_back({"rle4-runs-over-the-padding.bmp", RunsOverThePadding(11, 3, 4)});
    return corpus;
}

}  // namespace seeds
