#include "affine.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "fixedpoint.h"
#include "texel_modes.h"

TexTrapBlock TexTrapParams;
TexTriangleState TexTriangleScalars;

namespace {

using texel::Mode;
using texel::IsTiled;
using texel::IsTransparent;
using texel::HoldInTexture;
using texel::Put;

// The set-up rounds every step to float before it converts it.
std::int32_t ToFixed16ViaFloat(double value)
{
    return ToFixed16(static_cast<float>(value));
}

// Texel positions are kept as 32-bit offsets from the texture, as the
// addresses they stand for would wrap.
std::uint32_t OffsetOf(const std::uint8_t* ptr, const std::uint8_t* base)
{
    return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(ptr) - reinterpret_cast<std::uintptr_t>(base));
}

std::uint8_t* AddressOf(std::uint8_t* base, std::uint32_t offset)
{
    const std::intptr_t signedOffset = static_cast<std::int32_t>(offset);
    return reinterpret_cast<std::uint8_t*>(reinterpret_cast<std::uintptr_t>(base) + static_cast<std::uintptr_t>(signedOffset));
}

// The column of an edge on the current row. Edge steps are rounded to the
// nearest 1/65536, so over many rows an edge can drift a little past the
// vertex it ends on; an edge ending on the frame's first or last column is
// held there rather than wrapped far outside the row.
std::int32_t FrameColumn(std::int32_t x, std::int32_t width)
{
    return std::clamp(x >> 16, 0, width - 1);
}

// One trapezoid: TexTrapParams.rowCount - 1 rows, each from the long edge
// towards the short edge. The Pentium tuning (kP5) adds the u step with the
// texel read before it in the low byte; that register lives for the whole
// call, so a row's first step adds the last texel of the row above (0 for the
// first row of a call).
template <Mode M, bool kP5>
void TrapRoutine()
{
    TexTrapBlock& t = TexTrapParams;
    const std::uint32_t mask = static_cast<std::uint32_t>(t.tileMask);
    const std::uint8_t* texels = t.texelBase;
    std::uint32_t rowPos = OffsetOf(t.texelPtr, t.texelBase);
    std::uint32_t held = 0;

    // A count that would not reach 0 by decrementing ends the call at once.
    while (--t.rowCount > 0) {
        const bool rightToLeft = t.longX > t.shortX;
        const std::int32_t xL = FrameColumn(t.longX, t.destWidth);
        const std::int32_t xS = FrameColumn(t.shortX, t.destWidth);
        const std::int32_t n = rightToLeft ? xL - xS : xS - xL;
        const std::ptrdiff_t dir = rightToLeft ? -1 : 1;
        std::uint8_t* px = t.destRow + xL;
        if constexpr (!kP5)
            t.uFracStepCopy = t.uFracStep;
        const std::uint32_t uStep = kP5 ? t.uFracStep : t.uFracStepCopy;

        std::uint32_t pos = rowPos;
        std::uint32_t uf = t.uFrac;
        std::uint32_t vf = t.vFrac;
        std::uint8_t texel = 0;
        t.pixelCount = n;
        // A row of n + 1 pixels: n from the walk, then the last repeated; with
        // n of 0 the one pixel shows the start texel.
        const std::int32_t walked = n > 0 ? n : 1;
        for (std::int32_t k = 0; k < walked; ++k) {
            if constexpr (IsTiled(M)) {
                pos &= mask;
                texel = texels[pos];
            } else {
                texel = texels[HoldInTexture(pos, mask)];
            }
            Put<M>(px + dir * k, texel);
            const std::uint32_t vNext = vf + t.vFracStep;
            const std::uint32_t cv = vNext < vf;
            vf = vNext;
            const std::uint32_t uNext = uf + uStep + (kP5 ? held : 0u);
            const std::uint32_t cu = uNext < uf;
            uf = uNext;
            pos += static_cast<std::uint32_t>(cv ? t.pixelStepCarry : t.pixelStep) + cu;
            held = texel;
        }
        if (n > 0)
            Put<M>(px + dir * n, texel);
        t.pixelCount = 0;

        // The next row starts from the stored long-edge values, not the walk.
        const std::uint32_t vRow = t.vFrac + t.vFracRowStep;
        const std::uint32_t cv = vRow < t.vFrac;
        t.vFrac = vRow;
        const std::uint32_t uRow = t.uFrac + t.uFracRowStep;
        const std::uint32_t cu = uRow < t.uFrac;
        t.uFrac = uRow;
        rowPos += static_cast<std::uint32_t>(cv ? t.rowStepCarry : t.rowStep) + cu;
        if constexpr (IsTiled(M))
            rowPos &= mask;
        t.longX = static_cast<std::int32_t>(static_cast<std::uint32_t>(t.longX) + static_cast<std::uint32_t>(t.longXStep));
        t.shortX = static_cast<std::int32_t>(static_cast<std::uint32_t>(t.shortX) + static_cast<std::uint32_t>(t.shortXStep));
        t.destRow += t.destPitch;
    }
    t.rowCount = 0;
    t.texelPtr = AddressOf(t.texelBase, rowPos);
}

