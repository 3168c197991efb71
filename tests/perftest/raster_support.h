// Test support for the texture mapper: a frame with guard rows, textures, and
// a slow reference of the span routines written for clarity, not speed.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "gfwrite.h"
#include "raster/spans.h"
#include "raster/tables.h"
#include "raster/texmap.h"

namespace raster_test {

// A 600 x 360 frame with guard rows above and below, installed as the
// BackBuffer for the fixture's lifetime.
class TestFrame {
public:
    // Rows of kGuard above and below the frame; a routine that writes outside the frame changes
    // them, and GuardsIntact then returns false.
    static constexpr int kGuardRows = 2;
    static constexpr std::uint8_t kGuard = 0xA5;

    // The buffer is (360 + 4) x 600 bytes, all kGuard; BackBuffer is pointed past the top two
    // guard rows and only the 600 x 360 frame is set to fill. The BackBuffer it replaces is saved
    // for the destructor.
    explicit TestFrame(std::uint8_t fill = 0)
        : bytes_(static_cast<std::size_t>(kFrameHeight + 2 * kGuardRows) * kFrameWidth, kGuard), saved_(BackBuffer)
    {
        BackBuffer = bytes_.data() + kGuardRows * kFrameWidth;
        std::memset(BackBuffer, fill, static_cast<std::size_t>(kFrameWidth) * kFrameHeight);
    }
    // Putting the saved pointer back lets frames be nested, provided they are destroyed in reverse
    // order.
    ~TestFrame() { BackBuffer = saved_; }
    TestFrame(const TestFrame&) = delete;
    TestFrame& operator=(const TestFrame&) = delete;

    // Both index through BackBuffer without bounds checks; y from -2 to 361 reaches the guard
    // rows.
    std::uint8_t* Row(int y) { return BackBuffer + y * kFrameWidth; }
    std::uint8_t At(int x, int y) const { return BackBuffer[y * kFrameWidth + x]; }

    // One loop checks the first and the last kGuardRows x kFrameWidth bytes, walking in from both
    // ends.
    bool GuardsIntact() const
    {
        const std::size_t guard = static_cast<std::size_t>(kGuardRows) * kFrameWidth;
        for (std::size_t i = 0; i < guard; ++i) {
            if (bytes_[i] != kGuard || bytes_[bytes_.size() - 1 - i] != kGuard)
                return false;
        }
        return true;
    }

    // A copy of the frame alone, without the guard rows.
    std::vector<std::uint8_t> Pixels() const
    {
        return std::vector<std::uint8_t>(BackBuffer, BackBuffer + kFrameWidth * kFrameHeight);
    }

private:
    std::vector<std::uint8_t> bytes_;
    std::uint8_t* saved_;
};

// A texture of (height) rows of pitch 1 << shift, holding exactly the offsets
// 0 to uMask | vMask, so that a sanitizer sees any read beyond it.
struct TestTexture {
    // A default-built texture has these sizes but no texels; only the three-argument constructor
    // allocates them.
    int shift = 8;
    int width = 256;
    int height = 256;
    std::vector<std::uint8_t> texels;

    TestTexture() = default;
    TestTexture(int shiftIn, int widthIn, int heightIn) : shift(shiftIn), width(widthIn), height(heightIn)
    {
        // Limit() + 1 bytes, so the last row is only width long: shift 8, width 64, height 32 give
        // 0x3F | (31 << 8) = 0x1F3F, so 8000 bytes rather than 32 x 256.
        texels.assign(static_cast<std::size_t>(Limit()) + 1, 0);
    }

    // width - 1 and height - 1 act as wrap masks only when width and height are powers of two.
    std::uint32_t UMask() const { return static_cast<std::uint32_t>(width - 1); }
    std::uint32_t VMask() const { return static_cast<std::uint32_t>(height - 1) << shift; }
    std::uint32_t Limit() const { return UMask() | VMask(); }
    // Offset (v << shift) + u, without checks.
    std::uint8_t& At(int u, int v) { return texels[(static_cast<std::size_t>(v) << shift) + u]; }

    TexRecord Record(std::int32_t flags)
    {
        TexRecord r{};
        r.shift = shift;
        r.width = width;
        r.height = height;
        r.flags = flags;
        r.uMask = static_cast<std::int32_t>(UMask());
        r.vMask = static_cast<std::int32_t>(VMask());
        r.spare = static_cast<std::int32_t>(0xffffff00u);
        r.affineMinDepth = 1e16f;
        r.affineTolerance = 0.0f;
        r.texels = texels.data();
        return r;
    }
};

// ---------------------------------------------------------------------------
// Reference spans.

// value x scale rounded to nearest, ties to even, low 32 bits.
inline std::int32_t RefFixed(double value, double scale)
{
    // nearbyint rounds in the current rounding mode, which is to-nearest-even by default: 2.5
    // gives 2, 3.5 gives 4. The casts through int64 and uint64 keep the low 32 bits, so -1.0 x
    // 65536 becomes 0xFFFF0000.
    const double r = std::nearbyint(value * scale);
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(static_cast<std::int64_t>(r))));
}

