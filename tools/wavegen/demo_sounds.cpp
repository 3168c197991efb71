#include "demo_sounds.h"

#include "synth.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace wavegen {

namespace {

// Loop points sit a few milliseconds before the first onset, in the quiet
// tail of the previous bar, rather than on an attack.
constexpr double kLead = 0.006;

void AddWoodblock(LoopMix& mix, double t, double pitch, double level, Noise& noise)
{
    AddNoiseBurst(mix, t, 0.35 * level, 0.0009, 1, noise);
    AddMode(mix, t, pitch, 1.00 * level, 0.050);
    AddMode(mix, t, pitch * 2.41, 0.35 * level, 0.018);
    AddMode(mix, t, pitch * 3.93, 0.12 * level, 0.008);
}

void AddTick(LoopMix& mix, double t, double level, Noise& noise)
{
    AddNoiseBurst(mix, t, level, 0.0025, 2, noise);
    AddMode(mix, t, 7300, 0.15 * level, 0.006);
}

} // namespace

DemoSound ClickTrain()
{
    constexpr double kStep = 0.125; // a sixteenth note at 120 beats a minute
    LoopMix mix(LoopLength(16 * kStep));
    Noise noise(0xC11C4A1Eu);

    // Ticks on the eighths, accented on the beats, with two ghost sixteenths.
    const std::array<double, 16> tick = {1.0, 0, 0.55, 0, 0.8, 0, 0.55, 0.3, 1.0, 0, 0.55, 0, 0.8, 0, 0.55, 0.35};
    for (int step = 0; step < 16; ++step) {
        if (tick[step] > 0)
            AddTick(mix, kLead + step * kStep, 0.3 * tick[step], noise);
    }
    // A 3-2 clave on two blocks a fourth apart.
    struct Hit {
        int step;
        double pitch;
        double level;
    };
    const Hit clave[] = {{0, 1568, 1.0}, {3, 1175, 0.8}, {6, 1568, 0.9}, {10, 1175, 0.85}, {12, 1568, 0.9}};
    for (const Hit& h : clave)
        AddWoodblock(mix, kLead + h.step * kStep, h.pitch, h.level, noise);

    return {"demo3a.wav", "woodblock clave over eighth-note ticks, 120 bpm, one bar", std::move(mix.Samples())};
}

namespace {

struct Vowel {
    double f1, f2, f3;
};

// Formant centres of a male voice.
constexpr Vowel kA{730, 1090, 2440};
constexpr Vowel kI{290, 2250, 3010};
constexpr Vowel kO{540, 860, 2410};
constexpr Vowel kE{480, 1900, 2550};
constexpr Vowel kU{320, 800, 2240};

// Gain of a chain of two-pole resonances at frequency f, 1 at 0 Hz.
double FormantGain(double f, const std::array<double, 5>& centres, const std::array<double, 5>& widths)
{
    double g = 1;
    for (std::size_t i = 0; i < centres.size(); ++i) {
        const double c2 = centres[i] * centres[i];
        const double d = c2 - f * f;
        g *= c2 / std::sqrt(d * d + (widths[i] * f) * (widths[i] * f));
    }
    return g;
}

// Smoothstep between two vowels.
Vowel Blend(const Vowel& a, const Vowel& b, double x)
{
    const double s = x * x * (3 - 2 * x);
    return {a.f1 + (b.f1 - a.f1) * s, a.f2 + (b.f2 - a.f2) * s, a.f3 + (b.f3 - a.f3) * s};
}

} // namespace

DemoSound FormantBuzz()
{
    constexpr double kLoopSec = 3.0;
    constexpr double kPitch = 120.0; // 360 whole cycles per loop
    constexpr int kSyllables = 6;
    const std::size_t n = LoopLength(kLoopSec);
    const std::array<Vowel, kSyllables> vowels = {kA, kI, kO, kE, kU, kE};
    const std::array<double, 5> widths = {90, 110, 140, 180, 220};

    std::vector<double> out(n);
    double phase = 0; // in cycles of the fundamental
    for (std::size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        const double u = t / kLoopSec; // position in the loop, 0..1

        // Pitch: a slow melody and a light vibrato. Every term completes whole
        // periods in the loop, so the phase comes back to a whole number of
        // cycles and the loop joins without a seam.
        const double pitch = kPitch * (1 + 0.07 * std::sin(kTwoPi * u) + 0.04 * std::sin(kTwoPi * 3 * u + 1.0) +
                                       0.008 * std::sin(kTwoPi * 16 * u));

        // Vowel: each syllable holds its vowel, then glides into the next.
        const double syl = u * kSyllables;
        const int k = static_cast<int>(syl) % kSyllables;
        const double within = syl - std::floor(syl);
        const Vowel v = Blend(vowels[k], vowels[(k + 1) % kSyllables], std::clamp((within - 0.55) / 0.45, 0.0, 1.0));
        const std::array<double, 5> centres = {v.f1, v.f2, v.f3, 3500, 4300};

        // Loudness: each syllable swells and dips a little, like speech.
        const double level = 0.62 + 0.38 * std::sin(kTwoPi * 0.5 * within) * std::sin(kTwoPi * 0.5 * within);

        double s = 0;
        for (int h = 1; h * pitch < 8000; ++h) {
            // A buzz: harmonics falling at 3.3 dB an octave, shaped by the vowel,
            // faded out towards 8 kHz so none switches on or off abruptly as
            // the pitch moves.
            const double f = h * pitch;
            const double fade = f < 7000 ? 1.0 : 0.5 + 0.5 * std::cos(kTwoPi * 0.5 * (f - 7000) / 1000);
            s += fade * FormantGain(f, centres, widths) * std::pow(h, -0.55) * std::sin(kTwoPi * h * phase);
        }
        out[i] = level * s;
        phase += pitch / kSampleRate;
        phase -= std::floor(phase);
    }
    return {"demo3b.wav", "buzzing voice gliding a-i-o-e-u-e around 120 Hz, six syllables", std::move(out)};
}

