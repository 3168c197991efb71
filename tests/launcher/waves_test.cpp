// The 3D demonstration's four looping sources as the build leaves them in the
// package's "demo3" folder, and the writer that makes them.
#include "wav_write.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;

std::uint32_t U16(const std::vector<std::uint8_t>& b, std::size_t at)
{
    return static_cast<std::uint32_t>(b[at] | (b[at + 1] << 8));
}

std::uint32_t U32(const std::vector<std::uint8_t>& b, std::size_t at)
{
    return U16(b, at) | (U16(b, at + 2) << 16);
}

std::string Tag(const std::vector<std::uint8_t>& b, std::size_t at)
{
    return std::string(b.begin() + static_cast<std::ptrdiff_t>(at), b.begin() + static_cast<std::ptrdiff_t>(at + 4));
}

// First offset at or after from where the bytes of tag start, as the
// launcher's loader searches; npos when absent.
std::size_t Find(const std::vector<std::uint8_t>& b, const std::string& tag, std::size_t from)
{
    const auto it = std::search(b.begin() + static_cast<std::ptrdiff_t>(from), b.end(), tag.begin(), tag.end());
    return it == b.end() ? std::string::npos : static_cast<std::size_t>(it - b.begin());
}

std::vector<std::uint8_t> ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<int> Samples(const std::vector<std::uint8_t>& file)
{
    std::vector<int> s;
    for (std::size_t i = 44; i + 1 < file.size(); i += 2)
        s.push_back(static_cast<std::int16_t>(U16(file, i)));
    return s;
}

std::string Demo3Folder()
{
    const char* dir = std::getenv("KORRIN_PACKAGE_DIR");
    return std::string(dir ? dir : "") + "/demo3";
}

// ---- What "a seamless loop" means here --------------------------------------

int Percentile99(std::vector<int> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() * 99 / 100];
}

struct LoopJoin {
    int step;       // last sample to first
    int largestStep; // largest step inside the loop
    int bend;       // largest second difference straddling the loop point
    int typicalBend; // 99th percentile of the second differences inside
};

// A loop plays as the endless repetition of its samples. Across a clean loop
// point the waveform moves as it does anywhere else; a cut shows as a step no
// larger than the sound's own but as a bend (second difference) far above the
// sound's typical ones.
LoopJoin MeasureJoin(const std::vector<int>& s)
{
    const std::size_t n = s.size();
    auto at = [&](std::size_t i) { return s[i % n]; };
    LoopJoin j{};
    std::vector<int> bends;
    for (std::size_t i = 0; i + 2 < n; ++i) {
        j.largestStep = std::max(j.largestStep, std::abs(at(i + 1) - at(i)));
        bends.push_back(std::abs(at(i + 2) - 2 * at(i + 1) + at(i)));
    }
    j.typicalBend = Percentile99(bends);
    j.step = std::abs(at(n) - at(n - 1));
    j.bend = std::max(std::abs(at(n + 1) - 2 * at(n) + at(n - 1)), std::abs(at(n) - 2 * at(n - 1) + at(n - 2)));
    return j;
}

bool JoinsCleanly(const LoopJoin& j)
{
    return j.step <= j.largestStep && j.bend <= j.typicalBend;
}

TEST(LoopJoinMeasure, TellsAWholeNumberOfPeriodsFromACut)
{
    struct Case {
        const char* what;
        double cycles; // of a 440 Hz-like tone over a loop of 4410 samples
        bool clean;
    };
    const Case cases[] = {
        {"44 whole periods", 44.0, true},
        {"a quarter period short", 43.75, false},
        {"half a period over", 44.5, false},
    };
    for (const Case& c : cases) {
        std::vector<int> s(4410);
        for (std::size_t i = 0; i < s.size(); ++i)
            s[i] = static_cast<int>(std::lround(20000 * std::sin(2 * kPi * c.cycles * static_cast<double>(i) / 4410.0 + 0.3)));
        EXPECT_EQ(JoinsCleanly(MeasureJoin(s)), c.clean) << c.what;
    }
}

