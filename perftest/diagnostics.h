// The diagnostics page: what the test found out about the machine (version,
// processor, MMX, FPU, display driver, video memory, driver and frame-buffer
// kind), a warning for each finding that slows the test down, and a summary.
// Rebuilt from scratch on every pass, the driver enumeration included.
#pragma once

#include "platform/ddraw.h"

// The primary display driver as DirectDraw reports it (the one with a null
// GUID). Both strings belong to DirectDraw; the description starts empty.
struct PrimaryDriverInfo {
    const char* description;
    const char* name;
};

// Draws, presents and times the page.
void OptPerfDiagnostics();

// DirectDrawEnumerateA's callback: keeps the primary driver's strings in the
// PrimaryDriverInfo of context and stops (0); 1 for every other driver.
BOOL EnumPrimaryDriver(GUID* guid, LPSTR description, LPSTR name, LPVOID context);

// Draws the warning text of the pack entry centred, one line per piece
// between "\n" markers, each warning 5 pixels below plain line spacing.
void DrawWarning(const char* entryName, int* warningCount, int* lineCount);