// tiled wraps the texel offset with the masks, and otherwise out-of-range offsets are clamped;
// transparent leaves a pixel alone where the texel is 0.
struct RefOptions {
    bool tiled = false;
    bool transparent = false;
    bool pentium = false;  // texel in the low byte of the u step
};

// P is the texel offset (row << shift) + column. uFrac and vFrac hold the fractions in their top
// bits, so adding a step carries out of bit 31 exactly when a whole column or row is crossed; S is
// the whole-texel step and SCarry is S plus the pitch.
struct RefWalk {
    std::uint32_t P, uFrac, vFrac;
    std::uint32_t S = 0, SCarry = 0, uFracStep = 0, vFracStep = 0;
    std::uint32_t lowByte = 0;  // what the Pentium step register holds in its low byte
    std::uint8_t lastTexel = 0;
};

class ReferenceSpan {
public:
    ReferenceSpan(const TexSpanBlock& p, RefOptions o) : p_(p), o_(o) {}

    void Run32(std::uint8_t* dst)
    {
        // A span covers count + 1 pixels from dst: n read pixels, then the last one repeated.
        const int n = p_.count;
        if (n < 0)
            return;  // rows with crossed ends are skipped
        const int x = p_.xLeft;
        double q = p_.leftInvZ, uz = p_.leftUOverZ, vz = p_.leftVOverZ;
        const double z0 = 1.0 / q;
        double uS = uz * z0;
        double vS = vz * z0;
        // u and v are (u/z) / (1/z) at the left end, in 16.16 for u and 20.12 for v.
        Start(RefFixed(uS, 65536.0), RefFixed(vS, 4096.0));
        if (n == 0) {
            Emit(dst, ReadAndStep(false));
            return;
        }
        // Borders: the start, each multiple of 32 inside, the last pixel.
        std::vector<int> borders{x};
        // The exact u and v are computed at the borders only, and the walk is linear between them.
        // For x = 0, n = 70 the borders are 0, 32, 64, 70. For x = 10, n = 70 they are 10, 32, 64,
        // 80: segments of 22, 32 and 16 pixels.
        for (int c = (x / 32 + 1) * 32; c < x + n; c += 32)
            borders.push_back(c);
        if (borders.back() != x + n)
            borders.push_back(x + n);
        int fullSeen = 0;
        std::uint8_t* d = dst;
        for (std::size_t i = 0; i + 1 < borders.size(); ++i) {
            const int L = borders[i + 1] - borders[i];
            const bool full = L == 32 && borders[i] % 32 == 0;
            // The first full segment is still reached with L times the per-pixel steps; only the
            // second full one and later use the block's 32-pixel steps.
            if (full && fullSeen > 0) {
                q += p_.step32InvZ;
                uz += p_.step32UOverZ;
                vz += p_.step32VOverZ;
            } else {
                q += static_cast<double>(L) * p_.stepInvZ;
                uz += static_cast<double>(L) * p_.stepUOverZ;
                vz += static_cast<double>(L) * p_.stepVOverZ;
            }
            if (full)
                ++fullSeen;
            const double z = 1.0 / q;
            const double uE = uz * z, vE = vz * z;
            // 1/L is rounded to float precision before use: 1/3 becomes 0.3333333432674408.
            const double r = static_cast<float>(1.0 / L);
            // Only the step is recomputed at a border: P and the fractions carry on from the walk,
            // so any drift from the exact position stays in them.
            SetStep(RefFixed((uE - uS) * r, 65536.0), RefFixed((vE - vS) * r, 4096.0));
            for (int k = 0; k < L; ++k)
                Emit(d++, ReadAndStep(true));
            uS = uE;
            vS = vE;
        }
        // The last pixel repeats the last texel read, without another read.
        Emit(d, w_.lastTexel);  // the last pixel repeats the one before it
    }

