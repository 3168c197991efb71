// Building blocks for the demonstration's looping sounds. Every sound is made
// as one period of an endless signal: whatever rings past the end of the loop
// is folded back onto its start, so the last sample flows into the first
// exactly as any two neighbouring samples do.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace wavegen {

inline constexpr int kSampleRate = 44100;
inline constexpr double kTwoPi = 6.283185307179586476925286766559;

// A small deterministic noise source, so every build writes the same files.
class Noise {
public:
    explicit Noise(std::uint64_t seed) : state_(seed) {}
    // Uniform in [-1, 1).
    double Next();

private:
    std::uint64_t state_;
};

// One loop of samples that sounds are mixed into. Positions wrap around the
// loop's length.
class LoopMix {
public:
    explicit LoopMix(std::size_t length) : samples_(length, 0.0) {}

    std::size_t Length() const { return samples_.size(); }
    void Add(long long index, double value);
    std::vector<double>& Samples() { return samples_; }
    const std::vector<double>& Samples() const { return samples_; }

private:
    std::vector<double> samples_;
};

// Loop length in samples for a duration in seconds.
std::size_t LoopLength(double seconds);

// A struck resonance: a sine starting at phase 0 at startSec whose amplitude
// falls by 1/e every decaySec. Rendered until it is 100 dB down.
void AddMode(LoopMix& mix, double startSec, double frequency, double amplitude, double decaySec);

// A burst of white noise with an exponential decay. Each order of brightness
// takes one difference of the noise, tilting it towards the high frequencies
// that make a sharp, easily placed click.
void AddNoiseBurst(LoopMix& mix, double startSec, double amplitude, double decaySec, int brightness, Noise& noise);

// A second-order filter (the usual "cookbook" biquad).
class Biquad {
public:
    static Biquad BandPass(double centreHz, double q);
    static Biquad HighPass(double cornerHz, double q);
    static Biquad LowPass(double cornerHz, double q);

    double Process(double x);

private:
    Biquad(double b0, double b1, double b2, double a1, double a2) : b0_(b0), b1_(b1), b2_(b2), a1_(a1), a2_(a2) {}
    double b0_, b1_, b2_, a1_, a2_;
    double x1_ = 0, x2_ = 0, y1_ = 0, y2_ = 0;
};

// Filters a loop as if it had been repeating forever: the filter runs round
// the loop several times and keeps the last pass, so its memory at the start
// holds the end of the loop.
void FilterLoop(std::vector<double>& samples, Biquad filter);

// Removes any offset, scales so the largest magnitude sits at peakDbfs and
// rounds to 16-bit samples.
std::vector<std::int16_t> ToPcm16(const std::vector<double>& samples, double peakDbfs);

} // namespace wavegen
