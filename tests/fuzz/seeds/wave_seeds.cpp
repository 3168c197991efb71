#include "seeds.h"

#include "demo3_test_support.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace seeds {

namespace {

using namespace demo3test;

// The control byte of launcher_wave_fuzz: bits 0-1 pick the caller's flags,
// the others the device's faults.
enum Control : uint8_t {
    kHardware3D = 0x00,
    kSoftware3D = 0x01,
    kOnly3D = 0x02,
    kNoFlags = 0x03,
    kNoHardwareVoices = 0x04,
    kRefuseSoftware = 0x08,
    kRefuseLock = 0x10,
    kSplitLock = 0x20,  // the first region 1 + 7 * (bits 6-7) bytes long
};

constexpr size_t kHeaderSize = 44;  // the package writes the common header

Seed Make(std::string name, uint8_t control, const Bytes& file)
{
    Bytes input{control};
    input.insert(input.end(), file.begin(), file.end());
    return {std::move(name), std::move(input)};
}

void SetLength(Bytes& file, size_t at, uint32_t length)
{
    for (int k = 0; k < 4; ++k)
        file[at + static_cast<size_t>(k)] = static_cast<uint8_t>(length >> (8 * k));
}

// A package file's header and its first sampleBytes, the length saying so.
Bytes Head(const Bytes& wave, size_t sampleBytes)
{
    Bytes head(wave.begin(), wave.begin() + static_cast<std::ptrdiff_t>(std::min(wave.size(), kHeaderSize + sampleBytes)));
    SetLength(head, 40, static_cast<uint32_t>(head.size() - kHeaderSize));
    return head;
}

// The samples of a package file (16-bit mono) as 8-bit unsigned stereo.
Bytes EightBitStereo(const Bytes& wave, size_t frames)
{
    Bytes out;
    for (size_t i = 0; i < frames && kHeaderSize + 2 * i + 1 < wave.size(); ++i) {
        const uint8_t high = wave[kHeaderSize + 2 * i + 1];
        out.push_back(static_cast<uint8_t>(high ^ 0x80));
        out.push_back(static_cast<uint8_t>((high ^ 0x80) / 2 + 64));
    }
    return out;
}

// A mono 16-bit file whose data tag stands at the given offset, pushed there
// by a JUNK chunk of zeros.
Bytes DataTagAt(size_t offset, const Bytes& samples)
{
    const Bytes format = Chunk("fmt ", PcmFormat(1, 44100, 16));
    const size_t before = 12 + format.size() + 8;  // RIFF header, format, JUNK header
    if (offset < before)
        throw std::logic_error("data tag too early");
    return Riff(Concat({format, Chunk("JUNK", Bytes(offset - before, 0)), Chunk("data", samples)}));
}

}  // namespace

