#include "spans.h"

#include <algorithm>
#include <cstdint>

#include "fixedpoint.h"
#include "tables.h"
#include "texel_modes.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

TexSpanBlock TexSpanParams;

namespace {

using texel::Mode;
using texel::IsTiled;
using texel::IsTransparent;
using texel::HoldInTexture;
using texel::Put;

// A kind-1 span in a frame of 640 columns has a leading segment, at most 19
// full ones and a last one.
constexpr int kMaxSegments = 24;
// Walks are handed out in pieces of at most this many pixels.
constexpr int kChunk = 32;

// The texture as the walk reads it.
struct TexelSource {
    const std::uint8_t* texels;
    std::uint32_t limit;  // uMask | vMask: the last offset the texture holds
    int shift;
    bool maskIsModulo;    // limit + 1 is a power of two
};

TexelSource SourceOf(const TexSpanBlock& p)
{
    TexelSource src;
    src.texels = p.texels;
    src.limit = static_cast<std::uint32_t>(p.uMask | p.vMask);
    src.shift = p.shift & 31;
    src.maskIsModulo = (src.limit & (src.limit + 1u)) == 0;
    return src;
}

// The texel walk: a texel position (an offset from texels, 32 bits wide like
// the address it stands for) and the two fractions, each at the top of a word
// so that the carry out of the word moves the position.
struct WalkState {
    std::uint32_t pos;
    std::uint32_t uFrac;  // 16 fraction bits on top; the low 16 collect the P5 texel additions
    std::uint32_t vFrac;  // 12 fraction bits on top
};

struct WalkStep {
    std::int32_t dU;  // 16.16
    std::int32_t dV;  // 20.12
    std::uint32_t base;       // position step without a v carry
    std::uint32_t baseCarry;  // the same plus one texel row
    std::uint32_t uFracStep;
    std::uint32_t vFracStep;
};

WalkState WalkFrom(std::int32_t U, std::int32_t V, int shift)
{
    WalkState w;
    // The start's u integer is taken as unsigned, its v integer as signed.
    w.pos = (static_cast<std::uint32_t>(V >> 12) << shift) + (static_cast<std::uint32_t>(U) >> 16);
    w.uFrac = static_cast<std::uint32_t>(U) << 16;
    w.vFrac = static_cast<std::uint32_t>(V) << 20;
    return w;
}

WalkStep StepOf(std::int32_t dU, std::int32_t dV, int shift)
{
    WalkStep s;
    s.dU = dU;
    s.dV = dV;
    s.base = (static_cast<std::uint32_t>(dV >> 12) << shift) + static_cast<std::uint32_t>(dU >> 16);
    s.baseCarry = s.base + (1u << shift);
    s.uFracStep = static_cast<std::uint32_t>(dU) << 16;
    s.vFracStep = static_cast<std::uint32_t>(dV) << 20;
    return s;
}

bool FitsInt32(std::int64_t v)
{
    return v >= INT32_MIN && v <= INT32_MAX;
}

// Walks the pixels of one segment. kEmulateP5 adds the Pentium tuning's texel
// values to the u fraction: the first step after a new step is set adds the
// step alone, every later step adds it with the texel read before it in the
// low byte.
//
// Two ways to walk give the same texels. The stepwise walk follows the carries
// pixel by pixel. The closed form computes pixel k's position as
// pos + ((v + k dV) >> 12 << shift) + ((u + k dU) >> 16) from the fractions u
// and v at the walk's start, which is the same sum of carries in one go; it
// needs those sums to stay inside 32 bits, the positions read to lie in the
// texture (plain modes) or the mask to be a modulo (tiled modes), and no
// pending Pentium addition that could carry.
template <Mode M, bool kEmulateP5>
class SpanWalker {
public:
    SpanWalker(const TexelSource& src, std::int32_t U, std::int32_t V)
        : src_(src), walk_(WalkFrom(U, V, src.shift))
    {
    }

    void SetStep(std::int32_t dU, std::int32_t dV)
    {
        step_ = StepOf(dU, dV, src_.shift);
        held_ = 0;
    }

    // The single pixel of a span with no steps.
    void PutStart(std::uint8_t* dst)
    {
        last_ = Read(walk_.pos);
        Put<M>(dst, last_);
    }

