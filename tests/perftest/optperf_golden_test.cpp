// Golden frames: the program's own start-up and main loop on the memory
// backend, with a virtual clock that moves 42 ms per pass, drawing results
// frames 0, 1 and 50 and then the diagnostics page. Every frame is compared
// with the checksum that was stored after the pictures (written next to the
// build as PNG files) had been looked at; both routine sets, in the window
// and in full screen, must give the same pictures.

#include "program_test_support.h"

#include "png_write.h"
#include "raster/spans.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using progtest::KeyDown;

std::uint64_t Fnv1a(const std::uint8_t* data, std::size_t size)
{
    std::uint64_t h = 0xcbf29ce484222325ull;
    for (std::size_t i = 0; i < size; ++i) {
        h ^= data[i];
        h *= 0x100000001b3ull;
    }
    return h;
}

// Where the pictures go: the build tree when the tests run under CTest, else
// the directory the test was started in.
const std::string& PictureDir()
{
    static const std::string dir = [] {
        const char* binary = std::getenv("KORRIN_BINARY_DIR");
        std::filesystem::path p = binary != nullptr ? std::filesystem::path(binary) / "golden-frames"
                                                    : std::filesystem::current_path() / "golden-frames";
        std::filesystem::create_directories(p);
        return p.string();
    }();
    return dir;
}
const std::string& kPictureDirAtStart = PictureDir();

struct Golden {
    int pass;
    const char* what;
    std::uint64_t frame;  // the back buffer, 600 x 360 bytes
    std::uint64_t screen; // the display, 640 x 480 bytes
};

// Stored after looking at the pictures: frame 0 and 1 show the chart with
// "This Machine" at 125 (the clock's first two frames count one unit each)
// and the elapsed time 0:0.0 and 0:0.1; frame 50 shows it at 99 after 42 ms
// frames, the scene turned by 150 degrees and 0:2.1; the diagnostics page
// shows an Intel Pentium with FPU, no MMX, the memory display driver, 2.0Mb,
// a linear frame buffer and no warnings.
const Golden kGolden[] = {
    {0, "results0", 0x007296b370869d95ull, 0x1f426976e37cfb35ull},
    {1, "results1", 0xf805d45f88a674bbull, 0xd0272f01488729bbull},
    {50, "results50", 0x32c01fca4a691782ull, 0xedd0e02f5b70f972ull},
    {51, "diagnostics", 0xc8d47db97323ea4full, 0xcedcab1eed852c2full},
};

class GoldenFrameTest : public progtest::ProgramTest {};

TEST_F(GoldenFrameTest, ResultsAndDiagnosticsPagesMatchTheReviewedPictures)
{
    struct Variant {
        const char* name;
        const char* line;
        bool p6;
    };
    const Variant variants[] = {
        {"window_p5", "debug", false},
        {"window_p6", "debug -pprotx", true},
        {"fullscreen_p5", "", false},
        {"fullscreen_p6", "-pprotx", true},
    };
    for (const Variant& run : variants) {
        SCOPED_TRACE(run.name);
        NewSession();
        session->msPerPass = 42;
        session->script = {{51, {KeyDown(0x1E)}}, {53, {KeyDown(kScanEsc)}}};
        ASSERT_EQ(Run(run.line), 0);
        EXPECT_EQ(TexRoutineTable[0], run.p6 ? TexSpan32P6 : TexSpan32P5);
        EXPECT_EQ(stderrText, "");

        for (const Golden& g : kGolden) {
            SCOPED_TRACE(g.what);
            const progtest::SessionBackend::Shown* shown = session->ShownIn(g.pass);
            ASSERT_NE(shown, nullptr);
            const MemoryBackend::Screen& s = shown->screen;
            ASSERT_EQ(shown->frame.size(), static_cast<std::size_t>(kFrameBytes));
            ASSERT_EQ(s.width, 640);
            ASSERT_EQ(s.height, 480);
            // The frame sits at (20, 60) on black.
            for (int y = 0; y < 480; ++y)
                for (int x = 0; x < 640; ++x) {
                    const bool inside = x >= 20 && x < 620 && y >= 60 && y < 420;
                    const int want = inside ? shown->frame[static_cast<std::size_t>((y - 60) * kFrameWidth + x - 20)] : 0;
                    ASSERT_EQ(s.At(x, y), want) << x << "," << y;
                }
            ASSERT_TRUE(s.hasPalette);
            std::vector<std::uint8_t> rgb(768);
            for (int i = 0; i < 256; ++i) {
                rgb[3 * i] = s.palette[static_cast<std::size_t>(i)].peRed;
                rgb[3 * i + 1] = s.palette[static_cast<std::size_t>(i)].peGreen;
                rgb[3 * i + 2] = s.palette[static_cast<std::size_t>(i)].peBlue;
            }
            const std::string base = PictureDir() + "/" + run.name + "_" + g.what;
            EXPECT_TRUE(korrin::WritePngIndexed(base + "_frame.png", kFrameWidth, kFrameHeight, kFrameWidth,
                                                shown->frame.data(), rgb.data()));
            EXPECT_TRUE(korrin::WritePngIndexed(base + "_screen.png", 640, 480, 640, s.pixels.data(), rgb.data()));

            const std::uint64_t frameHash = Fnv1a(shown->frame.data(), shown->frame.size());
            const std::uint64_t screenHash = Fnv1a(s.pixels.data(), s.pixels.size());
            std::printf("golden %s %s frame 0x%016llx screen 0x%016llx\n", run.name, g.what,
                        static_cast<unsigned long long>(frameHash), static_cast<unsigned long long>(screenHash));
            EXPECT_EQ(frameHash, g.frame);
            EXPECT_EQ(screenHash, g.screen);
        }
    }
}

} // namespace