std::vector<Seed> WaveSeeds(const std::vector<Bytes>& packageWaves)
{
    for (const Bytes& wave : packageWaves)
        if (wave.size() <= kHeaderSize || std::memcmp(&wave[12], "fmt ", 4) != 0 || std::memcmp(&wave[36], "data", 4) != 0)
            throw std::runtime_error("a package wave file without the common 44-byte header");
    const Bytes& a = packageWaves[0];
    const Bytes& b = packageWaves[1 % packageWaves.size()];
    const Bytes samples(a.begin() + kHeaderSize, a.begin() + static_cast<std::ptrdiff_t>(std::min(a.size(), kHeaderSize + 400)));

    std::vector<Seed> corpus;
    // The package's own files, cut to a few thousand bytes, with each of the
    // caller's flags.
    const uint8_t flags[] = {kHardware3D, kSoftware3D, kOnly3D, kNoFlags};
    for (size_t i = 0; i < packageWaves.size(); ++i)
        corpus.push_back(Make("package-" + std::to_string(i + 1) + ".wav", flags[i % 4], Head(packageWaves[i], 2048)));

    // The device's answers: the hardware retry, both refusals, the lock
    // refused, the lock in two regions.
    corpus.push_back(Make("hardware-retry.wav", kHardware3D | kNoHardwareVoices, Head(a, 1024)));
    corpus.push_back(Make("retry-refused.wav", kHardware3D | kNoHardwareVoices | kRefuseSoftware, Head(b, 512)));
    corpus.push_back(Make("software-refused.wav", kSoftware3D | kRefuseSoftware, Head(b, 512)));
    corpus.push_back(Make("lock-refused.wav", kHardware3D | kRefuseLock, Head(a, 512)));
    corpus.push_back(Make("two-regions.wav", kSoftware3D | kSplitLock | (1 << 6), Head(b, 1000)));
    corpus.push_back(Make("two-regions-late.wav", kHardware3D | kSplitLock | (3 << 6), Head(a, 100)));

    // Lengths: past the end of the file, no sample at all, none claimed.
    Bytes cut = Head(a, 300);
    SetLength(cut, 40, static_cast<uint32_t>(a.size() - kHeaderSize));
    corpus.push_back(Make("cut-short.wav", kHardware3D, cut));
    Bytes nothing = Head(a, 0);
    SetLength(nothing, 40, 0x0FFFFFF0);
    corpus.push_back(Make("no-samples.wav", kSoftware3D, nothing));
    corpus.push_back(Make("length-0.wav", kSoftware3D, Head(a, 0)));

    // Other layouts the loader meets: 8-bit stereo, a chunk between the
    // format and the samples, "fmt" inside the RIFF size, an 18-byte format
    // chunk, the format and the data tags back to back.
    corpus.push_back(Make("8-bit-stereo.wav", kSoftware3D, CanonicalWave(2, 22050, 8, EightBitStereo(a, 300))));
    Bytes list;
    PutText(list, "INFOINAM");
    Put32(list, 6);
    PutText(list, "Demo\0\0");
    corpus.push_back(Make("list-chunk.wav", kHardware3D,
                          Riff(Concat({Chunk("fmt ", PcmFormat(1, 44100, 16)), Chunk("LIST", list), Chunk("data", samples)}))));
    Bytes fmtInSize = Head(b, 256);
    std::memcpy(&fmtInSize[4], "fmt\0", 4);
    corpus.push_back(Make("fmt-in-riff-size.wav", kSoftware3D, fmtInSize));
    Bytes format18 = PcmFormat(1, 44100, 16);
    Put16(format18, 0);
    corpus.push_back(Make("format-18.wav", kHardware3D, Riff(Concat({Chunk("fmt ", format18), Chunk("data", samples)}))));
    Bytes backToBack;
    PutText(backToBack, "RIFF....WAVEfmt data");
    Put32(backToBack, 16);
    backToBack.insert(backToBack.end(), {0x44, 0xAC, 0x00, 0x00});
    corpus.push_back(Make("tags-back-to-back.wav", kHardware3D, backToBack));

    // The 16-bit position counter: the last data tag that loads, one whose
    // copy overflows.
    const Bytes few(samples.begin(), samples.begin() + 200);
    corpus.push_back(Make("data-at-32758.wav", kSoftware3D, DataTagAt(32758, few)));
    corpus.push_back(Make("data-at-32760.wav", kSoftware3D, DataTagAt(32760, few)));

    // Failures that reach the caller: no data tag, no format tag, a format
    // record cut off by the end of the file.
    corpus.push_back(Make("no-data.wav", kHardware3D, Riff(Chunk("fmt ", PcmFormat(1, 44100, 16)))));
    corpus.push_back(Make("no-fmt.wav", kHardware3D, Riff(Chunk("data", few))));
    Bytes cutRecord;
    PutText(cutRecord, "RIFF....WAVEfmt ");
    Put32(cutRecord, 16);
    const Bytes record = PcmFormat(1, 44100, 16);
    cutRecord.insert(cutRecord.end(), record.begin(), record.begin() + 10);
    corpus.push_back(Make("record-cut.wav", kHardware3D, cutRecord));
    return corpus;
}

}  // namespace seeds
