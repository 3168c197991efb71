// Fuzzes the bitmap reader through the picture loader: any input must either
// load as a picture of the size it claims or fail with "Invalid picture",
// without reading or writing outside its buffers.
#include "vb/error.h"
#include "vb/picture.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    try {
        const vb::Picture picture = vb::LoadPictureFromMemory(std::span<const uint8_t>(data, size));
        const size_t bytes = static_cast<size_t>(picture.Width()) * static_cast<size_t>(picture.Height()) * 4;
        if (picture.Width() <= 0 || picture.Height() <= 0 || picture.Width() > 16384 || picture.Height() > 16384)
            std::abort();
        // Touch every pixel, so that a short buffer shows up.
        unsigned sum = 0;
        for (size_t i = 0; i < bytes; i += 4)
            sum += picture.Rgba()[i] + picture.Rgba()[i + 3];
        if (sum == 0xFFFFFFFFu)
            std::abort();
    } catch (const vb::Error& e) {
        if (e.Number != vb::err::InvalidPicture)
            std::abort();
    }
    return 0;
}
