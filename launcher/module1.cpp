#include "module1.h"

#include "vb/files.h"
#include "vb/paths.h"
#include "vb/toolkit.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <string_view>

namespace {

// The wave-format record as the platform published it: 18 bytes.
constexpr ds::DWORD kWaveFormatSize = sizeof(ds::WAVEFORMATEX);

constexpr int32_t kObjectDoesNotSupport = 438;

// The window is passed as a late-bound object, and its native handle is read
// through the property's name, the way the cooperative level always got it.
int32_t ReadPropertyByName(vb::Form& object, std::string_view name)
{
    if (vb::EqualsIgnoringCase(name, "hWnd"))
        return object.hWnd();
    vb::Raise(kObjectDoesNotSupport, "Object doesn't support this property or method");
}

// A conversion to a 32-bit signed integer: to the nearest, a half to the even
// neighbour; outside the range it overflows (6).
int32_t ToLong(double value)
{
    const double rounded = std::nearbyint(value);
    if (!(rounded >= -2147483648.0 && rounded <= 2147483647.0))
        vb::Raise(vb::err::Overflow);
    return static_cast<int32_t>(rounded);
}

// The same to a 16-bit signed integer.
int16_t ToInteger(double value)
{
    const double rounded = std::nearbyint(value);
    if (!(rounded >= -32768.0 && rounded <= 32767.0))
        vb::Raise(vb::err::Overflow);
    return static_cast<int16_t>(rounded);
}

// Runs the steps under an error handler: any failure they raise, here or in a
// procedure they call that does not handle it, makes the result `onError`.
// Arming a handler clears the last error, as every error-mode statement did.
template <class Steps>
int16_t WithHandler(int16_t onError, Steps&& steps)
{
    vb::Err.Clear();
    try {
        return steps();
    } catch (const vb::Error&) {
    } catch (const std::bad_alloc&) {
    }
    vb::Err.Clear();
    return onError;
}

}  // namespace

void DSCheck(ds::HRESULT hr)
{
    if (ds::FAILED(hr))
        vb::Raise(hr, ds::DSErrorDescription(hr));
}

int16_t InitDirectSound(vb::Form& window)
{
    // The all-zero GUID selects the default device.
    static const ds::GUID kDefaultDevice{};

    const int16_t created = WithHandler(-1, [&]() -> int16_t {
        DSCheck(ds::DirectSoundCreate(&kDefaultDevice, gDirectSound, nullptr));
        return 1;
    });
    if (created < 1)
        return created;

    return WithHandler(-2, [&]() -> int16_t {
        const int32_t handle = ReadPropertyByName(window, "hWnd");
        DSCheck(Object(gDirectSound).SetCooperativeLevel(handle, ds::DSSCL_PRIORITY));
        if (CreatePrimaryBuffer() < 1)
            return -2;
        DSCheck(Object(gPrimaryBuffer).QueryInterface(gListener));
        DSCheck(Object(gListener).SetRolloffFactor(0.75f, ds::DS3D_IMMEDIATE));
        return 1;
    });
}

void ReleaseDirectSound()
{
    vb::SkipMode skip;
    skip.Step([] { DSCheck(Object(gPrimaryBuffer).Stop()); });
    skip.Step([] { gPrimaryBuffer = nullptr; });
    skip.Step([] { gListener = nullptr; });
    skip.Step([] { gDirectSound = nullptr; });
}

int16_t CreatePrimaryBuffer()
{
    ds::DSBUFFERDESC description{};
    description.dwSize = ds::DSBUFFERDESC_SIZE;
    description.dwFlags = ds::DSBCAPS_PRIMARYBUFFER | ds::DSBCAPS_CTRL3D;
    description.dwBufferBytes = 0;
    description.dwReserved = 0;
    description.lpwfxFormat = nullptr;

    return WithHandler(-1, [&]() -> int16_t {
        DSCheck(Object(gDirectSound).CreateSoundBuffer(&description, gPrimaryBuffer, nullptr));
        return 1;
    });
}

// ---------------------------------------------------------------- the wave loader

