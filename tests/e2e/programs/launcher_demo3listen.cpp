// Listens to the 3D demonstration window itself: opens Demo3 from the main
// window on the headless toolkit, over the sound layer on OpenAL Soft's
// loopback device, with the package's four wave files; presses a source-set
// button and "Start Moving", then renders 50 ms of output per timer tick.
// Writes the mix to a stereo .wav file and prints the left and right RMS
// level of every second, with where source 1 stood.
//
//   e2e_launcher_demo3listen out.wav [--package DIR] [--seconds S] [--sources N]
//                                    [--software] [--headphones] [--stereo]
//                                    [--level L]
#include "demo3.h"
#include "main_form.h"
#include "module1.h"

#include "ds/backend.h"
#include "ds/openal/backend.h"
#include "vb/headless.h"
#include "vb/vb.h"
#include "wav_write.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 44100;
// 44100 / 20 = 2205 frames, so each render covers the same 50 ms that the toolkit clock is moved
// on by at each tick.
constexpr int kTickFrames = kRate / 20;  // 50 ms

struct Options {
    std::string output;
    std::string package;
    // 12.8 s gives lround(12.8 * 20) = 256 ticks of 50 ms.
    double seconds = 12.8;  // two turns
    int sources = 4;
    bool software = false;
    bool headphones = false;
    bool stereo = false;
    int level = 0;
};

// The package folder comes first from KORRIN_PACKAGE_DIR, and a later --package replaces it. An
// option that takes a value only matches when another argument follows it. Otherwise it falls
// through to the last branch and fails, since it starts with '-'. The first bare argument becomes
// the output, and a second bare argument fails.
bool Parse(int argc, char** argv, Options& o)
{
    if (const char* dir = std::getenv("KORRIN_PACKAGE_DIR"))
        o.package = dir;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool value = i + 1 < argc;
        if (arg == "--package" && value)
            o.package = argv[++i];
        else if (arg == "--seconds" && value)
            o.seconds = std::atof(argv[++i]);
        else if (arg == "--sources" && value)
            o.sources = std::atoi(argv[++i]);
        else if (arg == "--level" && value)
            o.level = std::atoi(argv[++i]);
        else if (arg == "--software")
            o.software = true;
        else if (arg == "--headphones")
            o.headphones = true;
        else if (arg == "--stereo")
            o.stereo = true;
        else if (!arg.empty() && arg[0] != '-' && o.output.empty())
            o.output = arg;
        else
            return false;
    }
    // The sources count must be 1 to 4, since it picks one of the demo's source-set buttons. The
    // level must be 0 to 100, and 0 means the volume thumb is not dragged.
    return !o.output.empty() && !o.package.empty() && o.seconds > 0 && o.sources >= 1 && o.sources <= 4 &&
           o.level >= 0 && o.level <= 100;
}

// The mix as 16-bit stereo samples, clipped at full scale.
std::vector<int16_t> ToPcm16(const std::vector<float>& stereo)
{
    // Each float is clamped to [-1, 1], scaled by 32767 and rounded. For example, 0.5 gives
    // 16383.5, which rounds to 16384, and 1.3 gives 32767.
    std::vector<int16_t> pcm;
    pcm.reserve(stereo.size());
    for (float s : stereo)
        pcm.push_back(static_cast<int16_t>(std::nearbyint(std::clamp(s, -1.0f, 1.0f) * 32767.0f)));
    return pcm;
}

}  // namespace

