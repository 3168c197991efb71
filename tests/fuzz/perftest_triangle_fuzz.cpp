// Fuzzes DrawTexTriangle (and the ripple effect on the same corners) with
// input that keeps the mapper's contract: vertices sorted by y and inside the
// frame, depths above 0, and texture coordinates inside the texture in the
// modes without tiling. The frame and the texture are blocks of exactly their
// own size, so that the sanitizer reports any access outside them.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>

#include "gfwrite.h"
#include "raster/ripple.h"
#include "raster/tables.h"
#include "raster/texmap.h"

namespace {

class Input {
public:
    Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    std::uint32_t Bits(int n)
    {
        std::uint32_t v = 0;
        for (int i = 0; i < n; i += 8)
            v |= static_cast<std::uint32_t>(Byte()) << i;
        return n >= 32 ? v : v & ((1u << n) - 1);
    }

    // A value in [lo, hi]: sometimes an end, a whole or half number, or a
    // random point in between.
    float In(float lo, float hi)
    {
        const std::uint32_t kind = Bits(8);
        const double span = static_cast<double>(hi) - lo;
        double v;
        switch (kind & 7) {
        case 0: v = lo; break;
        case 1: v = hi; break;
        case 2: v = lo + std::floor(span * Bits(16) / 65536.0); break;
        case 3: v = lo + std::floor(span * 2 * Bits(16) / 65536.0) / 2; break;
        default: v = lo + span * Bits(32) / 4294967296.0; break;
        }
        const float f = static_cast<float>(v);
        return f < lo ? lo : (f > hi ? hi : f);
    }

private:
    std::uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }

    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

std::unique_ptr<std::uint8_t[]> g_frame;

void Setup()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    g_frame.reset(new std::uint8_t[kFrameWidth * kFrameHeight]());
    BackBuffer = g_frame.get();
    TexTablesInit();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Setup();
    Input in(data, size);

    const std::uint32_t choice = in.Bits(16);
    const bool tiled = (choice & 2) != 0;
    TexSelectRoutineSet(static_cast<int>(choice >> 2 & 1));
    TexSpanEndsSwitch = static_cast<std::int32_t>(choice >> 3 & 1);
    TexAffineOff = static_cast<std::int32_t>(choice >> 4 & 1);
    const bool affine = (choice >> 5 & 1) != 0;
    affineRatioNum = affine ? in.In(0.0f, 4.0f) : 0.0f;
    affineRatioDen = affine ? in.In(0.01f, 4.0f) : 0.0f;

    // Texture: rows of pitch 1 << shift, width and height powers of two.
    const int shift = static_cast<int>(in.Bits(8) % 9);
    const int widthLog = static_cast<int>(in.Bits(8) % (shift + 1));
    const int heightLog = static_cast<int>(in.Bits(8) % 9);
    const std::int32_t width = 1 << widthLog;
    const std::int32_t height = 1 << heightLog;
    const std::uint32_t limit = static_cast<std::uint32_t>(width - 1) | static_cast<std::uint32_t>(height - 1) << shift;
    std::unique_ptr<std::uint8_t[]> texels(new std::uint8_t[limit + 1]);
    for (std::uint32_t i = 0; i <= limit; ++i)
        texels[i] = static_cast<std::uint8_t>(i * 37 + (i >> 8) * 11);
    TexRecord record{};
    record.shift = shift;
    record.width = width;
    record.height = height;
    record.flags = static_cast<std::int32_t>(choice & 3) | static_cast<std::int32_t>(choice >> 6 & ~3u);
    record.uMask = width - 1;
    record.vMask = (height - 1) << shift;
    record.spare = 0;
    record.affineMinDepth = in.In(0.0f, 50.0f);
    record.affineTolerance = in.In(0.0f, 2.0f);
    record.texels = texels.get();

    TexVertex v[3];
    TexUV uv[3];
    for (int k = 0; k < 3; ++k) {
        v[k] = TexVertex{in.Bits(32), in.Bits(32), 0, 0, 0, in.Bits(32)};
        v[k].x = in.In(0.0f, 599.0f);
        v[k].y = in.In(0.0f, 360.0f);
        // Depths over a wide range, so that both the near clamp and the affine
        // test are reached.
        v[k].z = std::ldexp(in.In(1.0f, 2.0f), static_cast<int>(in.Bits(8) % 41) - 20);
        if (tiled) {
            uv[k].u = in.In(-5000.0f, 5000.0f);
            uv[k].v = in.In(-5000.0f, 5000.0f);
        } else {
            uv[k].u = in.In(0.0f, static_cast<float>(width));
            uv[k].v = in.In(0.0f, static_cast<float>(height));
            // Inside the texture: strictly below its width and height.
            if (uv[k].u >= width)
                uv[k].u = std::nextafter(static_cast<float>(width), 0.0f);
            if (uv[k].v >= height)
                uv[k].v = std::nextafter(static_cast<float>(height), 0.0f);
        }
    }
    // Sorted top first, the texture coordinates travelling with their vertex.
    const auto order = [&v, &uv](int a, int b) {
        if (v[a].y > v[b].y) {
            std::swap(v[a], v[b]);
            std::swap(uv[a], uv[b]);
        }
    };
    order(0, 1);
    order(0, 2);
    order(1, 2);

    const TexVertex before[3] = {v[0], v[1], v[2]};
    DrawTexTriangle(&record, &v[0], &v[1], &v[2], &uv[0], &uv[1], &uv[2]);
    if (std::memcmp(before, v, sizeof before) != 0)
        __builtin_trap();  // the caller's vertices are read-only

    RipplePhase = static_cast<std::int32_t>(in.Bits(32));
    RippleTriangle(&v[0], &v[1], &v[2]);
    return 0;
}