    void RunLin(std::uint8_t* dst)
    {
        const int n = p_.count;
        const double zL = 1.0 / p_.leftInvZ;
        const double uL = p_.leftUOverZ * zL, vL = p_.leftVOverZ * zL;
        Start(RefFixed(uL, 65536.0), RefFixed(vL, 4096.0));
        // Unlike Run32, a negative count still writes one pixel here.
        if (n <= 0) {
            Emit(dst, ReadAndStep(false));
            return;
        }
        const double zR = 1.0 / p_.rightInvZ;
        const double uR = p_.rightUOverZ * zR, vR = p_.rightVOverZ * zR;
        // One step for the whole span, the difference of the ends divided by n + 2: for n = 6 that
        // is a step of a quarter of an eighth, 1/8.
        const double r = static_cast<float>(1.0 / (n + 2));
        SetStep(RefFixed((uR - uL) * r, 65536.0), RefFixed((vR - vL) * r, 4096.0));
        for (int k = 0; k < n; ++k)
            Emit(dst + k, ReadAndStep(true));
        Emit(dst + n, w_.lastTexel);
    }

private:
    // The integer parts form P, and the fractions move to the top bits. With U = 0x28000 (2.5), V
    // = 0x3800 (3.5) and shift 8: P = (3 << 8) + 2 = 0x302, and uFrac and vFrac are both
    // 0x80000000.
    void Start(std::int32_t U, std::int32_t V)
    {
        const int shift = p_.shift;
        w_.P = (static_cast<std::uint32_t>(V >> 12) << shift) + (static_cast<std::uint32_t>(U) >> 16);
        w_.uFrac = (static_cast<std::uint32_t>(U) & 0xffffu) << 16;
        w_.vFrac = (static_cast<std::uint32_t>(V) & 0xfffu) << 20;
    }

    void SetStep(std::int32_t dU, std::int32_t dV)
    {
        const int shift = p_.shift;
        // The arithmetic shifts round negative steps down: dU = -0x8000 (-0.5) gives a whole step
        // of -1 and a fraction step of 0x80000000, since -0.5 = -1 + 0.5.
        w_.S = (static_cast<std::uint32_t>(dV >> 12) << shift) + static_cast<std::uint32_t>(dU >> 16);
        w_.SCarry = w_.S + static_cast<std::uint32_t>(p_.pitch);
        w_.uFracStep = (static_cast<std::uint32_t>(dU) & 0xffffu) << 16;
        w_.vFracStep = (static_cast<std::uint32_t>(dV) & 0xfffu) << 20;
        // After a new step, the first Pentium-style add has a low byte of 0.
        w_.lowByte = 0;  // a new step is loaded whole
    }

    std::uint8_t ReadAndStep(bool step)
    {
        const std::uint32_t mask = static_cast<std::uint32_t>(p_.uMask | p_.vMask);
        std::uint8_t t;
        // Tiled, the masked offset is stored back into P, so the wrap stays. Untiled, P is left as
        // it is and only the read is clamped: to 0 when P is negative as int32, and to the mask
        // otherwise.
        if (o_.tiled) {
            w_.P &= mask;
            t = p_.texels[w_.P];
        } else {
            std::uint32_t at = w_.P;
            if (at > mask)
                at = static_cast<std::int32_t>(at) < 0 ? 0 : mask;
            t = p_.texels[at];
        }
        w_.lastTexel = t;
        if (step) {
            // A carry out of the v fraction takes SCarry, one more row of pitch, and a carry out
            // of the u fraction adds one column. For example 0x80000000 + 0x80000000 carries 1 and
            // leaves 0.
            const std::uint64_t v = std::uint64_t{w_.vFrac} + w_.vFracStep;
            // With pentium set, the low 8 bits of the u fraction step are replaced by the texel
            // read at the previous step.
            const std::uint32_t added = o_.pentium ? ((w_.uFracStep & ~0xffu) | w_.lowByte) : w_.uFracStep;
            const std::uint64_t u = std::uint64_t{w_.uFrac} + added;
            w_.vFrac = static_cast<std::uint32_t>(v);
            w_.uFrac = static_cast<std::uint32_t>(u);
            w_.P += ((v >> 32) != 0 ? w_.SCarry : w_.S) + static_cast<std::uint32_t>(u >> 32);
            // Only a read that steps passes its texel on to the next step.
            w_.lowByte = t;
        }
        return t;
    }

    void Emit(std::uint8_t* pixel, std::uint8_t t) const
    {
        // With transparent set, texel 0 leaves the pixel as it was.
        if (!o_.transparent || t != 0)
            *pixel = t;
    }

    // A copy of the block, so the reference never changes the caller's; the walk starts zeroed and
    // is set by Start.
    TexSpanBlock p_;
    RefOptions o_;
    RefWalk w_{};
};

}  // namespace raster_test
