// A cycle-counter profiler: up to 32 named sections of code share the
// processor cycles between two displays, drawn as one stacked bar of 512
// columns and 8 rows with the section names on the 8 rows below it. Section i
// is drawn in palette colour i + 1, the rest of the bar in colour 0.
//
// Use: claim a section with ProfileSection and add the cycles spent in it
// (differences of ReadCycleCounter values) to the counter it returns; at the
// end of the frame ProfileDraw shows each section's share of the cycles since
// its previous call and releases every section.
#pragma once

#include <cstdint>

inline constexpr int kProfileSectionCount = 32;
inline constexpr int kProfileNameBytes = 16;
inline constexpr int kProfileBarWidth = 512;
inline constexpr int kProfileBarRows = 8;

struct ProfileState {
    char sectionNames[kProfileSectionCount][kProfileNameBytes];
    std::uint32_t sectionCycles[kProfileSectionCount];
    std::uint32_t inUseMask;      // bit i while section i is claimed
    std::uint32_t lastCycleCount; // counter at the end of the last ProfileDraw; 0: none yet
};

extern ProfileState ProfileSections;

// The low 32 bits of the time-stamp counter on a processor of vendor 0 with a
// family from 5 to 15 (by CpuWord); 0 on every other processor.
std::uint32_t ReadCycleCounter();

// Claims the lowest free section under the name (at most 15 characters) and
// returns its counter, set to 0. With all 32 claimed, section 0 is renamed
// "VOID" and its counter returned as it is.
std::uint32_t* ProfileSection(const char* name);

// Draws the bar at (x, y) when show is non-zero and an interval has run, then
// starts the next interval and releases all sections. The bar needs columns x
// to x + 511 and rows y to y + 15 of the frame.
void ProfileDraw(int show, int x, int y);