namespace {

void AddChimeStrike(LoopMix& mix, double t, double pitch, double level, Noise& noise)
{
    struct Partial {
        double ratio, amplitude, decaySec;
    };
    // A tuned bar: a strong fundamental and octave, a few stretched partials
    // that give the metallic colour and die away first.
    const Partial partials[] = {{1.0, 1.0, 1.3},    {1.0007, 0.5, 1.1}, {2.0, 0.45, 0.8},  {3.01, 0.2, 0.45},
                                {4.07, 0.12, 0.30}, {5.19, 0.08, 0.2},  {6.71, 0.05, 0.12}};
    for (const Partial& p : partials)
        AddMode(mix, t, pitch * p.ratio, level * p.amplitude, p.decaySec);
    AddNoiseBurst(mix, t, 0.35 * level, 0.0012, 2, noise);
}

} // namespace

DemoSound Chime()
{
    constexpr double kStep = 0.4;
    LoopMix mix(LoopLength(8 * kStep));
    Noise noise(0xC41AE5u);

    // D major pentatonic.
    constexpr double kA5 = 880.0, kB5 = 987.77, kD6 = 1174.66, kE6 = 1318.51, kFs6 = 1479.98;
    struct Strike {
        double beat, pitch, level;
    };
    const Strike tune[] = {{0, kA5, 1.0},  {1, kD6, 0.75},  {2, kFs6, 0.8}, {3, kE6, 0.65},
                           {5, kB5, 0.8},  {6, kD6, 0.75},  {6.5, kE6, 0.5}};
    for (const Strike& s : tune)
        AddChimeStrike(mix, kLead + s.beat * kStep, s.pitch, s.level, noise);

    return {"demo3c.wav", "pentatonic tune on struck chimes, 3.2 s phrase", std::move(mix.Samples())};
}

DemoSound EngineHum()
{
    constexpr double kLoopSec = 2.4;
    constexpr int kFirings = 120; // 50 a second: four cylinders at 1500 rpm
    LoopMix mix(LoopLength(kLoopSec));
    Noise noise(0xE461E5u);

    // Cylinders do not fire quite alike; the pattern repeats every two turns
    // of the crank and gives the idle its lope.
    const std::array<double, 4> cylinder = {1.0, 0.84, 0.93, 0.78};
    for (int k = 0; k < kFirings; ++k) {
        // The revs rise and fall a little, twice per loop.
        const double t = kLead + (k + 0.25 * std::sin(kTwoPi * 2 * k / kFirings)) * kLoopSec / kFirings;
        const double level = cylinder[k % 4];
        AddMode(mix, t, 68, 1.00 * level, 0.022);
        AddMode(mix, t, 205, 0.50 * level, 0.010);
        AddMode(mix, t, 640, 0.28 * level, 0.005);
        AddMode(mix, t, 1480, 0.25 * level, 0.0025);
        AddMode(mix, t, 2450, 0.15 * level, 0.0018);
        AddMode(mix, t, 3900, 0.10 * level, 0.0010);
        AddNoiseBurst(mix, t, 0.70 * level, 0.0018, 1, noise);
    }

    // Intake hiss under the firings: band-limited noise, one loop long and
    // filtered as an endless loop.
    std::vector<double> hiss(mix.Length());
    for (double& v : hiss)
        v = noise.Next();
    FilterLoop(hiss, Biquad::BandPass(1400, 0.8));
    std::vector<double>& out = mix.Samples();
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] += 0.24 * hiss[i];

    return {"demo3d.wav", "four-cylinder engine idling at 1500 rpm with a lope", std::move(out)};
}

std::vector<DemoSound> AllDemoSounds()
{
    std::vector<DemoSound> sounds;
    sounds.push_back(ClickTrain());
    sounds.push_back(FormantBuzz());
    sounds.push_back(Chime());
    sounds.push_back(EngineHum());
    return sounds;
}

} // namespace wavegen