namespace {

// The controls every wave buffer gets, added to the caller's flags.
constexpr ds::DWORD kWaveBufferControls =
    ds::DSBCAPS_CTRLFREQUENCY + ds::DSBCAPS_GLOBALFOCUS + ds::DSBCAPS_CTRLVOLUME + ds::DSBCAPS_STATIC;

// The most sample bytes a wave may hold: 64 MiB, six minutes of 44.1 kHz
// 16-bit stereo. The package's sounds are loops of a few seconds (under
// 300 KB each), and four sources of this size already cost a few hundred
// megabytes between the file image, the buffer and the device's copy.
constexpr ds::DWORD kMaxWaveSamples = 64u << 20;
// Every byte the tag search and the length can reach lies before this: the
// 16-bit positions end at 32767.
constexpr size_t kWaveHeadBytes = 40 * 1024;

// The loader counts positions in a 16-bit signed integer: a step past 32767
// overflows (6), which is why tags beyond about 32 KB are never reached.
int16_t Advance(int16_t position, int by)
{
    const int32_t next = static_cast<int32_t>(position) + by;
    if (next > 32767)
        vb::Raise(vb::err::Overflow);
    return static_cast<int16_t>(next);
}

// A wave file's image as the loader addresses it: positions 1 to its length,
// position p holding file offset p - 1. Every access is bounds-checked.
class WaveImage {
public:
    explicit WaveImage(std::span<const uint8_t> bytes) : bytes_(bytes)
    {
        // An array of no elements cannot be made.
        if (bytes_.empty())
            vb::Raise(vb::err::SubscriptOutOfRange);
    }

    uint8_t At(int64_t position) const
    {
        if (!Holds(position))
            vb::Raise(vb::err::SubscriptOutOfRange);
        return bytes_[static_cast<size_t>(position - 1)];
    }

    // Whether the whole tag stands at a position. Every byte is read, so a
    // tag that would run past the end fails (9), as does the 16-bit step (6).
    bool TagAt(int16_t position, std::string_view tag) const
    {
        bool match = At(position) == static_cast<uint8_t>(tag[0]);
        for (size_t k = 1; k < tag.size(); ++k)
            match = (At(Advance(position, static_cast<int>(k))) == static_cast<uint8_t>(tag[k])) && match;
        return match;
    }

    // Copies count bytes from a position on. The first one must lie in the
    // image (9 otherwise), as the copy's start element was always checked;
    // whatever lies past the image's end is not read: those bytes become fill.
    void CopyOutOfImage(void* to, size_t count, int64_t position, uint8_t fill) const
    {
        if (count == 0)
            return;
        if (!Holds(position))
            vb::Raise(vb::err::SubscriptOutOfRange);
        CopyOnFrom(to, count, position, fill);
    }

    // The same for a copy that continues an earlier one: its start may lie
    // past the end already, and then it is all fill.
    void CopyOnFrom(void* to, size_t count, int64_t position, uint8_t fill) const
    {
        auto* out = static_cast<uint8_t*>(to);
        const size_t inside = static_cast<size_t>(std::min<uint64_t>(count, BytesFrom(position)));
        if (inside != 0)
            std::memcpy(out, bytes_.data() + (position - 1), inside);
        std::memset(out + inside, fill, count - inside);
    }

    // How many bytes the image holds from a position on (0 past its end).
    uint64_t BytesFrom(int64_t position) const
    {
        return Holds(position) ? bytes_.size() - static_cast<size_t>(position - 1) : 0;
    }

private:
    bool Holds(int64_t position) const
    {
        return position >= 1 && position <= static_cast<int64_t>(bytes_.size());
    }