// ---- Octave-band profile, to compare timbres -----------------------------------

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
        for (std::size_t i = 0; i < n; i += len) {
            for (std::size_t k = 0; k < len / 2; ++k) {
                const std::complex<double> w = std::polar(1.0, -2 * kPi * static_cast<double>(k) / static_cast<double>(len));
                const std::complex<double> u = a[i + k], v = a[i + k + len / 2] * w;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
            }
        }
    }
}

constexpr int kBands = 8; // octaves centred 125 Hz .. 16 kHz

// Share of the sound's energy in each octave band (averaged Hann-windowed
// power), in dB relative to the total.
std::vector<double> OctaveProfile(const std::vector<int>& s, int rate)
{
    constexpr std::size_t kSize = 4096;
    std::vector<double> power(kSize / 2, 0.0);
    for (std::size_t start = 0; start + kSize <= s.size(); start += kSize / 2) {
        std::vector<std::complex<double>> buf(kSize);
        for (std::size_t i = 0; i < kSize; ++i)
            buf[i] = s[start + i] * (0.5 - 0.5 * std::cos(2 * kPi * static_cast<double>(i) / kSize));
        Fft(buf);
        for (std::size_t b = 0; b < kSize / 2; ++b)
            power[b] += std::norm(buf[b]);
    }
    std::vector<double> band(kBands, 1e-12);
    double total = 1e-12;
    for (std::size_t b = 1; b < kSize / 2; ++b) {
        const double f = static_cast<double>(b) * rate / kSize;
        const int k = static_cast<int>(std::floor(std::log2(f / 88.4))); // 88 Hz is the lower edge of the 125 Hz octave
        if (k >= 0 && k < kBands)
            band[static_cast<std::size_t>(k)] += power[b];
        total += power[b];
    }
    for (double& e : band)
        e = 10 * std::log10(e / total);
    return band;
}

// ---- The generated files ------------------------------------------------------

struct WaveFile {
    std::string name;
    std::vector<std::uint8_t> bytes;
};

class Demo3Waves : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        for (const char* name : {"demo3a.wav", "demo3b.wav", "demo3c.wav", "demo3d.wav"})
            files_.push_back({name, ReadFile(Demo3Folder() + "/" + name)});
    }
    static std::vector<WaveFile> files_;
};
std::vector<WaveFile> Demo3Waves::files_;

TEST_F(Demo3Waves, HaveTheCanonical44ByteMono16BitHeader)
{
    for (const WaveFile& f : files_) {
        SCOPED_TRACE(f.name);
        const std::vector<std::uint8_t>& b = f.bytes;
        ASSERT_GT(b.size(), 44u) << "missing or empty in " << Demo3Folder();
        EXPECT_EQ(Tag(b, 0), "RIFF");
        EXPECT_EQ(U32(b, 4), b.size() - 8);
        EXPECT_EQ(Tag(b, 8), "WAVE");
        EXPECT_EQ(Tag(b, 12), "fmt ");
        EXPECT_EQ(U32(b, 16), 16u);
        EXPECT_EQ(U16(b, 20), 1u) << "PCM";
        EXPECT_EQ(U16(b, 22), 1u) << "mono: only mono sources are placed in 3D";
        const std::uint32_t rate = U32(b, 24);
        EXPECT_TRUE(rate == 22050 || rate == 44100) << rate;
        EXPECT_EQ(U32(b, 28), rate * 2) << "byte rate";
        EXPECT_EQ(U16(b, 32), 2u) << "block align";
        EXPECT_EQ(U16(b, 34), 16u) << "bits per sample";
        EXPECT_EQ(Tag(b, 36), "data");
        EXPECT_EQ(U32(b, 40), b.size() - 44);
        EXPECT_EQ(U32(b, 40) % 2, 0u);
    }
}

TEST_F(Demo3Waves, TheLoadersTagSearchLandsOnTheHeader)
{
    // The launcher takes the first "fmt" from the start and the first "data"
    // after it, without reading the chunk structure.
    for (const WaveFile& f : files_) {
        SCOPED_TRACE(f.name);
        ASSERT_GT(f.bytes.size(), 44u);
        const std::size_t fmt = Find(f.bytes, "fmt", 0);
        EXPECT_EQ(fmt, 12u);
        EXPECT_EQ(Find(f.bytes, "data", fmt), 36u);
    }
}