    [[gnu::always_inline]] void Walk(std::uint8_t* dst, int count)
    {
        if constexpr (kEmulateP5) {
            const std::uint32_t low = walk_.uFrac & 0xffffu;
            // This piece adds held_ and count - 1 texels; while they cannot carry
            // out of the low half-word, the exact walk reads the same texels.
            if (low + 255u * static_cast<std::uint32_t>(count) < 0x10000u && ClosedFormFits(count)) {
                const std::uint32_t sum = WalkClosed<true>(dst, count);
                walk_.uFrac += held_ + sum - last_;
                held_ = last_;
            } else {
                WalkStepwise(dst, count);
            }
        } else {
            if (ClosedFormFits(count))
                WalkClosed<false>(dst, count);
            else
                WalkStepwise(dst, count);
        }
    }

    // The span's last pixel shows the texel of the pixel before it.
    void RepeatLast(std::uint8_t* dst) const
    {
        Put<M>(dst, last_);
    }

private:
    std::uint8_t Read(std::uint32_t& pos) const
    {
        if constexpr (IsTiled(M)) {
            pos &= src_.limit;
            return src_.texels[pos];
        } else {
            return src_.texels[HoldInTexture(pos, src_.limit)];
        }
    }

    [[gnu::always_inline]] bool ClosedFormFits(int count) const
    {
        const std::int64_t u0 = walk_.uFrac >> 16;
        const std::int64_t v0 = walk_.vFrac >> 20;
        if (!FitsInt32(u0 + std::int64_t{count} * step_.dU) || !FitsInt32(v0 + std::int64_t{count} * step_.dV))
            return false;
        if constexpr (IsTiled(M)) {
            return src_.maskIsModulo;
        } else {
            // Whole texels moved by the last pixel read; at the first they are 0.
            const std::int64_t du = (u0 + std::int64_t{count - 1} * step_.dU) >> 16;
            const std::int64_t dv = (v0 + std::int64_t{count - 1} * step_.dV) >> 12;
            const std::int64_t at = static_cast<std::int32_t>(walk_.pos);
            const std::int64_t lo = at + (std::min<std::int64_t>(dv, 0) * (std::int64_t{1} << src_.shift)) + std::min<std::int64_t>(du, 0);
            const std::int64_t hi = at + (std::max<std::int64_t>(dv, 0) * (std::int64_t{1} << src_.shift)) + std::max<std::int64_t>(du, 0);
            return lo >= 0 && hi <= static_cast<std::int64_t>(src_.limit);
        }
    }

    template <bool kSum>
    [[gnu::always_inline]] std::uint32_t WalkClosed(std::uint8_t* dst, int count)
    {
        const std::uint32_t u0 = walk_.uFrac >> 16;
        const std::uint32_t v0 = walk_.vFrac >> 20;
        const std::uint32_t dU = static_cast<std::uint32_t>(step_.dU);
        const std::uint32_t dV = static_cast<std::uint32_t>(step_.dV);
        alignas(16) std::uint32_t offsets[kChunk + 4];
#if defined(__SSE2__)
        const __m128i shiftCount = _mm_cvtsi32_si128(src_.shift);
        const __m128i base = _mm_set1_epi32(static_cast<int>(walk_.pos));
        const __m128i mask = _mm_set1_epi32(static_cast<int>(src_.limit));
        const __m128i du4 = _mm_set1_epi32(static_cast<int>(4u * dU));
        const __m128i dv4 = _mm_set1_epi32(static_cast<int>(4u * dV));
        __m128i u = _mm_setr_epi32(static_cast<int>(u0), static_cast<int>(u0 + dU), static_cast<int>(u0 + 2u * dU),
                                   static_cast<int>(u0 + 3u * dU));
        __m128i v = _mm_setr_epi32(static_cast<int>(v0), static_cast<int>(v0 + dV), static_cast<int>(v0 + 2u * dV),
                                   static_cast<int>(v0 + 3u * dV));
        for (int k = 0; k < count; k += 4) {
            const __m128i rowPart = _mm_sll_epi32(_mm_srai_epi32(v, 12), shiftCount);
            __m128i off = _mm_add_epi32(_mm_add_epi32(_mm_srai_epi32(u, 16), rowPart), base);
            if constexpr (IsTiled(M))
                off = _mm_and_si128(off, mask);
            _mm_store_si128(reinterpret_cast<__m128i*>(offsets + k), off);
            u = _mm_add_epi32(u, du4);
            v = _mm_add_epi32(v, dv4);
        }
#else
        for (int k = 0; k < count; ++k) {
            const std::uint32_t uk = u0 + static_cast<std::uint32_t>(k) * dU;
            const std::uint32_t vk = v0 + static_cast<std::uint32_t>(k) * dV;
            std::uint32_t off = walk_.pos + (static_cast<std::uint32_t>(static_cast<std::int32_t>(vk) >> 12) << src_.shift) +
                                static_cast<std::uint32_t>(static_cast<std::int32_t>(uk) >> 16);
            if constexpr (IsTiled(M))
                off &= src_.limit;
            offsets[k] = off;
        }
#endif
        const std::uint8_t* texels = src_.texels;
        std::uint32_t sum = 0;
        std::uint8_t t = 0;
        for (int k = 0; k < count; ++k) {
            t = texels[offsets[k]];
            Put<M>(dst + k, t);
            if constexpr (kSum)
                sum += t;
        }
        last_ = t;

        const std::uint32_t uEnd = u0 + static_cast<std::uint32_t>(count) * dU;
        const std::uint32_t vEnd = v0 + static_cast<std::uint32_t>(count) * dV;
        walk_.pos += (static_cast<std::uint32_t>(static_cast<std::int32_t>(vEnd) >> 12) << src_.shift) +
                     static_cast<std::uint32_t>(static_cast<std::int32_t>(uEnd) >> 16);
        walk_.uFrac = (uEnd << 16) | (walk_.uFrac & 0xffffu);
        walk_.vFrac = vEnd << 20;
        return sum;
    }

