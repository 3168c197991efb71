#include "module1.h"

#include "vb/paths.h"

#include <cmath>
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

// LoadWaveBuffer, the wave-file loader, goes here.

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
