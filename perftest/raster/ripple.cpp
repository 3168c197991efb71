#include "ripple.h"

#include <algorithm>
#include <cstdint>

#include "fixedpoint.h"
#include "tables.h"

std::int32_t RipplePhase = 0;

namespace {

// An edge x in 16.16 stepped once per row; the step truncates toward zero.
struct RippleEdge {
    std::int32_t x;
    std::int32_t step;

    void Start(float from, float to, std::int32_t rows)
    {
        x = ToFixed16(from);
        if (rows != 0)
            step = static_cast<std::int32_t>(std::int64_t{ToFixed16(static_cast<double>(to) - from)} / rows);
    }

    std::int32_t Column() const { return x >> 16; }

    void Advance() { x = static_cast<std::int32_t>(static_cast<std::uint32_t>(x) + static_cast<std::uint32_t>(step)); }
};

// Every pixel from column left to right - 1 takes the value the row had d
// columns further right (left for negative d), the source held inside the
// frame. Copying away from the direction of the shift reads every source
// before it is overwritten.
void ShiftRow(std::uint8_t* row, std::int32_t width, std::int32_t left, std::int32_t right, std::int32_t d)
{
    const auto source = [d, width](std::int32_t x) { return std::clamp(x + d, 0, width - 1); };
    if (d > 0) {
        for (std::int32_t x = left; x < right; ++x)
            row[x] = row[source(x)];
    } else if (d < 0) {
        for (std::int32_t x = right - 1; x >= left; --x)
            row[x] = row[source(x)];
    }
}

void RippleRows(const TexFrame& frame, std::uint8_t*& row, std::int32_t& entry, std::int32_t rows, RippleEdge& a,
                RippleEdge& b)
{
    for (std::int32_t i = 0; i < rows; ++i) {
        // The edge with the smaller x is the left one.
        const bool aLeft = a.x < b.x;
        const std::int32_t left = aLeft ? a.Column() : b.Column();
        const std::int32_t right = aLeft ? b.Column() : a.Column();
        ShiftRow(row, frame.width, left, right, RippleTable[entry]);
        ++entry;
        a.Advance();
        b.Advance();
        row += frame.pitch;
    }
}

}  // namespace

void RippleTriangle(const TexFrame& frame, const TexVertex* top, const TexVertex* middle, const TexVertex* bottom)
{
    const std::int32_t yA = RoundToInt(top->y);
    const std::int32_t yB = RoundToInt(middle->y);
    const std::int32_t yC = RoundToInt(bottom->y);
    const std::int32_t rows = yC - yA;
    if (rows == 0)
        return;

    RippleEdge longEdge{};
    longEdge.Start(top->x, bottom->x, rows);
    RippleEdge shortEdge{};
    std::uint8_t* row = frame.pixels + std::ptrdiff_t{frame.pitch} * yA;
    // Only the phase's low bits count, however far it has been advanced.
    std::int32_t entry = static_cast<std::int32_t>((static_cast<std::uint32_t>(RipplePhase) + static_cast<std::uint32_t>(yA)) & 1023u);

    shortEdge.Start(top->x, middle->x, yB - yA);
    RippleRows(frame, row, entry, yB - yA, longEdge, shortEdge);

    shortEdge.Start(middle->x, bottom->x, yC - yB);
    RippleRows(frame, row, entry, yC - yB, longEdge, shortEdge);
}