    void WalkStepwise(std::uint8_t* dst, int count)
    {
        WalkState w = walk_;
        std::uint32_t added = held_;
        std::uint8_t t = 0;
        for (int k = 0; k < count; ++k) {
            t = Read(w.pos);
            Put<M>(dst + k, t);
            const std::uint32_t vf = w.vFrac + step_.vFracStep;
            const std::uint32_t cv = vf < w.vFrac;
            w.vFrac = vf;
            const std::uint32_t uf = w.uFrac + step_.uFracStep + (kEmulateP5 ? added : 0u);
            const std::uint32_t cu = uf < w.uFrac;
            w.uFrac = uf;
            w.pos += (cv ? step_.baseCarry : step_.base) + cu;
            added = t;
        }
        walk_ = w;
        last_ = t;
        held_ = t;
    }

    const TexelSource src_;
    WalkState walk_;
    WalkStep step_{};
    std::uint32_t held_ = 0;  // the texel in the P5 step register's low byte
    std::uint8_t last_ = 0;   // the texel of the last pixel walked
};

// Kind 1: exact values at the span's ends and at every multiple of 32 of the
// frame column in between.
struct Segment {
    int length;
    bool bySteps32;  // advanced by the step32 values rather than length x step
};

int PlanSegments(int xLeft, int n, Segment* out)
{
    const int f = xLeft & 31;
    int lead = 0;
    int full;
    int tail;
    if (f != 0 && n >= 32 - f) {
        lead = 32 - f;
        full = (n - lead) / 32;
        tail = (n - lead) % 32;
    } else if (f != 0) {
        full = 0;  // the whole span lies before the next multiple of 32
        tail = n;
    } else {
        full = n / 32;
        tail = n % 32;
    }
    int count = 0;
    if (lead != 0)
        out[count++] = Segment{lead, false};
    for (int i = 0; i < full; ++i)
        out[count++] = Segment{32, i > 0};
    if (tail != 0)
        out[count++] = Segment{tail, false};
    return count;
}

template <Mode M, bool kEmulateP5>
void Span32Core()
{
    const TexSpanBlock& p = TexSpanParams;
    const int n = p.count;
    // A row whose rounded ends crossed (float error in a very thin triangle)
    // has no pixel to show; it is skipped rather than drawn backwards.
    if (n < 0)
        return;
    const TexelSource src = SourceOf(p);
    std::uint8_t* dst = p.dest;

    double q = p.leftInvZ;
    double uz = p.leftUOverZ;
    double vz = p.leftVOverZ;
    double z = 1.0 / q;
    double uPrev = uz * z;
    double vPrev = vz * z;
    SpanWalker<M, kEmulateP5> walker(src, ToFixed16(uPrev), ToFixed12(vPrev));
    if (n == 0) {
        walker.PutStart(dst);
        return;
    }

    Segment segments[kMaxSegments];
    const int count = PlanSegments(p.xLeft, n, segments);

    // All divisions first, so that they overlap the pixel writes.
    std::int32_t dU[kMaxSegments];
    std::int32_t dV[kMaxSegments];
    for (int i = 0; i < count; ++i) {
        const int len = segments[i].length;
        if (segments[i].bySteps32) {
            q += static_cast<double>(p.step32InvZ);
            uz += static_cast<double>(p.step32UOverZ);
            vz += static_cast<double>(p.step32VOverZ);
        } else {
            q += len * static_cast<double>(p.stepInvZ);
            uz += len * static_cast<double>(p.stepUOverZ);
            vz += len * static_cast<double>(p.stepVOverZ);
        }
        z = 1.0 / q;
        const double u = uz * z;
        const double v = vz * z;
        const double r = ReciprocalTable[len];
        dU[i] = ToFixed16((u - uPrev) * r);
        dV[i] = ToFixed12((v - vPrev) * r);
        uPrev = u;
        vPrev = v;
    }

    for (int i = 0; i < count; ++i) {
        walker.SetStep(dU[i], dV[i]);
        walker.Walk(dst, segments[i].length);
        dst += segments[i].length;
    }
    walker.RepeatLast(dst);
}

// Kind 2: exact values at the two edges only.
template <Mode M, bool kEmulateP5>
void SpanLinCore()
{
    TexSpanBlock& p = TexSpanParams;
    const int n = p.count;
    const TexelSource src = SourceOf(p);
    std::uint8_t* dst = p.dest;

    const double zL = 1.0 / p.leftInvZ;
    const double uL = p.leftUOverZ * zL;
    const double vL = p.leftVOverZ * zL;
    SpanWalker<M, kEmulateP5> walker(src, ToFixed16(uL), ToFixed12(vL));
    if (n <= 0) {
        walker.PutStart(dst);
        p.count = 0;
        return;
    }

    const double zR = 1.0 / p.rightInvZ;
    const double uR = p.rightUOverZ * zR;
    const double vR = p.rightVOverZ * zR;
    // n + 2, not n: the walk stops short of the right edge's value. A span too
    // long for the frame would run off the table; it is held at the last entry.
    const double r = ReciprocalTable[std::min(n + 2, kReciprocalEntries - 1)];
    walker.SetStep(ToFixed16((uR - uL) * r), ToFixed12((vR - vL) * r));
    for (int done = 0; done < n; done += kChunk)
        walker.Walk(dst + done, std::min(kChunk, n - done));
    walker.RepeatLast(dst + n);
    p.count = 0;  // the routine's pixel counter, used up
}

// The Pentium's texel additions can move a texel only once they sum to 65536;
// shorter spans take the exact walk.
template <Mode M>
void Span32Pentium()
{
    if (TexSpanParams.count <= kTexSpanTuningsAgree)
        Span32Core<M, false>();
    else
        Span32Core<M, true>();
}

template <Mode M>
void SpanLinPentium()
{
    if (TexSpanParams.count <= kTexSpanTuningsAgree)
        SpanLinCore<M, false>();
    else
        SpanLinCore<M, true>();
}

}  // namespace

