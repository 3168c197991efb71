// Fuzzes the wave loader's parsing: the tag search in the 16-bit position
// counter, the copies of the format record, the length and the samples out of
// the file image, the creation with its retry, and the lock (one region or
// two). The first input byte chooses the caller's flags and the device's
// behaviour; the rest is the file image, handed over in a buffer of exactly
// its size so that any read past it is caught.
//
// Whatever the input, the loader must return one of its results or let a
// read or search failure (6 or 9) reach the caller; a buffer it made must hold
// the file's bytes from the samples on, with silence where the file ended.
#include "module1.h"

#include "ds/backend.h"
#include "ds/recording.h"
#include "vb/headless.h"
#include "vb/vb.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace {

// A device that refuses buffers above 1 MiB, so that a claimed length of up to
// 256 MiB costs no time; everything else goes to the recording device.
class SmallDevice final : public ds::IDirectSound {
public:
    explicit SmallDevice(std::shared_ptr<ds::IDirectSound> inner) : inner_(std::move(inner)) {}
    ds::HRESULT SetCooperativeLevel(int32_t hwnd, ds::DWORD level) override
    {
        return inner_->SetCooperativeLevel(hwnd, level);
    }
    ds::HRESULT CreateSoundBuffer(const ds::DSBUFFERDESC* desc, std::shared_ptr<ds::IDirectSoundBuffer>& buffer,
                                  void* outer) override
    {
        buffer = nullptr;
        if (desc && desc->dwBufferBytes > (1u << 20))
            return ds::DSERR_OUTOFMEMORY;
        return inner_->CreateSoundBuffer(desc, buffer, outer);
    }
    ds::HRESULT SetSpeakerConfig(ds::DWORD config) override { return inner_->SetSpeakerConfig(config); }

private:
    std::shared_ptr<ds::IDirectSound> inner_;
};

// Where the samples start as the loader would find them, by a plain search
// over the whole image (offsets from 0), or nothing.
std::optional<size_t> SampleOffset(std::span<const uint8_t> image)
{
    auto find = [&](std::string_view tag, size_t from) -> std::optional<size_t> {
        if (from > image.size())
            return std::nullopt;
        auto at = std::search(image.begin() + static_cast<std::ptrdiff_t>(from), image.end(), tag.begin(), tag.end());
        if (at == image.end())
            return std::nullopt;
        return static_cast<size_t>(at - image.begin());
    };
    const std::optional<size_t> format = find("fmt", 0);
    if (!format)
        return std::nullopt;
    const std::optional<size_t> data = find("data", *format);
    if (!data)
        return std::nullopt;
    return *data + 8;
}

[[noreturn]] void Fault()
{
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const uint8_t control = data[0];
    // Exactly the image, in a buffer of its own size.
    const std::unique_ptr<uint8_t[]> owned(new uint8_t[size - 1]);
    if (size > 1)
        std::memcpy(owned.get(), data + 1, size - 1);
    const std::span<const uint8_t> image(owned.get(), size - 1);

    static const int32_t kFlags[] = {4 + 16, 8 + 16, 16, 0};
    const int32_t flags = kFlags[control & 3];

    vb::HeadlessToolkit tk;
    auto sound = std::make_shared<ds::RecordingBackend>();
    if (control & 0x04)
        sound->SetHardwareVoices(0);
    if (control & 0x08)
        sound->RefuseSoftwareLocation(ds::DSERR_OUTOFMEMORY);
    if (control & 0x10)
        sound->Refuse(ds::Op::Lock, ds::DSERR_BUFFERLOST);
    if (control & 0x20)
        sound->SplitLocks(1 + (control >> 6) * 7);
    std::shared_ptr<ds::IDirectSound> device;
    if (sound->DirectSoundCreate(nullptr, device, nullptr) != ds::DS_OK)
        Fault();
    gDirectSound = std::make_shared<SmallDevice>(device);

    std::shared_ptr<ds::IDirectSoundBuffer> buffer;
    std::optional<int16_t> result;
    bool raised = false;
    try {
        result = LoadWaveImage(image, buffer, flags);
    } catch (const vb::Error& e) {
        // Only the read and the search fail to the caller: out of the array
        // or past the position counter.
        if (e.Number != vb::err::SubscriptOutOfRange && e.Number != vb::err::Overflow)
            Fault();
        raised = true;
    }

    if (!raised) {
        const bool made = !result || *result > 0 || *result == -3;
        if (result && *result != 1 && *result != 2 && *result != -1 && *result != -2 && *result != -3)
            Fault();
        if (made != (buffer != nullptr))
            Fault();
        // A message box for every failure, none for a success.
        const bool failed = result && *result < 0;
        if (tk.MessageBoxes().size() != (failed ? 1u : 0u))
            Fault();
        if (!failed) {
            // The buffer holds the file from the samples on, then silence.
            const ds::BufferRecord& record = sound->Buffer(sound->BufferCount());
            const std::optional<size_t> start = SampleOffset(image);
            if (!start)
                Fault();
            const uint8_t silence = record.format.wBitsPerSample == 8 ? 0x80 : 0x00;
            for (size_t i = 0; i < record.contents.size(); ++i) {
                const size_t at = *start + i;
                const uint8_t wanted = at < image.size() ? image[at] : silence;
                if (record.contents[i] != wanted)
                    Fault();
            }
        }
    }

    buffer = nullptr;
    gDirectSound = nullptr;
    return 0;
}
