// The clip control's costs on the headless toolkit, with 321 x 241 clips made
// here at run time:
// - opening a clip and showing its first frame (Open on the control: the
//   path, the file, FFmpeg's demuxer and decoder, the first frame converted
//   and copied into the area), after closing the clip open before;
// - one frame of a playing clip (what each tick of the toolkit's clock does:
//   decode, convert, copy into the area; the reopening at each repeat
//   included), and from it the share of one core that playing at the clip's
//   rate takes;
// - the frame at a repeat of a clip followed by 256 MB of zeros (as
//   `truncate -s` pads a file): the tick that goes from the last frame back
//   to the first, which must cost about what any other frame does.
// Clips: 8-bit run-length and 8-bit uncompressed from our own writer (moving
// discs and a band of small detail on a plain background, 20 frames at 15 a
// second), and Video-1 from Debian's ffmpeg when the command is there.
#include "median_reporter.h"

#include "avi_write.h"
#include "bmp_write.h"
#include "vb/headless.h"
#include "vb/vb.h"

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 321;
constexpr int kHeight = 241;
constexpr int kFrames = 20;
constexpr int kRate = 15;
constexpr uintmax_t kPaddedSize = 256u << 20;

const std::string& ClipDir()
{
    static const std::string path = [] {
        std::string pattern = (fs::temp_directory_path() / "korrin-clipbench-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            std::abort();
        return pattern;
    }();
    return path;
}

// Frames like the package's: discs circling on a plain background, and a
// band of fine detail (as text would be) that the run-length coder must
// write byte by byte.
std::vector<std::vector<uint8_t>> DrawnFrames()
{
    std::vector<std::vector<uint8_t>> frames;
    for (int f = 0; f < kFrames; ++f) {
        std::vector<uint8_t> px(static_cast<size_t>(kWidth) * kHeight, 1);
        for (int disc = 0; disc < 4; ++disc) {
            const double angle = 2 * M_PI * (f / static_cast<double>(kFrames) + disc / 4.0);
            const int cx = static_cast<int>(160 + 90 * std::cos(angle));
            const int cy = static_cast<int>(130 + 70 * std::sin(angle));
            for (int y = cy - 18; y <= cy + 18; ++y)
                for (int x = cx - 18; x <= cx + 18; ++x)
                    if (x >= 0 && y >= 0 && x < kWidth && y < kHeight && (x - cx) * (x - cx) + (y - cy) * (y - cy) <= 324)
                        px[static_cast<size_t>(y) * kWidth + x] = static_cast<uint8_t>(10 + disc);
        }
        for (int y = 8; y < 30; ++y)
            for (int x = 8; x < kWidth - 8; ++x)
                if ((x * 7 + y * 13 + (x / 5) * (y / 3)) % 5 < 2)
                    px[static_cast<size_t>(y) * kWidth + x] = 20;
        frames.push_back(std::move(px));
    }
    return frames;
}

std::vector<uint8_t> Palette()
{
    std::vector<uint8_t> rgb(3 * 256);
    for (int i = 0; i < 256; ++i) {
        rgb[3 * i] = static_cast<uint8_t>(i * 37);
        rgb[3 * i + 1] = static_cast<uint8_t>(i * 91);
        rgb[3 * i + 2] = static_cast<uint8_t>(255 - i * 5);
    }
    return rgb;
}

// The clip of a kind, made on first use; "" when it cannot be made.
std::string ClipPath(const std::string& kind)
{
    static std::map<std::string, std::string> made;
    if (auto it = made.find(kind); it != made.end())
        return it->second;
    const std::string path = ClipDir() + "/" + kind + ".avi";
    bool ok = false;
    if (kind == "rle8" || kind == "raw8") {
        const std::vector<uint8_t> palette = Palette();
        ok = korrin::WriteBytes(path, korrin::EncodeAvi8(kWidth, kHeight, kRate, 1, DrawnFrames(), palette.data(), 256,
                                                         kind == "rle8"));
    } else if (kind == "rle8-padded") {
        const std::string plain = ClipPath("rle8");
        std::error_code error;
        ok = !plain.empty() && fs::copy_file(plain, path, error) && (fs::resize_file(path, kPaddedSize, error), !error);
    } else if (kind == "msvideo1") {
        // Video-1 wants sides in multiples of 4: 324 x 244, cut by the area.
        const std::string command = "ffmpeg -nostdin -loglevel error -y -f lavfi -i testsrc=size=324x244:rate=" +
                                    std::to_string(kRate) + " -frames:v " + std::to_string(kFrames) +
                                    " -c:v msvideo1 '" + path + "' >/dev/null 2>&1";
        ok = std::system(command.c_str()) == 0;
    }
    return made[kind] = ok ? path : std::string();
}

class ClipWindow : public vb::Form {
public:
    ClipWindow() : Form("ClipWindow") {}
    vb::Animation anmAVI{*this, "anmAVI", vb::Px(240, 88, kWidth, kHeight)};
};

void BM_OpenAndShowFirstFrame(benchmark::State& state, const std::string& kind)
{
    const std::string path = ClipPath(kind);
    if (path.empty()) {
        state.SkipWithError(("no " + kind + " clip (is ffmpeg installed?)").c_str());
        return;
    }
    vb::HeadlessToolkit tk;
    ClipWindow& window = tk.Start<ClipWindow>();
    for (auto _ : state) {
        window.anmAVI.Open(path);
        benchmark::DoNotOptimize(window.anmAVI.Area().Rgba());
    }
}

void BM_PlayOneFrame(benchmark::State& state, const std::string& kind)
{
    const std::string path = ClipPath(kind);
    if (path.empty()) {
        state.SkipWithError(("no " + kind + " clip (is ffmpeg installed?)").c_str());
        return;
    }
    vb::HeadlessToolkit tk;
    ClipWindow& window = tk.Start<ClipWindow>();
    window.anmAVI.Open(path);
    window.anmAVI.Play();
    for (auto _ : state) {
        window.anmAVI.NextFrame();
        benchmark::DoNotOptimize(window.anmAVI.Area().Rgba());
    }
    if (!window.anmAVI.Playing())
        state.SkipWithError("the clip stopped playing");
    state.counters["fps"] = 1e6 / static_cast<double>(window.anmAVI.FramePeriod().count());
}

// Times only the tick that starts the clip again: the other frames of the
// pass are played with the clock stopped.
void BM_RepeatPaddedClip(benchmark::State& state)
{
    const std::string path = ClipPath("rle8-padded");
    if (path.empty()) {
        state.SkipWithError("no padded clip");
        return;
    }
    vb::HeadlessToolkit tk;
    ClipWindow& window = tk.Start<ClipWindow>();
    window.anmAVI.Open(path);
    window.anmAVI.Play();
    for (auto _ : state) {
        state.PauseTiming();
        for (int f = 1; f < kFrames; ++f)
            window.anmAVI.NextFrame();
        state.ResumeTiming();
        window.anmAVI.NextFrame();
        benchmark::DoNotOptimize(window.anmAVI.Area().Rgba());
    }
    if (!window.anmAVI.Playing() || window.anmAVI.FrameIndex() != 0)
        state.SkipWithError("the clip did not start again after its last frame");
}

const char* const kKinds[] = {"rle8", "raw8", "msvideo1"};
constexpr int kRepetitions = 5;

std::string RunName(const std::string& benchmark, const std::string& kind)
{
    return benchmark + "/" + kind + "/repeats:" + std::to_string(kRepetitions);
}

// After the table: each kind's open time, and its CPU time a frame and the
// share of one core that playing at its rate takes.
class ClipReporter : public MedianReporter {
protected:
    void PrintFigures() override
    {
        for (const char* kind : kKinds) {
            if (const auto open = Time(RunName("BM_OpenAndShowFirstFrame", kind)))
                Print("%-8s open and first frame: %.2f ms\n", kind, *open / 1000.0);
            if (const auto frame = CpuTime(RunName("BM_PlayOneFrame", kind)))
                Print("%-8s playing at %d frames a second: %.1f us CPU a frame = %.2f%% of one core\n", kind, kRate,
                      *frame, *frame * kRate / 1e6 * 100);
        }
        if (const auto repeat = Time(RunName("BM_RepeatPaddedClip", "rle8")))
            Print("rle8 followed by 256 MB of zeros, the tick back to its first frame: %.2f ms "
                  "(one frame lasts %.1f ms)\n",
                  *repeat, 1000.0 / kRate);
    }
};

}  // namespace

int main(int argc, char** argv)
{
    // The decoder linked in: what is measured is the clips, not the loading.
    vb::UseClipLibrary(vb::DecoderLibrary());
    for (const char* kind : kKinds) {
        benchmark::RegisterBenchmark((std::string("BM_OpenAndShowFirstFrame/") + kind).c_str(), BM_OpenAndShowFirstFrame,
                                     std::string(kind))
            ->Unit(benchmark::kMicrosecond)
            ->Repetitions(kRepetitions);
        benchmark::RegisterBenchmark((std::string("BM_PlayOneFrame/") + kind).c_str(), BM_PlayOneFrame, std::string(kind))
            ->Unit(benchmark::kMicrosecond)
            ->Repetitions(kRepetitions);
    }
    benchmark::RegisterBenchmark("BM_RepeatPaddedClip/rle8", BM_RepeatPaddedClip)
        ->Unit(benchmark::kMillisecond)
        ->Repetitions(kRepetitions);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    ClipReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::error_code ignored;
    fs::remove_all(ClipDir(), ignored);
    return 0;
}
