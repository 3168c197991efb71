// Presentation costs: the copy of the frame to the display surface with a
// flip (memory backend), and the SDL backend's conversion of the 8-bit
// picture through the palette.

#include "display.h"
#include "gfwrite.h"
#include "palette.h"
#include "platform/memory_backend.h"
#include "platform/sdl/sdl_backend.h"
#include "window.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace {

void BM_PresentFrameFlipping(benchmark::State& state)
{
    MemoryBackend backend;
    backend.keepTrace = false;
    backend.Install();
    ScreenObjects = DisplayObjects{};
    debugWindowMode = 0;
    char line[] = "";
    if (PlatformInit(GetModuleHandleA(nullptr), nullptr, line, 10) == 0) {
        state.SkipWithError("PlatformInit failed");
        return;
    }
    std::vector<std::uint8_t> frame(kFrameBytes);
    for (std::size_t i = 0; i < frame.size(); ++i)
        frame[i] = static_cast<std::uint8_t>(i * 7);
    BackBuffer = frame.data();
    for (auto _ : state)
        PresentFrame();
    BackBuffer = nullptr;
    ReleaseDirectDraw();
    ScreenObjects = DisplayObjects{};
}
BENCHMARK(BM_PresentFrameFlipping);

void BM_SdlPaletteConversion(benchmark::State& state)
{
    SdlBackend sdl; // not installed and without a window: the conversion alone
    std::vector<BYTE> pixels(704 * 480);
    for (std::size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<BYTE>(i * 13);
    PALETTEENTRY palette[256];
    for (int i = 0; i < 256; ++i)
        palette[i] = PALETTEENTRY{static_cast<BYTE>(i), static_cast<BYTE>(255 - i), static_cast<BYTE>(i * 3), 0};
    const ScreenImage image{pixels.data(), 640, 480, 704, palette};
    for (auto _ : state)
        sdl.ShowScreen(image);
    state.SetItemsProcessed(state.iterations() * 640 * 480);
}
BENCHMARK(BM_SdlPaletteConversion);

} // namespace

BENCHMARK_MAIN();
