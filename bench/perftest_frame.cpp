// The headless frame benchmark: whole results frames of KEST_W95 (clear, logo,
// titles, the scene, the chart, the texts, the presentation and the clock's
// tick) on the memory backend, with each routine set; the scene alone; the
// scene's share of a frame, from frames and scenes timed in turns in one run;
// and the cost of one PresentFrame on the SDL2 backend in the debug window,
// and whole results frames and their presentation in full screen on it, on
// whatever display SDL picks or SDL_VIDEODRIVER names (needs a display: run it
// with scripts/with-xvfb.sh, or on a Wayland desktop; without one those parts
// are skipped with a message).
// The main loop itself never sleeps, so frames per second here is what the
// loop would reach without the window system's part.

#include "clock.h"
#include "display.h"
#include "gfwrite.h"
#include "optperf.h"
#include "pack/respack_data.h"
#include "platform/memory_backend.h"
#include "platform/sdl/sdl_backend.h"
#include "platform/system.h"
#include "raster/texmap.h"
#include "respack.h"
#include "window.h"
#include "winmain.h"

#include "median_reporter.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

namespace {

// The program as WinMain leaves it just before the main loop, on a backend.
class ProgramWorld {
public:
    ProgramWorld(PlatformBackend* backend, const char* commandLine, int ppro)
    {
        ScreenObjects = DisplayObjects{};
        PlatformSetBackend(backend);
        ResPackInstall(ResPackData, ResPackSize);
        std::vector<char> line(commandLine, commandLine + std::string(commandLine).size() + 1);
        ready_ = PlatformInit(GetModuleHandleA(nullptr), nullptr, line.data(), 10) != 0;
        if (!ready_)
            return;
        TexSelectRoutineSet(ppro);
        BackBufferCreate();
        LoadSystemPalette();
        OptPerfInit();
        KeyFlags = KeyFlagsState{};
    }
    ~ProgramWorld()
    {
        if (ready_) {
            OptPerfEnd();
            quitFlag = 0;
            BackBufferDestroy();
            PlatformShutdown();
        }
        PlatformSetBackend(nullptr);
        ScreenObjects = DisplayObjects{};
    }
    ProgramWorld(const ProgramWorld&) = delete;
    ProgramWorld& operator=(const ProgramWorld&) = delete;

    bool ready() const { return ready_; }

private:
    bool ready_ = false;
};

// The program on the memory backend, without its trace, with the routine set
// the benchmark's argument names; the benchmark is skipped when it cannot
// start.
class MemoryProgram {
public:
    explicit MemoryProgram(benchmark::State& state)
        : world_(WithoutTrace(backend_), "", static_cast<int>(state.range(0)))
    {
        if (!world_.ready())
            state.SkipWithError("PlatformInit failed on the memory backend");
    }

    bool ready() const { return world_.ready(); }

private:
    static MemoryBackend* WithoutTrace(MemoryBackend& backend)
    {
        backend.keepTrace = false;
        return &backend;
    }

