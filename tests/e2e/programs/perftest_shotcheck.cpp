// Checks a screenshot of KEST_W95 against what the program must show,
// for tests/e2e/kest_*.sh.
//
//   e2e_perftest_shotcheck results|diagnostics <picture.rgb> <width> <height> [fit]
//
// The picture is raw 8-bit RGB (ImageMagick's "rgb:" format). It holds the
// program's 640 x 480 display in its top-left corner, or with "fit" the
// display scaled over the whole picture as large as it goes with its shape
// kept, centred between black bars; each display pixel is then read at the
// centre of the pixels that show it. Checked: black bars; black around the
// 600 x 360 frame at (20, 60); every pixel of the frame one of the pack's
// palette colours (colour 0 black); on the results page the logo at (464, 0)
// of the frame pixel for pixel, the three reference bars in colour 2 ending at
// 235, 279 and 356, and the whole top of the page down to the row of "This
// Machine" (logo, both title lines, the reference rows with their labels and
// scores) pixel for pixel as the program's own fonts draw it; on the
// diagnostics page no logo and no bars.
// Prints "OK" and exits 0, or names the first fault and exits 1.

#include "fonts.h"
#include "gfwrite.h"
#include "optperf.h"
#include "pack/respack_data.h"
#include "respack.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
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

constexpr int kDisplayWidth = 640;
constexpr int kDisplayHeight = 480;

std::vector<std::uint8_t> picture;
int width = 0;
int height = 0;

// Where the display stands in the picture.
struct Placement {
    int x, y, width, height;
};
Placement shown{0, 0, kDisplayWidth, kDisplayHeight};

Rgb PictureAt(int x, int y)
{
    const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 3;
    return Rgb{picture[i], picture[i + 1], picture[i + 2]};
}

// The picture pixel at the centre of those that show display pixel (x, y).
void PictureXY(int x, int y, int* px, int* py)
{
    *px = shown.x + static_cast<int>((2LL * x + 1) * shown.width / (2LL * kDisplayWidth));
    *py = shown.y + static_cast<int>((2LL * y + 1) * shown.height / (2LL * kDisplayHeight));
}

// Display pixel (x, y).
Rgb At(int x, int y)
{
    int px = 0, py = 0;
    PictureXY(x, y, &px, &py);
    return PictureAt(px, py);
}

Placement Fitted()
{
    const double scale = std::min(static_cast<double>(width) / kDisplayWidth,
                                  static_cast<double>(height) / kDisplayHeight);
    const int w = static_cast<int>(std::lround(kDisplayWidth * scale));
    const int h = static_cast<int>(std::lround(kDisplayHeight * scale));
    return Placement{(width - w) / 2, (height - h) / 2, w, h};
}

const unsigned char* palette = nullptr;

Rgb Colour(int index)
{
    if (index == 0)
        return Rgb{0, 0, 0};
    return Rgb{palette[3 * index], palette[3 * index + 1], palette[3 * index + 2]};
}

// (x, y) is a display pixel.
int Fail(const char* what, int x, int y)
{
    int px = 0, py = 0;
    PictureXY(x, y, &px, &py);
    const Rgb c = PictureAt(px, py);
    std::printf("FAIL %s at (%d, %d), picture (%d, %d): %d,%d,%d\n", what, x, y, px, py, c.r, c.g, c.b);
    return 1;
}

int FailPicture(const char* what, int px, int py)
{
    const Rgb c = PictureAt(px, py);
    std::printf("FAIL %s at picture (%d, %d): %d,%d,%d\n", what, px, py, c.r, c.g, c.b);
    return 1;
}

// The frame rows above the "This Machine" row, which alone changes from
// frame to frame, drawn as the results page draws them.
constexpr float kReferenceUnits[3] = {2.83f, 1.93f, 1.25f};
const char* const kRowLabels[4] = {"PRF_P90", "PRF_P166", "PRF_P200", "PRF_THIS"};

int FirstDrawnRow(const std::vector<std::uint8_t>& frame)
{
    for (int y = 0; y < kFrameHeight; ++y)
        for (int x = 0; x < kFrameWidth; ++x)
            if (frame[static_cast<std::size_t>(y * kFrameWidth + x)] != 0)
                return y;
    return kFrameHeight;
}

std::vector<std::uint8_t> StaticTop(int* rows)
{
    std::vector<std::uint8_t> frame(kFrameBytes, 0);
    BackBuffer = frame.data();
    // The row of "This Machine" with the longest bar and the widest score.
    DrawTextSmall(0, 10, 100 + 22 * 3, reinterpret_cast<const char*>(ResPackFind(kRowLabels[3])));
    DrawScoreBar(3, 0.1f);
    *rows = FirstDrawnRow(frame);

    BackBufferClear();
    BlitOpaque(464, 0, 136, 146, ResPackFind("LOGO"));
    DrawTextSmallCentred(0, 16, reinterpret_cast<const char*>(ResPackFind("PRF_TST1")));
    char title[188];
    std::snprintf(title, sizeof title, reinterpret_cast<const char*>(ResPackFind("PRF_TST2")), kVersionText);
    DrawTextSmallCentred(0, 32, title);
    for (int row = 0; row < 3; ++row) {
        DrawTextSmall(0, 10, 100 + 22 * row, reinterpret_cast<const char*>(ResPackFind(kRowLabels[row])));
        DrawScoreBar(row, kReferenceUnits[row]);
    }
    BackBuffer = nullptr;
    return frame;
}

} // namespace

int main(int argc, char** argv)
{
    const bool fit = argc == 6 && std::strcmp(argv[5], "fit") == 0;
    if (argc != 5 && !fit) {
        std::fprintf(stderr, "usage: %s results|diagnostics <picture.rgb> <width> <height> [fit]\n", argv[0]);
        return 2;
    }
    const std::string page = argv[1];
    width = std::atoi(argv[3]);
    height = std::atoi(argv[4]);
    std::ifstream in(argv[2], std::ios::binary);
    picture.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (width < kDisplayWidth || height < kDisplayHeight ||
        picture.size() != static_cast<std::size_t>(width) * height * 3) {
        std::printf("FAIL picture of %zu bytes is not %d x %d RGB of at least 640 x 480\n", picture.size(), width,
                    height);
        return 1;
    }
    ResPackInstall(ResPackData, ResPackSize);
    palette = ResPackFind("SYS_PAL");

    if (fit) {
        shown = Fitted();
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const bool inside = x >= shown.x && x < shown.x + shown.width && y >= shown.y &&
                                    y < shown.y + shown.height;
                if (!inside && !(PictureAt(x, y) == Rgb{0, 0, 0}))
                    return FailPicture("bar not black", x, y);
            }
    }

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
        int rows = 0;
        const std::vector<std::uint8_t> top = StaticTop(&rows);
        for (int y = 0; y < rows; ++y)
            for (int x = 0; x < kFrameWidth; ++x)
                if (!(At(20 + x, 60 + y) == Colour(top[static_cast<std::size_t>(y * kFrameWidth + x)])))
                    return Fail("the page's top (titles, reference rows) differs", 20 + x, 60 + y);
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
