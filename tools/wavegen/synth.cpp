/*
 * Implements the loop-building blocks: a seeded noise generator, a mixing buffer with wrapping
 * indices, decaying sine and noise events, cookbook biquads, loop filtering and the final PCM
 * conversion. Events can start at any time and last any length. LoopMix::Add folds each sample
 * onto the loop modulo its length, so tails longer than the loop land back on its start.
 * FilterLoop is applied to a finished mix, and ToPcm16 comes last, removing the mean and scaling
 * the whole loop at once.
 */
#include "synth.h"

#include <algorithm>
#include <cmath>

namespace wavegen {

double Noise::Next()
{
    // splitmix64: good enough for audio noise and identical on every machine.
    state_ += 0x9E3779B97F4A7C15ull;
    std::uint64_t z = state_;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    // The top 53 bits scaled by 2 / 2^53 give a value in [0, 2), and subtracting 1 gives [-1, 1).
    return static_cast<double>(z >> 11) * (2.0 / 9007199254740992.0) - 1.0;
}

void LoopMix::Add(long long index, double value)
{
    const long long n = static_cast<long long>(samples_.size());
    // C++ % keeps the sign of the dividend. With n = 100, index -3 gives -3 and then 97, while
    // index 205 gives 5.
    long long i = index % n;
    if (i < 0)
        i += n;
    samples_[static_cast<std::size_t>(i)] += value;
}

std::size_t LoopLength(double seconds)
{
    // The length is rounded to the nearest sample, so 0.5 s gives 22050.
    return static_cast<std::size_t>(std::llround(seconds * kSampleRate));
}

namespace {

// Samples an exponential decay needs to fall by 100 dB.
long long DecaySamples(double decaySec)
{
    // e^(-t/τ) reaches 1e-5 at t = τ·ln(1e5) ≈ 11.51τ. A 0.1 s decay therefore needs ceil(0.1 ×
    // 11.513 × 44100) = 50772 samples.
    return static_cast<long long>(std::ceil(decaySec * std::log(1e5) * kSampleRate));
}

} // namespace

void AddMode(LoopMix& mix, double startSec, double frequency, double amplitude, double decaySec)
{
    // first is the first sample at or after the start. t is measured from the exact start, so the
    // sine begins at phase 0 even when the start falls between samples.
    const long long first = static_cast<long long>(std::ceil(startSec * kSampleRate));
    const long long count = DecaySamples(decaySec);
    // count can exceed the loop length, and Add then wraps the tail onto the loop's start.
    for (long long k = 0; k < count; ++k) {
        const double t = static_cast<double>(first + k) / kSampleRate - startSec;
        mix.Add(first + k, amplitude * std::exp(-t / decaySec) * std::sin(kTwoPi * frequency * t));
    }
}

void AddNoiseBurst(LoopMix& mix, double startSec, double amplitude, double decaySec, int brightness, Noise& noise)
{
    const long long first = static_cast<long long>(std::ceil(startSec * kSampleRate));
    const long long count = DecaySamples(decaySec);
    // Each call draws count + brightness values from the shared generator, so the order of calls
    // decides every later burst's noise.
    std::vector<double> burst(static_cast<std::size_t>(count) + static_cast<std::size_t>(brightness));
    for (double& v : burst)
        v = noise.Next();
    for (int order = 0; order < brightness; ++order) {
        // The pass runs from the end down, so each sample is differenced against its
        // still-unchanged predecessor. Halving keeps every value within [-1, 1].
        for (std::size_t i = burst.size() - 1; i > 0; --i)
            burst[i] = 0.5 * (burst[i] - burst[i - 1]);
        // The first sample has no predecessor and is treated as following a zero.
        burst[0] *= 0.5;
    }
    for (long long k = 0; k < count; ++k) {
        const double t = static_cast<double>(first + k) / kSampleRate - startSec;
        mix.Add(first + k, amplitude * std::exp(-t / decaySec) * burst[static_cast<std::size_t>(k)]);
    }
}

Biquad Biquad::BandPass(double centreHz, double q)
{
    const double w = kTwoPi * centreHz / kSampleRate;
    const double alpha = std::sin(w) / (2 * q);
    const double a0 = 1 + alpha;
    // Cookbook band-pass with 0 dB peak gain, every coefficient divided by a0. Process subtracts
    // a1 and a2, so they are stored with the cookbook's sign.
    return Biquad(alpha / a0, 0, -alpha / a0, -2 * std::cos(w) / a0, (1 - alpha) / a0);
}

Biquad Biquad::HighPass(double cornerHz, double q)
{
    const double w = kTwoPi * cornerHz / kSampleRate;
    const double alpha = std::sin(w) / (2 * q);
    const double c = std::cos(w);
    const double a0 = 1 + alpha;
    return Biquad((1 + c) / 2 / a0, -(1 + c) / a0, (1 + c) / 2 / a0, -2 * c / a0, (1 - alpha) / a0);
}

Biquad Biquad::LowPass(double cornerHz, double q)
{
    const double w = kTwoPi * cornerHz / kSampleRate;
    const double alpha = std::sin(w) / (2 * q);
    const double c = std::cos(w);
    const double a0 = 1 + alpha;
    return Biquad((1 - c) / 2 / a0, (1 - c) / a0, (1 - c) / 2 / a0, -2 * c / a0, (1 - alpha) / a0);
}

double Biquad::Process(double x)
{
    // Direct form I: x1_, x2_ and y1_, y2_ hold the last two inputs and outputs, shifted after
    // each sample.
    const double y = b0_ * x + b1_ * x1_ + b2_ * x2_ - a1_ * y1_ - a2_ * y2_;
    x2_ = x1_;
    x1_ = x;
    y2_ = y1_;
    y1_ = y;
    return y;
}

// The filter is taken by value, so the caller's object keeps its state.
void FilterLoop(std::vector<double>& samples, Biquad filter)
{
    // The filters used here ring for a few milliseconds at most; two warm-up
    // passes over a loop of seconds leave nothing of the silent start.
    for (int pass = 0; pass < 2; ++pass) {
        for (const double x : samples)
            filter.Process(x);
    }
    // This third pass starts with the state left by the end of the loop, and it is the only pass
    // whose output is kept.
    for (double& x : samples)
        x = filter.Process(x);
}

std::vector<std::int16_t> ToPcm16(const std::vector<double>& samples, double peakDbfs)
{
    // Struck resonances starting at phase 0 leave an offset; taking it off a
    // whole loop keeps the join as it was.
    double mean = 0;
    for (const double x : samples)
        mean += x;
    // The peak is measured after the mean is removed, so it is the offset-free loop that reaches
    // peakDbfs.
    mean /= static_cast<double>(samples.size());
    double peak = 0;
    for (const double x : samples)
        peak = std::max(peak, std::fabs(x - mean));
    // At -3 dBFS the target is 32767 × 10^(-0.15) ≈ 23197. A silent loop gets a gain of 0 and
    // stays all zeros.
    const double gain = peak > 0 ? 32767.0 * std::pow(10.0, peakDbfs / 20.0) / peak : 0.0;
    std::vector<std::int16_t> out(samples.size());
    // lrint rounds to the nearest integer in the default rounding mode, and the peak lands well
    // inside the 16-bit range.
    for (std::size_t i = 0; i < samples.size(); ++i)
        out[i] = static_cast<std::int16_t>(std::lrint((samples[i] - mean) * gain));
    return out;
}

} // namespace wavegen