    MemoryBackend backend_;
    ProgramWorld world_;
};

void BM_ResultsFrame(benchmark::State& state)
{
    MemoryProgram program(state);
    if (!program.ready())
        return;
    for (auto _ : state) {
        drawnFlag = 1;
        OptPerfFrame();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ResultsFrame)->ArgName("ppro")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_SceneAlone(benchmark::State& state)
{
    MemoryProgram program(state);
    if (!program.ready())
        return;
    for (auto _ : state) {
        OptPerfScene();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SceneAlone)->ArgName("ppro")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The thread's processor time in microseconds: what other work on the machine
// takes from the wall clock is not in it.
double ThreadMicroseconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e6 + static_cast<double>(now.tv_nsec) / 1e3;
}

// A results frame, then the scene again on its own, each timed: the two
// benchmarks above run minutes apart, and a machine whose load or clock
// changed between them can show the scene longer than the frame that holds
// it. Timed in turns, the two see the same machine.
void BM_SceneShareOfAFrame(benchmark::State& state)
{
    MemoryProgram program(state);
    if (!program.ready())
        return;
    double frames = 0;
    double scenes = 0;
    for (auto _ : state) {
        drawnFlag = 1;
        const double start = ThreadMicroseconds();
        OptPerfFrame();
        const double frameEnd = ThreadMicroseconds();
        OptPerfScene();
        benchmark::ClobberMemory();
        scenes += ThreadMicroseconds() - frameEnd;
        frames += frameEnd - start;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["frame_us"] = frames / n;
    state.counters["scene_us"] = scenes / n;
    state.counters["scene_share_pct"] = 100.0 * scenes / frames;
}
BENCHMARK(BM_SceneShareOfAFrame)->ArgName("ppro")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

bool HasDisplay()
{
    return std::getenv("DISPLAY") != nullptr || std::getenv("WAYLAND_DISPLAY") != nullptr;
}

std::string sdlDriver = "SDL2";

// Frames on the SDL2 backend under a command line ("debug": the window;
// "": full screen): whole results frames, or the presentation of one alone.
void SdlFrames(benchmark::State& state, const char* commandLine, bool whole)
{
    if (!HasDisplay()) {
        state.SkipWithError("no display: run under scripts/with-xvfb.sh or on a Wayland desktop");
        return;
    }
    SdlBackend sdl;
    ProgramWorld world(&sdl, commandLine, 0);
    if (!world.ready()) {
        state.SkipWithError("PlatformInit failed on the SDL2 backend");
        return;
    }
    if (const char* driver = SDL_GetCurrentVideoDriver())
        sdlDriver = std::string("SDL2 ") + driver;
    drawnFlag = 1;
    OptPerfFrame(); // a real results frame to show
    for (auto _ : state) {
        if (whole) {
            drawnFlag = 1;
            OptPerfFrame();
        } else {
            PresentFrame();
        }
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_PresentFrameSdl(benchmark::State& state)
{
    SdlFrames(state, "debug", false);
}
BENCHMARK(BM_PresentFrameSdl)->Unit(benchmark::kMicrosecond);

// Full screen, as the program runs: whole results frames (whole:1), or the
// presentation of one alone (whole:0).
void BM_FullScreenSdl(benchmark::State& state)
{
    SdlFrames(state, "", state.range(0) != 0);
}
BENCHMARK(BM_FullScreenSdl)->ArgName("whole")->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

// After the table: frames per second and the scene's share of a frame.
class FrameReporter : public MedianReporter {
protected:
    void PrintFigures() override
    {
        for (const char* set : {"0", "1"}) {
            const auto frame = Time(std::string("BM_ResultsFrame/ppro:") + set);
            const auto scene = Time(std::string("BM_SceneAlone/ppro:") + set);
            if (!frame || !scene)
                continue;
            Print("%s set: %.0f results frames per second (%.1f us a frame), scene alone %.1f us\n",
                  set[0] == '1' ? "Pentium Pro" : "Pentium", 1e6 / *frame, *frame, *scene);
            const std::string share = std::string("BM_SceneShareOfAFrame/ppro:") + set;
            const auto frameCpu = CounterValue(share, "frame_us");
            const auto sceneCpu = CounterValue(share, "scene_us");
            const auto percent = CounterValue(share, "scene_share_pct");
            if (frameCpu && sceneCpu && percent)
                Print("  the scene's share of a frame, timed in turns (processor time): scene %.1f us = %.0f%% of "
                      "a frame of %.1f us\n",
                      *sceneCpu, *percent, *frameCpu);
        }
        if (const auto present = Time("BM_PresentFrameSdl"))
            Print("PresentFrame on SDL2 (debug window): %.1f us\n", *present);
        else
            Print("PresentFrame on SDL2: not measured (no display)\n");
        const auto whole = Time("BM_FullScreenSdl/whole:1");
        const auto present = Time("BM_FullScreenSdl/whole:0");
        if (whole && present)
            Print("Full screen on %s: %.0f results frames per second (%.1f us a frame), PresentFrame %.1f us\n",
                  sdlDriver.c_str(), 1e6 / *whole, *whole, *present);
    }
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    FrameReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
