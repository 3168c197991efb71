/*
 * Draws one diagnostics page into the back buffer, with labels from the resource pack at the left
 * and values at x 200 on fixed rows. The rows show the version, the processor taken from CpuWord,
 * its MMX and FPU flags, the primary display driver, the video memory and the frame buffer type. A
 * missing FPU or a bank-switched display also draws warning text below the summary through
 * DrawWarning, which counts warnings and lines. The big summary line picks its entry by whether
 * any warning was drawn. The page is then presented and the frame clock ticked once.
 */
#include "diagnostics.h"

#include "clock.h"
#include "cpu.h"
#include "display.h"
#include "fonts.h"
#include "gfwrite.h"
#include "respack.h"

#include <cstdint>
#include <cstdio>

namespace {

// Size of the value and warning buffers including the terminator, so a warning piece holds at most
// 79 characters.
constexpr int kLineBytes = 80;
constexpr int kLabelX = 80;
constexpr int kSubLabelX = 100;
constexpr int kValueX = 200;
constexpr int kSummaryY = 240;
// Warning lines start at y 270. Each drawn line adds 18 and each finished warning adds a further
// 5.
constexpr int kWarningTop = 270;
constexpr int kWarningLineStep = 18;
constexpr int kWarningGap = 5;

// Values of CpuWord's vendor field, bits 16 to 23.
enum Vendor : std::uint32_t { kIntel = 0, kCyrix = 1, kAmd = 2 };

const char* Text(const char* entry)
{
    return reinterpret_cast<const char*>(ResPackFind(entry));
}

void Label(int x, int y, const char* entry)
{
    DrawTextSmall(0, x, y, Text(entry));
}

void Value(int y, const char* text)
{
    DrawTextSmall(0, kValueX, y, text);
}

// The pack entry naming the processor, by vendor and family.
const char* ProcessorEntry(std::uint32_t cpuWord)
{
    const std::uint32_t family = cpuWord & kCpuFamilyMask;
    const std::uint32_t vendor = cpuWord >> 16;
    // Families below 5 take the 486 entry, and every family of 6 or more is treated as 6. For
    // example, the family 4 given without CPUID shows "DG_P486".
    if (family != 5 && family < 6)
        return "DG_P486";
    const bool five = family == 5;
    // The switch takes all of the upper 16 bits, so the 0xFF of an unlisted vendor falls to the
    // default entries.
    switch (vendor) {
    case kIntel:
        return five ? "DG_PIP" : "DG_PIPP";
    case kCyrix:
        return five ? "DG_PC5" : "DG_PC6";
    case kAmd:
        return five ? "DG_PAMD5" : "DG_PAMD6";
    default:
        return five ? "DG_P5" : "DG_P6";
    }
}

// Whole megabytes and truncated tenths: 2,031,616 bytes read 1.9Mb.
void FormatVideoMemory(char* out, int size, std::uint32_t bytes)
{
    const std::uint32_t whole = bytes >> 20;
    // Bits 10 to 19 are the kilobytes past the last whole megabyte. Times 10 over 1024, truncated:
    // 2,031,616 bytes gives whole 1 and 960 KB, and 9600 >> 10 = 9.
    const std::uint32_t tenths = (((bytes >> 10) & 0x3FF) * 10) >> 10;
    std::snprintf(out, static_cast<std::size_t>(size), "%d.%dMb", static_cast<int>(whole), static_cast<int>(tenths));
}

} // namespace

void OptPerfDiagnostics()
{
    // Both counts feed DrawWarning's y position.
    int warningCount = 0;
    int lineCount = 0;
    char line[kLineBytes];
    BackBufferClear();
    DrawTextSmallCentred(0, 16, Text("DIAG95A"));
    DrawTextSmallCentred(0, 32, Text("DIAG95B"));

    Label(kLabelX, 64, "DG_VERS");
    std::snprintf(line, sizeof line, "%s v%s", Text("DG_VW95"), kVersionText);
    Value(64, line);

    Label(kLabelX, 87, "DG_PROC");
    Value(87, Text(ProcessorEntry(CpuWord)));

    Label(kSubLabelX, 105, "DG_MMX");
    Value(105, Text((CpuWord & kCpuMmx) != 0 ? "DG_MMXY" : "DG_MMXN"));

    Label(kSubLabelX, 123, "DG_FPU");
    if ((CpuWord & kCpuFpu) != 0) {
        Value(123, Text("DG_FPUY"));
    } else {
        DrawWarning("DGW_FPU", &warningCount, &lineCount);
        Value(123, Text("DG_FPUN"));
    }

    Label(kLabelX, 146, "DG_VID");
    // The description starts empty, so if no primary driver is enumerated the value row shows
    // nothing.
    PrimaryDriverInfo driver = {"", nullptr};
    DirectDrawEnumerateA(EnumPrimaryDriver, &driver);
    Value(146, driver.description);

    Label(kSubLabelX, 164, "DG_VMEM");
    FormatVideoMemory(line, sizeof line, ScreenObjects.driverCaps.dwVidMemTotal);
    Value(164, line);

    Label(kSubLabelX, 182, "DG_VDRIV");
    Value(182, Text("DG_VDX"));

    Label(kSubLabelX, 200, "DG_VTYPE");
    // A bank-switched display has no linear frame buffer, which is reported as a warning.
    if ((ScreenObjects.driverCaps.dwCaps & DDCAPS_BANKSWITCHED) == 0) {
        Value(200, Text("DG_LFB"));
    } else {
        DrawWarning("DGW_BANK", &warningCount, &lineCount);
        Value(200, Text("DG_BANK"));
    }

    DrawTextBigCentred(0, kSummaryY, Text(warningCount == 0 ? "DG_OPT" : "DG_WARN"));
    PresentFrame();
    FrameClockTick();
}

BOOL EnumPrimaryDriver(GUID* guid, LPSTR description, LPSTR name, LPVOID context)
{
    // The primary display driver is the one enumerated with a null GUID. Returning 1 continues the
    // enumeration, and 0 stops it once the primary driver has been stored.
    if (guid != nullptr)
        return 1;
    auto* info = static_cast<PrimaryDriverInfo*>(context);
    info->description = description;
    info->name = name;
    return 0;
}

// Pack text separates lines with a two-character backslash marker, and each piece is drawn centred
// on its own line.
void DrawWarning(const char* entryName, int* warningCount, int* lineCount)
{
    const char* text = Text(entryName);
    for (;;) {
        // One piece, up to the next "\n" marker or the end; a piece longer than
        // the buffer is cut rather than written past it.
        char piece[kLineBytes];
        int n = 0;
        // A piece stops at any backslash, and the loop then skips two characters: "AB\nCD" draws
        // "AB", then "CD".
        while (text[n] != '\0' && text[n] != '\\' && n < kLineBytes - 1) {
            piece[n] = text[n];
            ++n;
        }
        piece[n] = '\0';
        // For example, the first line of a second warning after a one-line first warning lands at
        // 270 + 18·1 + 5·1 = 293.
        const int y = kWarningTop + kWarningLineStep * *lineCount + kWarningGap * *warningCount;
        DrawTextSmallCentred(0, y, piece);
        *lineCount += 1;

        while (text[n] != '\0' && text[n] != '\\')
            ++n; // the rest of an overlong piece
        if (text[n] == '\0' || text[n + 1] == '\0')
            break; // the end, or a marker with nothing behind it
        text += n + 2; // over the backslash and the n behind it
    }
    *warningCount += 1;
}
