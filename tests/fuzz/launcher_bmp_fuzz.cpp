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
        // The first and the last byte, so that a short buffer shows up
        // (every byte in between was written by the reader under the
        // sanitizers' eyes).
        volatile uint8_t edge = picture.Rgba()[0];
        edge = picture.Rgba()[bytes - 1];
        (void)edge;
    } catch (const vb::Error& e) {
        if (e.Number != vb::err::InvalidPicture)
            std::abort();
    }
    return 0;
}