void TexSpan32P5() { Span32Pentium<Mode::kPlain>(); }
void TexSpan32TransP5() { Span32Pentium<Mode::kTrans>(); }
void TexSpan32TileP5() { Span32Pentium<Mode::kTile>(); }
void TexSpan32TileTransP5() { Span32Pentium<Mode::kTileTrans>(); }
void TexSpanLinP5() { SpanLinPentium<Mode::kPlain>(); }
void TexSpanLinTransP5() { SpanLinPentium<Mode::kTrans>(); }
void TexSpanLinTileP5() { SpanLinPentium<Mode::kTile>(); }
void TexSpanLinTileTransP5() { SpanLinPentium<Mode::kTileTrans>(); }

void TexSpan32P6() { Span32Core<Mode::kPlain, false>(); }
void TexSpan32TransP6() { Span32Core<Mode::kTrans, false>(); }
void TexSpan32TileP6() { Span32Core<Mode::kTile, false>(); }
void TexSpan32TileTransP6() { Span32Core<Mode::kTileTrans, false>(); }
void TexSpanLinP6() { SpanLinCore<Mode::kPlain, false>(); }
void TexSpanLinTransP6() { SpanLinCore<Mode::kTrans, false>(); }
void TexSpanLinTileP6() { SpanLinCore<Mode::kTile, false>(); }
void TexSpanLinTileTransP6() { SpanLinCore<Mode::kTileTrans, false>(); }