int main(int argc, char** argv)
{
    Options o;
    if (!Parse(argc, argv, o)) {
        std::fprintf(stderr,
                     "usage: %s out.wav [--package DIR] [--seconds S] [--sources N] [--software] [--headphones] "
                     "[--stereo] [--level L]\n",
                     argv[0]);
        return 2;
    }
    o.package = std::filesystem::absolute(o.package).string();
    vb::App.Path = o.package;
    // Installed before Main starts, because DSStatus is read as soon as Start returns.
    ds::InstallBackend(ds::openal::MakeLoopbackBackend());

    std::vector<float> mix;
    std::vector<int16_t> angles;  // source 1's angle at each tick
    // Set to 1 inside the modal handler, and read after the toolkit scope has closed.
    int status = 0;
    {
        vb::HeadlessToolkit tk;
        Main& main = tk.Start<Main>();
        if (main.DSStatus != 1) {
            std::fprintf(stderr, "the sound service did not start (%d)\n", main.DSStatus);
            return 1;
        }
        // The handler must be registered before cmdDemo3 is clicked, because that click shows
        // Demo3 modally and runs the handler.
        tk.OnModal<Demo3>([&](Demo3& demo) {
            if (o.level != 0)
                tk.DragThumb(demo.volScroll, o.level);
            if (o.headphones)
                tk.Click(demo.Option2);
            Demo3::Row row = o.software ? Demo3::Row::Software : Demo3::Row::Hardware;
            tk.Click(demo.SourceButton(row, o.sources));
            // Tag holding the count is taken as the sign that the set of sources started. If it
            // does not match, nothing is moved or rendered.
            if (demo.Tag != std::to_string(o.sources)) {
                std::fprintf(stderr, "the set of %d did not start\n", o.sources);
                status = 1;
            } else {
                tk.Click(demo.cmdMove);
                if (o.stereo)
                    tk.Click(demo.cmd3D);
                // For example, 12.8 s gives 256 ticks, 256 × 2205 = 564480 frames, which is 12.8 s
                // of output.
                const int ticks = static_cast<int>(std::lround(o.seconds * 20.0));
                std::vector<float> part;
                for (int tick = 0; tick < ticks; ++tick) {
                    // The angle is recorded before the clock moves, so angles[i] is where source 1
                    // stood while tick i was rendered.
                    angles.push_back(demo.Angle(1));
                    // Moving the clock fires the demo's timers for this 50 ms. The loopback then
                    // renders the same span as interleaved stereo floats.
                    tk.AdvanceClock(50);
                    if (!ds::openal::RenderLoopback(kTickFrames, part)) {
                        std::fprintf(stderr, "rendering failed\n");
                        status = 1;
                        break;
                    }
                    mix.insert(mix.end(), part.begin(), part.end());
                }
            }
            tk.Click(demo.cmdExit);
        });
        tk.Click(main.cmdDemo3);
        for (const auto& box : tk.MessageBoxes())
            std::fprintf(stderr, "message: %s\n", box.Text.c_str());
    }
    // The sound globals are cleared after the toolkit is gone and before the backend is
    // uninstalled.
    gPrimaryBuffer = nullptr;
    gListener = nullptr;
    gDirectSound = nullptr;
    ds::InstallBackend(nullptr);
    if (status != 0)
        return status;

    if (!korrin::WriteWavPcm16(o.output, kRate, 2, ToPcm16(mix))) {
        std::fprintf(stderr, "cannot write %s\n", o.output.c_str());
        return 1;
    }
    std::printf("%s: %.2f s, %d sources, %s row, %s, %s, level %d\n", o.output.c_str(),
                static_cast<double>(mix.size() / 2) / kRate, o.sources, o.software ? "software" : "hardware",
                o.headphones ? "headphones" : "speakers", o.stereo ? "stereo mode" : "3D", o.level);
    std::printf("second  source 1 at   left RMS  right RMS   left dBFS  right dBFS  right-left\n");
    // One row per 44100 frames. The last row may be shorter, which is why each sum is divided by
    // end - start.
    const size_t frames = mix.size() / 2;
    for (size_t start = 0; start < frames; start += kRate) {
        const size_t end = std::min(frames, start + kRate);
        double left = 0.0, right = 0.0;
        for (size_t i = start; i < end; ++i) {
            // The mix is already float at full scale 1.0, so no division by 32768 is needed here.
            left += double(mix[2 * i]) * mix[2 * i];
            right += double(mix[2 * i + 1]) * mix[2 * i + 1];
        }
        left = std::sqrt(left / static_cast<double>(end - start));
        right = std::sqrt(right / static_cast<double>(end - start));
        // The tick at the middle of the second, clamped to the last recorded one. For second 0, (0
        // + 44100) / 2 / 2205 = 10.
        const size_t middleTick = std::min(angles.size() - 1, (start + end) / 2 / kTickFrames);
        // The angle counts steps of 1/128 turn, with 6.28 as a turn. For example, 32 steps is 1.57
        // rad, about 90 degrees.
        const double degrees = angles[middleTick] * 6.28 / 128 * 180.0 / M_PI;
        // The 1e-9 floor shows silence as -180 dB instead of taking the log of zero. The last
        // column is right minus left.
        std::printf("%4zu    %6.1f deg   %8.4f  %9.4f   %9.1f  %10.1f  %+8.1f dB\n", start / kRate, degrees, left,
                    right, 20.0 * std::log10(std::max(left, 1e-9)), 20.0 * std::log10(std::max(right, 1e-9)),
                    20.0 * std::log10(std::max(right, 1e-9) / std::max(left, 1e-9)));
    }
    return 0;
}
