// The 3D demonstration's costs, through the window's own code on the headless
// toolkit with the package's four wave files:
// - a press on the hardware "4" button from idle: four wave files read and
//   loaded into buffers, then volume, mode, positions and Play for each, on
//   the recording backend and on OpenAL Soft's loopback device;
// - the same four files read with plain open/read/close, for comparison;
// - one tick of the motion timer while four sources play.
//
// The package folder is KORRIN_PACKAGE_DIR, or build/package beside this
// program's folder.
#include "demo3.h"
#include "main_form.h"
#include "module1.h"

#include "ds/backend.h"
#include "ds/openal/backend.h"
#include "ds/recording.h"
#include "vb/headless.h"
#include "vb/vb.h"

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const char* const kWaveNames[] = {"demo3a.wav", "demo3b.wav", "demo3c.wav", "demo3d.wav"};

std::string PackageDir()
{
    if (const char* dir = std::getenv("KORRIN_PACKAGE_DIR"))
        return dir;
    return (fs::canonical("/proc/self/exe").parent_path().parent_path() / "package").string();
}

// A drive C on which the launcher counts as installed, so that no installer
// is asked for.
const std::string& DriveC()
{
    static const std::string path = [] {
        std::string pattern = (fs::temp_directory_path() / "korrin-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            std::abort();
        fs::create_directories(fs::path(pattern) / "Program Files" / "korrindemo");
        return pattern;
    }();
    return path;
}

enum class Sound { Recording, Loopback };

// Starts the program with a sound backend, opens Demo3 and runs the body in
// it, then leaves.
void InDemo3(benchmark::State& state, Sound kind, const std::function<void(vb::HeadlessToolkit&, Demo3&)>& body)
{
    const std::string package = PackageDir();
    for (const char* name : kWaveNames) {
        if (!fs::exists(fs::path(package) / "demo3" / name)) {
            state.SkipWithError(("no " + package + "/demo3/" + name).c_str());
            return;
        }
    }
    setenv("KORRIN_DRIVE_C", DriveC().c_str(), 1);
    const fs::path cwd = fs::current_path();
    vb::App.Path = package;
    if (kind == Sound::Recording)
        ds::InstallBackend(std::make_shared<ds::RecordingBackend>());
    else
        ds::InstallBackend(ds::openal::MakeLoopbackBackend());
    {
        vb::HeadlessToolkit tk;
        Main& main = tk.Start<Main>();
        if (main.DSStatus != 1) {
            state.SkipWithError("the sound service did not start");
        } else {
            tk.OnModal<Demo3>([&](Demo3& demo) {
                body(tk, demo);
                tk.Click(demo.cmdMain);
            });
            tk.Click(main.cmdDemo3);
        }
    }
    gPrimaryBuffer = nullptr;
    gListener = nullptr;
    gDirectSound = nullptr;
    ds::InstallBackend(nullptr);
    fs::current_path(cwd);
}

void BM_LoadAndStartFourSources(benchmark::State& state, Sound kind)
{
    InDemo3(state, kind, [&](vb::HeadlessToolkit& tk, Demo3& demo) {
        for (auto _ : state) {
            tk.Click(demo.cmdHW4);
            state.PauseTiming();
            if (demo.Tag != "4")
                state.SkipWithError("the set of four did not start");
            tk.Click(demo.cmdHW4);  // stopped again; the next press reloads all four
            state.ResumeTiming();
        }
    });
}

void BM_ReadFourFilesPlain(benchmark::State& state)
{
    const std::string folder = PackageDir() + "/demo3/";
    std::vector<char> bytes;
    for (auto _ : state) {
        for (const char* name : kWaveNames) {
            const int fd = open((folder + name).c_str(), O_RDONLY | O_CLOEXEC);
            if (fd < 0) {
                state.SkipWithError("cannot open a wave file");
                return;
            }
            const off_t size = lseek(fd, 0, SEEK_END);
            lseek(fd, 0, SEEK_SET);
            bytes.resize(static_cast<size_t>(size));
            size_t filled = 0;
            while (filled < bytes.size()) {
                const ssize_t n = read(fd, bytes.data() + filled, bytes.size() - filled);
                if (n <= 0)
                    break;
                filled += static_cast<size_t>(n);
            }
            close(fd);
            benchmark::DoNotOptimize(bytes.data());
        }
    }
}

void BM_MoveTimerTickFourSources(benchmark::State& state, Sound kind)
{
    InDemo3(state, kind, [&](vb::HeadlessToolkit& tk, Demo3& demo) {
        tk.Click(demo.cmdHW4);
        tk.Click(demo.cmdMove);
        if (demo.Tag != "4" || !demo.MoveTimer.Enabled) {
            state.SkipWithError("the set of four is not moving");
            return;
        }
        for (auto _ : state)
            tk.AdvanceClock(50);  // exactly one tick
    });
}

BENCHMARK_CAPTURE(BM_LoadAndStartFourSources, recording, Sound::Recording)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(10);
BENCHMARK_CAPTURE(BM_LoadAndStartFourSources, openal_loopback, Sound::Loopback)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(10);
BENCHMARK(BM_ReadFourFilesPlain)->Unit(benchmark::kMillisecond)->Repetitions(10);
BENCHMARK_CAPTURE(BM_MoveTimerTickFourSources, recording, Sound::Recording)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(10);
BENCHMARK_CAPTURE(BM_MoveTimerTickFourSources, openal_loopback, Sound::Loopback)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(10);

}  // namespace

BENCHMARK_MAIN();
