// What the span and trapezoid routines share about reading and writing
// texels: the four texture modes, the hold that keeps a plain-mode read inside
// the texture, and the write that skips texel 0 in the transparent modes.
#pragma once

#include <cstdint>

namespace texel {

enum class Mode { kPlain, kTrans, kTile, kTileTrans };

constexpr bool IsTiled(Mode m)
{
    return m == Mode::kTile || m == Mode::kTileTrans;
}

constexpr bool IsTransparent(Mode m)
{
    return m == Mode::kTrans || m == Mode::kTileTrans;
}

// The plain modes read wherever the walk points, and keeping that inside the
// texture is the caller's part. Interpolation can still overshoot a vertex's
// coordinates by a fraction of a pixel's worth, so a position outside the
// texture (offsets 0 to limit) is held at its nearer end instead of reading
// foreign memory.
inline std::uint32_t HoldInTexture(std::uint32_t pos, std::uint32_t limit)
{
    if (pos <= limit)
        return pos;
    return static_cast<std::int32_t>(pos) < 0 ? 0u : limit;
}

template <Mode M>
inline void Put(std::uint8_t* pixel, std::uint8_t texel)
{
    if constexpr (IsTransparent(M)) {
        if (texel != 0)
            *pixel = texel;
    } else {
        *pixel = texel;
    }
}

} // namespace texel
