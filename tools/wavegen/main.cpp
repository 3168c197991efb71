// Writes the 3D demonstration's four looping sources into the package's
// "demo3" folder: mono 16-bit PCM at 44100 Hz with the canonical header.
//
//   wavegen <demo3 folder> [--report] [--preview <png>]
//
// --report prints rate, length, peak, RMS and the step across the loop point
// of each file; --preview writes a time-frequency picture of all four.
#include "demo_sounds.h"
#include "sonogram.h"
#include "synth.h"
#include "wav_write.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The sources peak 3 dB below full scale: loud enough to follow, with room
// for four of them and the 3D processing.
constexpr double kPeakDbfs = -3.0;

double Dbfs(double v)
{
    return 20 * std::log10(v / 32768.0);
}

// The sample at i of the endless repetition of one loop.
int At(const std::vector<std::int16_t>& pcm, std::size_t i)
{
    return pcm[i % pcm.size()];
}

int Percentile99(std::vector<int> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() * 99 / 100];
}

void Report(const wavegen::DemoSound& sound, const std::vector<std::int16_t>& pcm)
{
    const std::size_t n = pcm.size();
    int peak = 0;
    double sumSquares = 0;
    std::vector<int> steps, bends;
    for (std::size_t i = 0; i < n; ++i) {
        peak = std::max(peak, std::abs(At(pcm, i)));
        sumSquares += static_cast<double>(pcm[i]) * pcm[i];
        if (i + 2 < n) {
            steps.push_back(std::abs(At(pcm, i + 1) - At(pcm, i)));
            bends.push_back(std::abs(At(pcm, i + 2) - 2 * At(pcm, i + 1) + At(pcm, i)));
        }
    }
    // Across the loop point: the step from the last sample to the first, and
    // the larger of the two bends (second differences) that straddle it. A
    // cut in the waveform shows as a bend far above the sound's own.
    const int jump = std::abs(At(pcm, n) - At(pcm, n - 1));
    const int bend = std::max(std::abs(At(pcm, n + 1) - 2 * At(pcm, n) + At(pcm, n - 1)),
                              std::abs(At(pcm, n) - 2 * At(pcm, n - 1) + At(pcm, n - 2)));
    std::printf("%s: %d Hz mono 16-bit, %zu samples (%.3f s), peak %d (%.2f dBFS), RMS %.2f dBFS, "
                "loop point: step %d (99th percentile of steps %d, largest %d), bend %d (99th percentile %d); %s\n",
                sound.fileName.c_str(), wavegen::kSampleRate, n, static_cast<double>(n) / wavegen::kSampleRate, peak,
                Dbfs(peak), Dbfs(std::sqrt(sumSquares / static_cast<double>(n))), jump, Percentile99(steps),
                *std::max_element(steps.begin(), steps.end()), bend, Percentile99(bends), sound.description.c_str());
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <demo3 folder> [--report] [--preview <png>]\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    bool report = false;
    std::string preview;
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--report") {
            report = true;
        } else if (arg == "--preview" && i + 1 < argc) {
            preview = argv[++i];
        } else {
            std::fprintf(stderr, "wavegen: unknown argument %s\n", arg.c_str());
            return 2;
        }
    }

    std::vector<std::vector<std::int16_t>> written;
    for (const wavegen::DemoSound& sound : wavegen::AllDemoSounds()) {
        std::vector<std::int16_t> pcm = wavegen::ToPcm16(sound.samples, kPeakDbfs);
        const std::string path = folder + "/" + sound.fileName;
        if (!korrin::WriteWavPcm16(path, wavegen::kSampleRate, 1, pcm)) {
            std::fprintf(stderr, "wavegen: cannot write %s\n", path.c_str());
            return 1;
        }
        if (report)
            Report(sound, pcm);
        written.push_back(std::move(pcm));
    }
    if (!preview.empty() && !wavegen::WriteSonogramPng(preview, written)) {
        std::fprintf(stderr, "wavegen: cannot write %s\n", preview.c_str());
        return 1;
    }
    return 0;
}
