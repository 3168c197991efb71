/*
 * Draws each sound as a horizontal strip of one RGB image: a Hann-windowed short-time spectrum of
 * two back-to-back repetitions of its loop, then a waveform band, then a grey gap. Each column is
 * one frame, and frames are 512 samples apart. Every sample read wraps modulo the loop length, so
 * the second loop is the first one again and the join appears as it would in playback. Fft and
 * HeatColour turn each frame into colours. All drawing goes into one buffer filled with the
 * background colour, and that buffer is handed to the PNG writer at the end.
 */
#include "sonogram.h"

#include "png_write.h"
#include "synth.h"

#include <algorithm>
#include <cmath>
#include <complex>

namespace wavegen {
namespace {

// Frames of 1024 samples overlap by half. Only the lowest 256 of the 512 positive-frequency bins
// are kept, each about 43 Hz wide (44100 / 1024).
constexpr int kWindow = 1024;
constexpr int kHop = 512;
constexpr int kBins = 256; // 0 .. 11025 Hz at 44100 Hz
constexpr int kWaveRows = 48;
constexpr int kGap = 6;

// In-place iterative radix-2 forward transform: a bit-reversal reordering, then butterflies whose
// span doubles on each pass. The size must be a power of two, which kWindow is.
void Fft(std::vector<std::complex<double>>& a)
{
    const std::size_t n = a.size();
    for (std::size_t i = 1, j = 0; i < n; ++i) {
        std::size_t bit = n >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j)
            std::swap(a[i], a[j]);
    }
    for (std::size_t len = 2; len <= n; len <<= 1) {
        const std::complex<double> w = std::polar(1.0, -kTwoPi / static_cast<double>(len));
        for (std::size_t i = 0; i < n; i += len) {
            std::complex<double> wk = 1;
            for (std::size_t k = 0; k < len / 2; ++k) {
                const std::complex<double> u = a[i + k];
                const std::complex<double> v = a[i + k + len / 2] * wk;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
                wk *= w;
            }
        }
    }
}

// Black, blue, magenta, orange, yellow, white for 0..1.
void HeatColour(double x, std::uint8_t* rgb)
{
    // x = 0.5 becomes 2.5, giving i = 2 and f = 0.5, halfway from magenta to orange: (210, 75,
    // 95). x = 1 gives i = 4 and f = 1, which is white.
    static const double stops[][3] = {{0, 0, 0}, {20, 20, 140}, {170, 30, 160}, {250, 120, 30}, {255, 230, 60}, {255, 255, 255}};
    x = std::clamp(x, 0.0, 1.0) * 5;
    const int i = std::min(4, static_cast<int>(x));
    const double f = x - i;
    for (int c = 0; c < 3; ++c)
        rgb[c] = static_cast<std::uint8_t>(std::lround(stops[i][c] + (stops[i + 1][c] - stops[i][c]) * f));
}

} // namespace

bool WriteSonogramPng(const std::string& path, const std::vector<std::vector<std::int16_t>>& sounds)
{
    // Two loops of n samples give (2n - 1024) / 512 + 1 frames, so n = 44100 gives 171 columns.
    // The widest sound sets the image width.
    int width = 0;
    for (const auto& s : sounds)
        width = std::max(width, static_cast<int>((2 * s.size() - kWindow) / kHop) + 1);
    const int strip = kBins + kWaveRows + kGap;
    const int height = strip * static_cast<int>(sounds.size());
    // Dark grey shows in the gap rows and to the right of any sound with fewer frames than the
    // widest.
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3, 40);

    std::vector<double> hann(kWindow);
    for (int i = 0; i < kWindow; ++i)
        hann[i] = 0.5 - 0.5 * std::cos(kTwoPi * i / kWindow);

    for (std::size_t si = 0; si < sounds.size(); ++si) {
        const std::vector<std::int16_t>& s = sounds[si];
        const std::size_t n = s.size();
        const int top = static_cast<int>(si) * strip;
        const int frames = static_cast<int>((2 * n - kWindow) / kHop) + 1;
        auto put = [&](int x, int y, const std::uint8_t* c) {
            std::copy(c, c + 3, &rgb[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 3]);
        };

        std::vector<std::complex<double>> buf(kWindow);
        for (int f = 0; f < frames; ++f) {
            for (int i = 0; i < kWindow; ++i)
                buf[i] = hann[i] * s[(static_cast<std::size_t>(f) * kHop + static_cast<std::size_t>(i)) % n] / 32768.0;
            Fft(buf);
            for (int b = 0; b < kBins; ++b) {
                // A full-scale sine under a Hann window peaks at kWindow / 4 in its bin, so 0 dB
                // means full scale and -90..0 dB spans the colour scale. The tiny offset keeps
                // log10 finite on silence.
                const double db = 20 * std::log10(std::abs(buf[b]) / (kWindow / 4) + 1e-9);
                std::uint8_t c[3];
                HeatColour((db + 90) / 90, c);
                // Bin 0 lands on the lowest spectrum row, so higher frequencies sit higher in the
                // strip.
                put(f, top + kBins - 1 - b, c);
            }
        }

        // Waveform: the range of the samples under each column.
        const int mid = top + kBins + kWaveRows / 2;
        for (int f = 0; f < frames; ++f) {
            // Starting both at 0 keeps the zero line drawn even when every sample under a column
            // has the same sign.
            int lo = 0, hi = 0;
            for (int i = 0; i < kHop; ++i) {
                const int v = s[(static_cast<std::size_t>(f) * kHop + static_cast<std::size_t>(i)) % n];
                lo = std::min(lo, v);
                hi = std::max(hi, v);
            }
            const std::uint8_t green[3] = {90, 220, 120};
            // Sample values scale so that 32768 is 24 rows from mid, with integer division
            // truncating toward zero.
            for (int y = mid - hi * (kWaveRows / 2) / 32768; y <= mid - lo * (kWaveRows / 2) / 32768; ++y)
                put(f, y, green);
        }

        // Where the first loop ends and the second begins.
        const int seam = static_cast<int>((n - kWindow / 2) / kHop);
        // Frame f is centred on sample f*512 + 512, so the seam column is the last frame centred
        // at or before sample n. For n = 44100, (44100 - 512) / 512 = 85, centred on sample 44032.
        const std::uint8_t white[3] = {255, 255, 255};
        for (int y = 0; y < 4; ++y) {
            // Four rows at the top of the spectrum and four at the bottom of the waveform band are
            // marked, which leaves the join itself visible.
            put(seam, top + y, white);
            put(seam, top + kBins + kWaveRows - 1 - y, white);
        }
    }
    // The function reports whatever the PNG writer returns.
    return korrin::WritePngRgb(path, width, height, rgb.data());
}

} // namespace wavegen