    std::span<const uint8_t> bytes_;
};

// What a handler catches: any failure of the statements, as an error.
template <class Statements>
std::optional<vb::Error> Attempt(Statements&& statements)
{
    try {
        statements();
    } catch (const vb::Error& e) {
        return e;
    } catch (const std::bad_alloc&) {
        return vb::Error(vb::err::OutOfMemory);
    }
    return std::nullopt;
}

std::optional<int16_t> Failed(const char* text, const vb::Error& error, int16_t result)
{
    vb::MsgBox(text + std::to_string(error.Number) + ") " + error.Description);
    vb::Err.Clear();
    return result;
}

// The samples into the new buffer: one lock over its length, its first region
// from the start of the samples, the second (when the buffer hands out two)
// from where the first ended. Should a region reach past the file, the rest
// is silence; nothing past the image is read.
void FillWaveBuffer(ds::IDirectSoundBuffer& buffer, const WaveImage& image, int16_t dataTag, ds::DWORD length,
                    uint8_t silence)
{
    void* ptr1 = nullptr;
    void* ptr2 = nullptr;
    ds::DWORD len1 = 0;
    ds::DWORD len2 = 0;
    DSCheck(buffer.Lock(0, length, &ptr1, &len1, &ptr2, &len2, 0));
    const int16_t samples = Advance(dataTag, 8);
    image.CopyOutOfImage(ptr1, len1, samples, silence);
    if (len2 != 0)
        image.CopyOnFrom(ptr2, len2, static_cast<int64_t>(samples) + len1, silence);
    // A refused unlock changes nothing the caller relies on.
    buffer.Unlock(ptr1, len1, ptr2, len2);
}

// What the tag search finds: the format record, the data tag's position and
// the data length.
struct WaveLayout {
    ds::WAVEFORMATEX format{};
    int16_t dataTag = 0;
    ds::DWORD length = 0;
};

WaveLayout FindWaveLayout(const WaveImage& image)
{
    WaveLayout layout;
    // The format: 18 bytes, eight after the first "fmt" of the file.
    int16_t p = 1;
    while (!image.TagAt(p, "fmt"))
        p = Advance(p, 1);
    image.CopyOutOfImage(&layout.format, sizeof layout.format, Advance(p, 8), 0);

    // The samples: after the first "data" from the format tag on, their
    // length in the four bytes before them.
    while (!image.TagAt(p, "data"))
        p = Advance(p, 1);
    uint8_t lengthBytes[4];
    image.CopyOutOfImage(lengthBytes, sizeof lengthBytes, Advance(p, 4), 0);
    layout.dataTag = p;
    layout.length = static_cast<ds::DWORD>(lengthBytes[0]) | (static_cast<ds::DWORD>(lengthBytes[1]) << 8) |
                    (static_cast<ds::DWORD>(lengthBytes[2]) << 16) | (static_cast<ds::DWORD>(lengthBytes[3]) << 24);
    return layout;
}

// The sample bytes a file of this size holds for its data length: no more
// than its length says, nor than there are after the length.
uint64_t SamplesHeld(const WaveLayout& layout, uint64_t fileSize)
{
    const uint64_t samplesAt = static_cast<uint64_t>(layout.dataTag) - 1 + 8;
    return std::min<uint64_t>(layout.length, fileSize > samplesAt ? fileSize - samplesAt : 0);
}

// How much of a wave file the loader can need, from its first kWaveHeadBytes:
// up to the end of the samples it holds, and none of them when they are more
// than it takes. When the search fails on these bytes it fails the same way
// on the whole file, so nothing more is read.
uint64_t WaveNeeds(std::span<const uint8_t> start, uint64_t fileSize)
{
    try {
        const WaveLayout layout = FindWaveLayout(WaveImage(start));
        const uint64_t samples = SamplesHeld(layout, fileSize);
        return static_cast<uint64_t>(layout.dataTag) - 1 + 8 + (samples <= kMaxWaveSamples ? samples : 0);
    } catch (const vb::Error&) {
        return start.size();
    }
}

std::optional<int16_t> LoadWave(std::span<const uint8_t> bytes, std::shared_ptr<ds::IDirectSoundBuffer>& Buffer,
                                int32_t Flags, uint64_t fileSize);

}  // namespace

std::optional<int16_t> LoadWaveBuffer(const std::string& FileName, std::shared_ptr<ds::IDirectSoundBuffer>& Buffer,
                                      int32_t Flags)
{
    // Opened for reading only: a missing file fails here and is not created.
    // Read up to the end of the samples and no further, however long the
    // file is or claims to be.
    uint64_t fileSize = 0;
    const std::vector<uint8_t> bytes =
        vb::ReadFileStart(FileName, kWaveHeadBytes, [&](std::span<const uint8_t> start, uint64_t size) {
            fileSize = size;
            return WaveNeeds(start, size);
        });
    return LoadWave(bytes, Buffer, Flags, std::max<uint64_t>(fileSize, bytes.size()));
}

std::optional<int16_t> LoadWaveImage(std::span<const uint8_t> bytes, std::shared_ptr<ds::IDirectSoundBuffer>& Buffer,
                                     int32_t Flags)
{
    return LoadWave(bytes, Buffer, Flags, bytes.size());
}

