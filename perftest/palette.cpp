/*
 * Keeps the 256 colours in a shadow stored blue first and sends ranges of it to the DirectDraw
 * palette, raising each component by 16 times paletteBrightness and capping it at 255. Incoming
 * ranges are checked, stored, and then uploaded at once, at PaletteFlush, or not at all.
 * PaletteTint uploads a brightened copy of colours 1-255 and leaves the shadow as it is. Without a
 * palette object, only the shadow changes.
 */
#include "palette.h"

#include "display.h"

#include <cstring>

PaletteShadowState PaletteShadow = {};
int paletteBrightness = 0;

namespace {

constexpr int kBlue = 0;
constexpr int kGreen = 1;
constexpr int kRed = 2;

BYTE Brightened(int component, int add)
{
    const int v = component + add;
    return static_cast<BYTE>(v < 255 ? v : 255);
}

// One uploaded entry for a shadow colour, with the brightness rule.
PALETTEENTRY EntryFor(const std::uint8_t* colour)
{
    // With paletteBrightness 2 the add is 32, so a component of 240 becomes 255 and one of 100
    // becomes 132.
    const int add = 16 * paletteBrightness;
    return PALETTEENTRY{Brightened(colour[kRed], add), Brightened(colour[kGreen], add),
                        Brightened(colour[kBlue], add), 0};
}

// Callers keep their ranges inside the 256 colours; one that does not is
// ignored rather than written past the shadow.
bool ValidRange(int first, int count)
{
    // Written as count <= 256 - first so that first + count is never formed; first 256 with count
    // 0 passes and changes nothing.
    return first >= 0 && count >= 0 && first <= 256 && count <= 256 - first;
}

void StoreShadow(int first, int count, const std::uint8_t* triplets)
{
    for (int i = 0; i < count; ++i) {
        std::uint8_t* c = PaletteShadow.colours[first + i];
        // Triplets arrive red first, while the shadow keeps blue first.
        c[kBlue] = triplets[3 * i + 2];
        c[kGreen] = triplets[3 * i + 1];
        c[kRed] = triplets[3 * i];
    }
}

// Sends shadow colours first to first + count - 1 to the screen's palette.
void Upload(int first, int count)
{
    PALETTEENTRY entries[256];
    for (int i = 0; i < count; ++i)
        entries[i] = EntryFor(PaletteShadow.colours[first + i]);
    if (ScreenObjects.palette != nullptr)
        ScreenObjects.palette->SetEntries(0, static_cast<DWORD>(first), static_cast<DWORD>(count), entries);
}

} // namespace

int init_palette()
{
    HDC screen = GetDC(nullptr);
    // Only a screen with palette raster capability gets a palette. All 256 entries start black,
    // and DDPCAPS_ALLOW256 lets entries 0 and 255 be set as well.
    if ((GetDeviceCaps(screen, RASTERCAPS) & RC_PALETTE) != 0) {
        PALETTEENTRY entries[256];
        std::memset(entries, 0, sizeof entries);
        if (SUCCEEDED(ScreenObjects.ddraw->CreatePalette(DDPCAPS_8BIT | DDPCAPS_ALLOW256, entries,
                                                          &ScreenObjects.palette, nullptr)))
            ScreenObjects.primarySurface->SetPalette(ScreenObjects.palette);
    }
    ReleaseDC(nullptr, screen);
    return 1;
}

void PaletteSet(int first, int count, const std::uint8_t* triplets)
{
    if (!ValidRange(first, count))
        return;
    StoreShadow(first, count, triplets);
    Upload(first, count);
}

void PaletteStore(int first, int count, const std::uint8_t* triplets)
{
    if (!ValidRange(first, count))
        return;
    StoreShadow(first, count, triplets);
}

void PaletteSetDeferred(int first, int count, const std::uint8_t* triplets)
{
    if (!ValidRange(first, count))
        return;
    StoreShadow(first, count, triplets);
    // A second deferred range before a flush widens the pending range to all 256 colours; the
    // shadow holds both changes, so uploading everything covers them.
    if (PaletteShadow.pendingCount != 0) {
        PaletteShadow.pendingFirst = 0;
        PaletteShadow.pendingCount = 256;
    } else {
        PaletteShadow.pendingFirst = first;
        PaletteShadow.pendingCount = count;
    }
}

void PaletteFlush()
{
    if (PaletteShadow.pendingCount == 0)
        return;
    Upload(PaletteShadow.pendingFirst, PaletteShadow.pendingCount);
    PaletteShadow.pendingCount = 0;
    PaletteShadow.pendingFirst = 0;
}

void PaletteTint(int amount, int redExtra)
{
    // Dropping the pending range keeps a later PaletteFlush from overwriting the tinted entries
    // with plain shadow colours.
    PaletteShadow.pendingCount = 0;
    PaletteShadow.pendingFirst = 0;
    // With amount 8, brightness 1 and redExtra 16, green and blue gain 24 and red gains 40. Entry
    // 0 is left out of the upload.
    const int a = amount + 16 * paletteBrightness;
    PALETTEENTRY entries[255];
    for (int i = 1; i < 256; ++i) {
        const std::uint8_t* c = PaletteShadow.colours[i];
        entries[i - 1] = PALETTEENTRY{Brightened(c[kRed], a + redExtra), Brightened(c[kGreen], a),
                                      Brightened(c[kBlue], a), 0};
    }
    if (ScreenObjects.palette != nullptr) {
        WaitVerticalBlank();
        ScreenObjects.palette->SetEntries(0, 1, 255, entries);
    }
}

void PaletteGet(std::uint8_t* out)
{
    for (int i = 0; i < 256; ++i) {
        out[3 * i] = PaletteShadow.colours[i][kRed];
        out[3 * i + 1] = PaletteShadow.colours[i][kGreen];
        out[3 * i + 2] = PaletteShadow.colours[i][kBlue];
    }
}