// The x step of an edge over a number of rows; a part of one row or none takes
// the whole difference.
std::int32_t EdgeStep(float from, float to, std::int32_t rows)
{
    const double dx = static_cast<double>(to) - static_cast<double>(from);
    return rows > 1 ? ToFixed16ViaFloat(dx / rows) : ToFixed16ViaFloat(dx);
}

}  // namespace

void DrawTexTriangleAffine(const TexRecord* record, const TexVertex* top, const TexVertex* middle,
                           const TexVertex* bottom, const TexUV* uvTop, const TexUV* uvMiddle,
                           const TexUV* uvBottom)
{
    TexTriangleState& s = TexTriangleScalars;
    TexTrapBlock& t = TexTrapParams;
    const TexRoutine routine = TexRoutineTable[8 + (record->flags & 3)];

    // The magnitude enlarged by two rows' worth; the sign is dropped, so one
    // step per pixel serves rows filled either way from the long edge.
    s.area2 = static_cast<std::int32_t>(std::llabs(std::int64_t{s.area2}) + 2 * std::int64_t{s.rows});
    const double R = 1.0 / s.area2;
    const float a = static_cast<float>(s.rows * R);
    const float b = static_cast<float>(s.rowsUpper * R);
    const float h = static_cast<float>(1.0 / s.rows);

    const double ut = uvTop->u, um = uvMiddle->u, ub = uvBottom->u;
    const double vt = uvTop->v, vm = uvMiddle->v, vb = uvBottom->v;
    const std::int32_t U0 = ToFixed16(ut);
    const std::int32_t dUrow = ToFixed16ViaFloat((ub - ut) * h);
    const std::int32_t dU = ToFixed16ViaFloat((um - ut) * a - (ub - ut) * b);
    const std::int32_t V0 = ToFixed16(vt);
    const std::int32_t dVrow = ToFixed16ViaFloat((vb - vt) * h);
    const std::int32_t dV = ToFixed16ViaFloat((vm - vt) * a - (vb - vt) * b);

    const int shift = record->shift & 31;
    const std::uint32_t pitch = 1u << shift;
    const auto rowPart = [shift](std::int32_t fixedV) {
        return static_cast<std::uint32_t>(fixedV >> 16) << shift;
    };
    t.uFracStep = static_cast<std::uint32_t>(dU) << 16;
    t.vFracStep = static_cast<std::uint32_t>(dV) << 16;
    t.pixelStep = static_cast<std::int32_t>(static_cast<std::uint32_t>(dU >> 16) + rowPart(dV));
    t.pixelStepCarry = static_cast<std::int32_t>(static_cast<std::uint32_t>(t.pixelStep) + pitch);
    t.rowStep = static_cast<std::int32_t>(static_cast<std::uint32_t>(dUrow >> 16) + rowPart(dVrow));
    t.rowStepCarry = static_cast<std::int32_t>(static_cast<std::uint32_t>(t.rowStep) + pitch);
    t.uFracRowStep = static_cast<std::uint32_t>(dUrow) << 16;
    t.vFracRowStep = static_cast<std::uint32_t>(dVrow) << 16;
    t.uFrac = static_cast<std::uint32_t>(U0) << 16;
    t.vFrac = static_cast<std::uint32_t>(V0) << 16;

    // The start texel, wrapped into the texture once.
    const std::uint32_t vOffset = shift <= 16 ? static_cast<std::uint32_t>(V0 >> (16 - shift))
                                              : static_cast<std::uint32_t>(V0) << (shift - 16);
    const std::uint32_t start = (static_cast<std::uint32_t>(U0 >> 16) & static_cast<std::uint32_t>(record->uMask)) +
                                (vOffset & static_cast<std::uint32_t>(record->vMask));
    t.texelPtr = AddressOf(record->texels, start);
    t.texelBase = record->texels;
    t.tileMask = record->uMask | record->vMask;

    t.longX = ToFixed16(top->x);
    t.shortX = t.longX;
    t.longXStep = EdgeStep(top->x, bottom->x, s.rows);
    t.shortXStep = EdgeStep(top->x, middle->x, s.y1 - s.y0);
    t.destRow = s.frame.pixels + std::ptrdiff_t{s.frame.pitch} * s.y0;
    t.destPitch = s.frame.pitch;
    t.destWidth = s.frame.width;
    t.rowCount = (s.y1 - s.y0) + 1;
    routine();

    // The lower part: the short edge restarts at the middle vertex; the long
    // edge, its texel position and the destination row carry on.
    t.shortX = ToFixed16(middle->x);
    t.shortXStep = EdgeStep(middle->x, bottom->x, s.y2 - s.y1);
    t.rowCount = (s.y2 - s.y1) + 1;
    routine();
}

void TexTrapP5() { TrapRoutine<Mode::kPlain, true>(); }
void TexTrapTransP5() { TrapRoutine<Mode::kTrans, true>(); }
void TexTrapTileP5() { TrapRoutine<Mode::kTile, true>(); }
void TexTrapTileTransP5() { TrapRoutine<Mode::kTileTrans, true>(); }

void TexTrapP6() { TrapRoutine<Mode::kPlain, false>(); }
void TexTrapTransP6() { TrapRoutine<Mode::kTrans, false>(); }
void TexTrapTileP6() { TrapRoutine<Mode::kTile, false>(); }
void TexTrapTileTransP6() { TrapRoutine<Mode::kTileTrans, false>(); }