namespace {

// The steps after the read, for an image of the first bytes of a file of
// fileSize bytes.
std::optional<int16_t> LoadWave(std::span<const uint8_t> bytes, std::shared_ptr<ds::IDirectSoundBuffer>& Buffer,
                                int32_t Flags, uint64_t fileSize)
{
    const WaveImage image(bytes);
    const WaveLayout layout = FindWaveLayout(image);
    ds::WAVEFORMATEX format = layout.format;
    const int16_t p = layout.dataTag;
    const ds::DWORD length = layout.length;
    // More samples than any sound of the demonstration comes near: the
    // device refuses such a buffer, as it would one it has no memory for.
    // None of them was read.
    const bool tooLong = SamplesHeld(layout, fileSize) > kMaxWaveSamples;
    // A length that runs past the end of the file would have the device set
    // aside up to 256 MiB (several times that in software) for a few bytes:
    // the buffer holds the samples that are there and no more.
    const uint64_t present = image.BytesFrom(static_cast<int64_t>(p) + 8);
    const ds::DWORD bufferBytes = static_cast<ds::DWORD>(std::min<uint64_t>(length, present));
    if (!tooLong && length != 0 && bufferBytes == 0)
        return Failed("Secondary Buffer Lock Error (", vb::Error(vb::err::SubscriptOutOfRange), -3);

    ds::DSBUFFERDESC description{};
    description.dwSize = ds::DSBUFFERDESC_SIZE;
    description.dwFlags = static_cast<ds::DWORD>(Flags) + kWaveBufferControls;
    description.dwBufferBytes = bufferBytes;
    description.dwReserved = 0;
    description.lpwfxFormat = &format;
    const uint8_t silence = format.wBitsPerSample == 8 ? 0x80 : 0x00;

    vb::Err.Clear();
    std::optional<int16_t> result;
    if ((static_cast<ds::DWORD>(Flags) & ds::DSBCAPS_LOCHARDWARE) != 0)
        result = 1;
    else if ((static_cast<ds::DWORD>(Flags) & ds::DSBCAPS_LOCSOFTWARE) != 0)
        result = 2;

    auto create = [&] {
        if (tooLong)
            vb::Raise(vb::err::OutOfMemory);
        DSCheck(Object(gDirectSound).CreateSoundBuffer(&description, Buffer, nullptr));
    };
    if (std::optional<vb::Error> refused = Attempt(create)) {
        if ((description.dwFlags & ds::DSBCAPS_LOCHARDWARE) == 0)
            return Failed("Error creating secondary buffer (", *refused, -1);
        // No hardware buffer to be had: once more, leaving the location to
        // the device.
        description.dwFlags &= ~ds::DSBCAPS_LOCHARDWARE;
        result = 2;
        if (std::optional<vb::Error> again = Attempt(create))
            return Failed("Error creating SW secondary buffer (", *again, -2);
    }

    if (std::optional<vb::Error> unfilled =
            Attempt([&] { FillWaveBuffer(Object(Buffer), image, p, bufferBytes, silence); }))
        return Failed("Secondary Buffer Lock Error (", *unfilled, -3);
    return result;
}

}  // namespace

void SetPrimaryFormat(const int32_t& Rate, const int16_t& Bits, const int16_t& Channels)
{
    ds::WAVEFORMATEX format{};
    format.cbSize = static_cast<ds::WORD>(kWaveFormatSize);
    // Bytes per sample in single precision; the rate product in double, the
    // block product stored as a single before its conversion.
    const float bytesPerSample = static_cast<float>(Bits) / 8.0f;
    format.nAvgBytesPerSec =
        static_cast<ds::DWORD>(ToLong(static_cast<double>(bytesPerSample) * Rate * Channels));
    format.nBlockAlign =
        static_cast<ds::WORD>(ToInteger(static_cast<float>(static_cast<double>(bytesPerSample) * Channels)));
    format.nChannels = static_cast<ds::WORD>(Channels);
    format.nSamplesPerSec = static_cast<ds::DWORD>(Rate);
    format.wBitsPerSample = static_cast<ds::WORD>(Bits);
    format.wFormatTag = ds::WAVE_FORMAT_PCM;

    vb::SkipMode skip;
    skip.Step([&] { DSCheck(Object(gPrimaryBuffer).SetFormat(&format)); });
}

void GetPrimaryFormat(int32_t& Rate, int16_t& Bits, int16_t& Channels)
{
    Rate = 0;
    Bits = 0;
    Channels = 0;

    vb::SkipMode skip;
    ds::WAVEFORMATEX format{};
    ds::DWORD written = 0;
    skip.Step([&] { DSCheck(Object(gPrimaryBuffer).GetFormat(&format, kWaveFormatSize, &written)); });
    if (vb::Err.Number == 0) {
        Channels = static_cast<int16_t>(format.nChannels);
        Rate = static_cast<int32_t>(format.nSamplesPerSec);
        Bits = static_cast<int16_t>(format.wBitsPerSample);
    }
}

void ApplySpeakerConfig(int32_t Config)
{
    vb::SkipMode skip;
    skip.Step([&] { DSCheck(Object(gDirectSound).SetSpeakerConfig(static_cast<ds::DWORD>(Config))); });
}