TEST_F(Demo3Waves, LastTwoToFourSecondsAndPeakNearMinus3dBFS)
{
    for (const WaveFile& f : files_) {
        SCOPED_TRACE(f.name);
        ASSERT_GT(f.bytes.size(), 44u);
        const std::vector<int> s = Samples(f.bytes);
        const double seconds = static_cast<double>(s.size()) / U32(f.bytes, 24);
        EXPECT_GE(seconds, 2.0);
        EXPECT_LE(seconds, 4.0);

        int peak = 0;
        double sum = 0;
        for (const int v : s) {
            peak = std::max(peak, std::abs(v));
            sum += v;
        }
        const double peakDb = 20 * std::log10(peak / 32768.0);
        EXPECT_NEAR(peakDb, -3.0, 0.5);
        // An offset would thump each time a source starts or stops.
        EXPECT_LT(std::fabs(sum / static_cast<double>(s.size())), 100.0);
    }
}

TEST_F(Demo3Waves, LoopPointsJoinWithoutAClick)
{
    for (const WaveFile& f : files_) {
        SCOPED_TRACE(f.name);
        ASSERT_GT(f.bytes.size(), 44u);
        const LoopJoin j = MeasureJoin(Samples(f.bytes));
        EXPECT_LE(j.step, j.largestStep);
        EXPECT_LE(j.bend, j.typicalBend) << "step " << j.step;
    }
}

TEST_F(Demo3Waves, CarryEnoughHighFrequenciesToBePlaced)
{
    // Sources are heard in 3D by their content above about 1 kHz; a pure low
    // tone cannot be told from left to right behind the head.
    for (const WaveFile& f : files_) {
        SCOPED_TRACE(f.name);
        ASSERT_GT(f.bytes.size(), 44u);
        const std::vector<double> p = OctaveProfile(Samples(f.bytes), static_cast<int>(U32(f.bytes, 24)));
        double above1k = 0;
        for (int k = 4; k < kBands; ++k) // the 2 kHz octave and up (from 1.4 kHz)
            above1k += std::pow(10.0, p[static_cast<std::size_t>(k)] / 10);
        EXPECT_GT(10 * std::log10(above1k), -15.0);
    }
}

TEST_F(Demo3Waves, FourSoundsOfClearlyDifferentColour)
{
    // Two sounds of the same colour would lie within a few dB of each other
    // in every octave; these must differ by at least 10 dB somewhere.
    std::vector<std::vector<double>> profiles;
    for (const WaveFile& f : files_) {
        ASSERT_GT(f.bytes.size(), 44u) << f.name;
        profiles.push_back(OctaveProfile(Samples(f.bytes), static_cast<int>(U32(f.bytes, 24))));
    }
    for (std::size_t a = 0; a < profiles.size(); ++a) {
        for (std::size_t b = a + 1; b < profiles.size(); ++b) {
            double widest = 0;
            for (int k = 0; k < kBands; ++k)
                widest = std::max(widest, std::fabs(profiles[a][static_cast<std::size_t>(k)] - profiles[b][static_cast<std::size_t>(k)]));
            EXPECT_GE(widest, 10.0) << files_[a].name << " vs " << files_[b].name;
        }
    }
}

// ---- The writer -----------------------------------------------------------------

TEST(WavWriter, StereoHeaderAndLittleEndianSamples)
{
    const std::int16_t samples[] = {1, -2, 0x1234, -32768};
    const std::vector<std::uint8_t> b = korrin::EncodeWavPcm16(22050, 2, samples);
    ASSERT_EQ(b.size(), 44u + 8u);
    EXPECT_EQ(U32(b, 4), 36u + 8u);
    EXPECT_EQ(U16(b, 22), 2u);
    EXPECT_EQ(U32(b, 24), 22050u);
    EXPECT_EQ(U32(b, 28), 88200u);
    EXPECT_EQ(U16(b, 32), 4u);
    EXPECT_EQ(U32(b, 40), 8u);
    const std::vector<std::uint8_t> data(b.begin() + 44, b.end());
    const std::vector<std::uint8_t> expected = {0x01, 0x00, 0xFE, 0xFF, 0x34, 0x12, 0x00, 0x80};
    EXPECT_EQ(data, expected);
}

} // namespace
