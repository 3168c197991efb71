// Checks a screenshot of KEST_W95 against what the program must show,
// for tests/e2e/kest_*.sh.
//
//   e2e_perftest_shotcheck results|diagnostics <picture.rgb> <width> <height>
//
// The picture is raw 8-bit RGB (ImageMagick's "rgb:" format) with the
// program's 640 x 480 display in its top-left corner. Checked: black around
// the 600 x 360 frame at (20, 60); every pixel of the frame one of the pack's
// palette colours (colour 0 black); on the results page the logo at (464, 0)
// of the frame pixel for pixel, and the three reference bars in colour 2
// ending at 235, 279 and 356; on the diagnostics page no logo and no bars.
// Prints "OK" and exits 0, or names the first fault and exits 1.

#include "pack/respack_data.h"
#include "respack.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace {

struct Rgb {
    int r, g, b;
    bool operator==(const Rgb&) const = default;
};

std::vector<std::uint8_t> picture;
int width = 0;

Rgb At(int x, int y)
{
    const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 3;
    return Rgb{picture[i], picture[i + 1], picture[i + 2]};
}

const unsigned char* palette = nullptr;

Rgb Colour(int index)
{
    if (index == 0)
        return Rgb{0, 0, 0};
    return Rgb{palette[3 * index], palette[3 * index + 1], palette[3 * index + 2]};
}

int Fail(const char* what, int x, int y)
{
    const Rgb c = At(x, y);
    std::printf("FAIL %s at (%d, %d): %d,%d,%d\n", what, x, y, c.r, c.g, c.b);
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s results|diagnostics <picture.rgb> <width> <height>\n", argv[0]);
        return 2;
    }
    const std::string page = argv[1];
    width = std::atoi(argv[3]);
    const int height = std::atoi(argv[4]);
    std::ifstream in(argv[2], std::ios::binary);
    picture.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (width < 640 || height < 480 || picture.size() != static_cast<std::size_t>(width) * height * 3) {
        std::printf("FAIL picture of %zu bytes is not %d x %d RGB of at least 640 x 480\n", picture.size(), width,
                    height);
        return 1;
    }
    ResPackInstall(ResPackData);
    palette = ResPackFind("SYS_PAL");

    std::set<std::uint32_t> colours;
    for (int i = 0; i < 256; ++i) {
        const Rgb c = Colour(i);
        colours.insert(static_cast<std::uint32_t>(c.r << 16 | c.g << 8 | c.b));
    }
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
            const bool inside = x >= 20 && x < 620 && y >= 60 && y < 420;
            const Rgb c = At(x, y);
            if (!inside && !(c == Rgb{0, 0, 0}))
                return Fail("border not black", x, y);
            if (inside && colours.count(static_cast<std::uint32_t>(c.r << 16 | c.g << 8 | c.b)) == 0)
                return Fail("not a palette colour", x, y);
        }

    const unsigned char* logo = ResPackFind("LOGO");
    int logoMatches = 0;
    for (int y = 0; y < 146; ++y)
        for (int x = 0; x < 136; ++x)
            logoMatches += At(20 + 464 + x, 60 + y) == Colour(logo[y * 136 + x]) ? 1 : 0;
    const int bars[3] = {235, 279, 356};
    if (page == "results") {
        if (logoMatches != 136 * 146)
            return Fail("logo differs", 484, 60);
        for (int row = 0; row < 3; ++row) {
            const int y = 100 + 22 * row;
            for (int yy = y - 12; yy <= y; ++yy) {
                for (int x = 140; x <= bars[row]; ++x)
                    if (!(At(20 + x, 60 + yy) == Colour(2)))
                        return Fail("reference bar", 20 + x, 60 + yy);
                if (At(20 + bars[row] + 1, 60 + yy) == Colour(2))
                    return Fail("reference bar too long", 20 + bars[row] + 1, 60 + yy);
            }
        }
    } else if (page == "diagnostics") {
        if (logoMatches == 136 * 146)
            return Fail("logo on the diagnostics page", 484, 60);
        for (int x = 140; x <= 235; ++x)
            if (At(20 + x, 60 + 94) == Colour(2) && At(20 + x, 60 + 116) == Colour(2))
                return Fail("bars on the diagnostics page", 20 + x, 60 + 94);
    } else {
        std::fprintf(stderr, "unknown page %s\n", page.c_str());
        return 2;
    }
    std::printf("OK\n");
    return 0;
}
