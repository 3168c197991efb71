// Fuzzes the wave loader's parsing: the tag search in the 16-bit position
// counter, the copies of the format record, the length and the samples out of
// the file image, the creation with its retry, and the lock (one region or
// two). The first input byte chooses the caller's flags and the device's
// behaviour; the rest is the file image, handed over in a buffer of exactly
// its size so that any read past it is caught.
//
// Whatever the input, the loader must return one of its results or let a
// read or search failure (6 or 9) reach the caller; a buffer it made must be
// no longer than the samples the file holds, whatever length it claims, and
// hold the file's bytes from the samples on.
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
    if (sound->DirectSoundCreate(nullptr, gDirectSound, nullptr) != ds::DS_OK)
        Fault();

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
        const std::optional<size_t> start = SampleOffset(image);
        if (!start)
            Fault();
        // The length the file gives, its bytes past the end as zero, and
        // what of the samples is really there.
        uint32_t claimed = 0;
        for (size_t k = 0; k < 4; ++k)
            if (*start - 4 + k < image.size())
                claimed |= static_cast<uint32_t>(image[*start - 4 + k]) << (8 * k);
        const size_t present = *start < image.size() ? image.size() - *start : 0;
        const size_t wantedBytes = std::min<size_t>(claimed, present);

        if (result && *result != 1 && *result != 2 && *result != -1 && *result != -2 && *result != -3)
            Fault();
        // A buffer is made for every success and for a failed lock or copy,
        // but never for a file without a sample byte after its length.
        const bool nothingThere = claimed != 0 && present == 0;
        const bool made = !result || *result > 0 || (*result == -3 && !nothingThere);
        if (made != (buffer != nullptr))
            Fault();
        if (nothingThere && (result != std::optional<int16_t>(-3) || sound->BufferCount() != 0))
            Fault();
        // A message box for every failure, none for a success.
        const bool failed = result && *result < 0;
        if (tk.MessageBoxes().size() != (failed ? 1u : 0u))
            Fault();
        if (made) {
            const ds::BufferRecord& record = sound->Buffer(sound->BufferCount());
            if (record.contents.size() != wantedBytes)
                Fault();
            // Filled from the file, byte for byte.
            if (!failed && !std::equal(record.contents.begin(), record.contents.end(),
                                       image.begin() + static_cast<std::ptrdiff_t>(*start)))
                Fault();
        }
    }

    buffer = nullptr;
    gDirectSound = nullptr;
    return 0;
}
