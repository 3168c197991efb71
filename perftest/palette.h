// The 256 colours of the test: the program's own copy (the shadow) and the
// DirectDraw palette that shows them on a palettised screen.
//
// Colours come in and go out as packed red, green, blue triplets (3 bytes per
// colour); callers keep 0 <= first, 0 <= count and first + count <= 256.
#pragma once

#include <cstdint>

struct PaletteShadowState {
    std::uint8_t colours[256][4]; // blue, green, red, and a byte nobody uses
    int pendingFirst;             // the range waiting for PaletteFlush
    int pendingCount;             // 0: nothing waits
};

extern PaletteShadowState PaletteShadow;
// Added, times 16, to every uploaded component (limited to 255); the shadow
// keeps the plain colours.
extern int paletteBrightness;

// Creates the palette and attaches it to the primary surface when the screen
// is palettised. Always 1.
int init_palette();
// Shadow and screen at once.
void PaletteSet(int first, int count, const std::uint8_t* triplets);
// The shadow only.
void PaletteStore(int first, int count, const std::uint8_t* triplets);
// The shadow now, the screen at the next PaletteFlush.
void PaletteSetDeferred(int first, int count, const std::uint8_t* triplets);
void PaletteFlush();
// Uploads colours 1-255 brightened by amount, red by amount + redExtra, at the
// next vertical blank; the shadow is left as it is.
void PaletteTint(int amount, int redExtra);
// All 256 shadow colours as triplets (768 bytes).
void PaletteGet(std::uint8_t* out);
