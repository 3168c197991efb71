/*
 * Implements the profiler declared in profiler.h around the one shared ProfileSections record.
 * ProfileSection claims slots in it, callers add ReadCycleCounter differences to the returned
 * counters, and ProfileDraw paints the claimed counters as a stacked bar into BackBuffer, with
 * names beneath. ProfileDraw then releases every slot for the next frame.
 */
#include "profiler.h"

#include "cpu.h"
#include "fonts.h"
#include "gfwrite.h"
#include "platform/cpuprobe.h"

#include <cstring>

ProfileState ProfileSections = {};

namespace {

// The vendor byte stays in the comparison: only vendor 0 qualifies.
constexpr std::uint32_t kFeatureByte = 0xFF00;
constexpr std::uint32_t kFirstFamily = 5;
constexpr std::uint32_t kLastFamily = 15;
constexpr int kGlyphWidth = 8;

void FillBarColumns(int x1, int x2, int y, int colour)
{
    if (x2 < x1)
        return;
    for (int row = 0; row < kProfileBarRows; ++row)
        std::memset(BackBuffer + (y + row) * kFrameWidth + x1, colour, static_cast<std::size_t>(x2 - x1 + 1));
}

// The bar and the label rows under it must lie inside the frame.
bool BarFits(int x, int y)
{
    // The right-hand tests need 16 rows in all: 8 for the bar, then 8 for the labels under it.
    return x >= 0 && x + kProfileBarWidth <= kFrameWidth && y >= 0 && y + 2 * kProfileBarRows <= kFrameHeight;
}

// A label is cut at the frame's right edge: the font does not clip.
void DrawLabel(int colour, int x, int y, const char* name)
{
    char shown[kProfileNameBytes];
    // Counts only the whole glyphs left before the right edge. With x 40 columns short of the
    // edge, room is 5.
    const int room = (kFrameWidth - x) / kGlyphWidth;
    int n = 0;
    while (name[n] != '\0' && n < room && n < kProfileNameBytes - 1) {
        shown[n] = name[n];
        ++n;
    }
    shown[n] = '\0';
    DrawText8(colour, x, y, shown);
}

void DrawBar(std::uint32_t delta, int x, int y)
{
    ProfileState& p = ProfileSections;
    std::uint32_t sum = 0;
    int barEnd = 0;
    int labelX = x;
    for (int i = 0; i < kProfileSectionCount; ++i) {
        if ((p.inUseMask & (1u << i)) == 0)
            continue;
        sum += p.sectionCycles[i];
        // The running sum makes each section end where the next begins. Double keeps sum * 512
        // from overflowing. Sum 300 of delta 1200 gives column 128.
        int end = static_cast<int>(static_cast<double>(sum) * kProfileBarWidth / static_cast<double>(delta));
        if (end > kProfileBarWidth)
            end = kProfileBarWidth;
        // Labels advance only by drawn width, so a zero-width section's label overlaps the next.
        DrawLabel(i + 1, labelX, y + kProfileBarRows, p.sectionNames[i]);
        if (end > barEnd) {
            FillBarColumns(x + barEnd, x + end - 1, y, i + 1);
            labelX += end - barEnd;
            barEnd = end;
        }
    }
    FillBarColumns(x + barEnd, x + kProfileBarWidth - 1, y, 0);
}

} // namespace

std::uint32_t ReadCycleCounter()
{
    const std::uint32_t w = CpuWord & ~kFeatureByte;
    if (w < kFirstFamily || w > kLastFamily)
        return 0;
    return static_cast<std::uint32_t>(ProbeReadTimeStampCounter());
}

std::uint32_t* ProfileSection(const char* name)
{
    ProfileState& p = ProfileSections;
    for (int i = 0; i < kProfileSectionCount; ++i) {
        if ((p.inUseMask & (1u << i)) != 0)
            continue;
        p.inUseMask |= 1u << i;
        p.sectionCycles[i] = 0;
        std::strncpy(p.sectionNames[i], name, kProfileNameBytes - 1);
        p.sectionNames[i][kProfileNameBytes - 1] = '\0';
        return &p.sectionCycles[i];
    }
    // Once all slots are claimed, later claimants share counter 0 without a reset.
    std::strcpy(p.sectionNames[0], "VOID");
    return &p.sectionCycles[0];
}

void ProfileDraw(int show, int x, int y)
{
    ProfileState& p = ProfileSections;
    if (p.lastCycleCount != 0 && show != 0 && BarFits(x, y)) {
        const std::uint32_t delta = ReadCycleCounter() - p.lastCycleCount;
        if (delta != 0)
            DrawBar(delta, x, y);
    }
    // This is read after drawing, so the drawing's cycles count in the next interval.
    p.lastCycleCount = ReadCycleCounter();
    p.inUseMask = 0;
}
