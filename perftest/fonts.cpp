/*
 * Draws text from the resource pack's fonts into the back buffer. Every public entry calls
 * EnsureFonts, so FontInit runs on first use. Proportional text goes through the per-code offset
 * table (GlyphOf) to glyph records, which DrawGlyph copies or DrawScaledGlyph samples in 16.16
 * fixed point. Widths come from the same lookup, so centring matches what is drawn. The highlight
 * frame clamps its box to the frame and alternates two colours as blinkCounter advances with
 * liveClock.smoothUnits.
 */
#include "fonts.h"

#include "clock.h"
#include "gfwrite.h"
#include "respack.h"

#include <cstddef>
#include <cstring>

// The header is copied byte for byte out of the font data, so the struct may have no padding.
static_assert(sizeof(PropGlyph) == 3, "a glyph header is three bytes");

const unsigned char* font8x8 = nullptr;
const unsigned char* fontBig = nullptr;
const unsigned char* fontSmall = nullptr;
int fontsLoaded = 0;
std::int32_t blinkCounter = 0;

namespace {

constexpr int kCharPitch = 8;
constexpr int kFont8x8Codes = 128;
// The pen advance for a code that has no glyph.
constexpr int kBigBlankAdvance = 6;
constexpr int kSmallBlankAdvance = 4;

// How far the highlight frame reaches above and below the baseline.
constexpr int kBigFrameAbove = 26;
constexpr int kBigFrameBelow = 5;
constexpr int kSmallFrameAbove = 14;
constexpr int kSmallFrameBelow = 2;

// The blink frame's box is kept this far inside the frame.
constexpr int kBlinkMinX = 2;
// Keeps the outer outline, drawn at x2 + 2 and y2 + 2, on the frame. With x2 clamped to 597 it
// ends at column 599, and with y2 at 357 it ends at row 359.
constexpr int kBlinkMaxX = kFrameWidth - 3;
constexpr int kBlinkMinY = 0;
constexpr int kBlinkMaxY = kFrameHeight - 3;

constexpr double kSmallestScale = 0.05;
// 1.0 in 16.16 fixed point.
constexpr int kFixedOne = 65536;

void EnsureFonts()
{
    if (fontsLoaded == 0)
        FontInit();
}

std::uint8_t* PixelAt(int x, int y)
{
    // Stride 600, with no clipping.
    return BackBuffer + static_cast<std::ptrdiff_t>(y) * kFrameWidth + x;
}

// The glyph record of code, or null when the font has none. The offsets are
// little-endian and need not be aligned.
const unsigned char* GlyphOf(const unsigned char* font, unsigned char code)
{
    // Four table bytes per code, so code 65 reads bytes 260 to 263.
    const unsigned char* p = font + 4 * code;
    const std::uint32_t offset = static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
                                 static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
    // An offset of 0 would point into the table itself, so it marks a missing glyph.
    return offset == 0 ? nullptr : font + offset;
}

PropGlyph HeaderOf(const unsigned char* glyph)
{
    PropGlyph g;
    // Copied because a record may start at any byte.
    std::memcpy(&g, glyph, sizeof g);
    return g;
}

const unsigned char* PixelsOf(const unsigned char* glyph)
{
    return glyph + sizeof(PropGlyph);
}

int RowsOf(const PropGlyph& g)
{
    // The baseline row counts too, so above 10 and below 2 give 13 rows.
    return g.above + g.below + 1;
}

int TextWidth(const unsigned char* font, int blankAdvance, const char* text)
{
    int width = 0;
    for (const unsigned char* c = reinterpret_cast<const unsigned char*>(text); *c != 0; ++c) {
        const unsigned char* glyph = GlyphOf(font, *c);
        width += glyph == nullptr ? blankAdvance : HeaderOf(glyph).width;
    }
    return width;
}

void DrawGlyph(const unsigned char* glyph, int pen, int baseline)
{
    const PropGlyph g = HeaderOf(glyph);
    const unsigned char* src = PixelsOf(glyph);
    const int rows = RowsOf(g);
    for (int r = 0; r < rows; ++r) {
        std::uint8_t* dst = PixelAt(pen, baseline - g.above + r);
        for (int i = 0; i < g.width; ++i, ++src) {
            // Source byte 0 is transparent and leaves the frame pixel alone.
            if (*src != 0)
                dst[i] = *src;
        }
    }
}

// Draws text with its pen starting at x; gives the pen after the last glyph.
int DrawPropText(const unsigned char* font, int blankAdvance, int x, int y, const char* text)
{
    int pen = x;
    for (const unsigned char* c = reinterpret_cast<const unsigned char*>(text); *c != 0; ++c) {
        const unsigned char* glyph = GlyphOf(font, *c);
        if (glyph == nullptr) {
            pen += blankAdvance;
            continue;
        }
        DrawGlyph(glyph, pen, y);
        pen += HeaderOf(glyph).width;
    }
    return pen;
}

int CentredX(int width)
{
    // Integer halving: a width of 201 gives (600 - 201) / 2 = 199.
    return (kFrameWidth - width) / 2;
}

// Truncation toward zero of a value formed in double precision.
int Trunc(double v)
{
    return static_cast<int>(v);
}

void DrawScaledGlyph(const unsigned char* glyph, int pen, int y, float scale, int step)
{
    const PropGlyph g = HeaderOf(glyph);
    const unsigned char* pixels = PixelsOf(glyph);
    const int rows = RowsOf(g);
    // Example: baseline 100, above 20, scale 0.5 gives a top row of 90.
    const int top = Trunc(y - g.above * static_cast<double>(scale));
    // Row j samples source row (j * step) >> 16. With scale 0.5, step is 131072, so a 13-row glyph
    // gives rows j = 0 to 6 from source rows 0, 2, ... 12.
    for (int j = 0; j * step < rows * kFixedOne; ++j) {
        const unsigned char* src = pixels + ((j * step) >> 16) * g.width;
        std::uint8_t* dst = PixelAt(pen, top + j);
        for (int i = 0; i * step < g.width * kFixedOne; ++i) {
            const unsigned char p = src[(i * step) >> 16];
            if (p != 0)
                dst[i] = p;
        }
    }
}

} // namespace

void FontInit()
{
    font8x8 = ResPackFind("F8");
    fontSmall = ResPackFind("FONTSML");
    fontBig = ResPackFind("FONTBIG");
    fontsLoaded = 1;
}

void DrawChar8(int code, int colour, int x, int y)
{
    EnsureFonts();
    // Example: 321 & 0xFF = 65.
    code &= 0xFF;
    if (code >= kFont8x8Codes)
        return;
    // Eight bytes per glyph, one per row.
    const unsigned char* glyph = font8x8 + 8 * code;
    for (int r = 0; r < 8; ++r) {
        std::uint8_t* row = PixelAt(x, y + r);
        // Bit 7 is column 0, so the byte 0x80 sets only the leftmost pixel.
        for (int b = 7; b >= 0; --b) {
            if (glyph[r] & (1u << b))
                row[7 - b] = static_cast<std::uint8_t>(colour);
        }
    }
}

void DrawText8(int colour, int x, int y, const char* text)
{
    EnsureFonts();
    for (const unsigned char* c = reinterpret_cast<const unsigned char*>(text); *c != 0; ++c, x += kCharPitch)
        DrawChar8(*c, colour, x, y);
}

int TextWidthBig(const char* text)
{
    EnsureFonts();
    return TextWidth(fontBig, kBigBlankAdvance, text);
}

int TextWidthSmall(const char* text)
{
    EnsureFonts();
    return TextWidth(fontSmall, kSmallBlankAdvance, text);
}

void DrawTextBig(int frame, int x, int y, const char* text)
{
    EnsureFonts();
    // The returned pen is the right edge used for the highlight frame.
    const int pen = DrawPropText(fontBig, kBigBlankAdvance, x, y, text);
    if (frame != 0)
        DrawBlinkFrame(x, y - kBigFrameAbove, pen, y + kBigFrameBelow);
}

void DrawTextSmall(int frame, int x, int y, const char* text)
{
    EnsureFonts();
    const int pen = DrawPropText(fontSmall, kSmallBlankAdvance, x, y, text);
    if (frame != 0)
        DrawBlinkFrame(x, y - kSmallFrameAbove, pen, y + kSmallFrameBelow);
}

void DrawTextBigCentred(int frame, int y, const char* text)
{
    EnsureFonts();
    DrawTextBig(frame, CentredX(TextWidthBig(text)), y, text);
}

void DrawTextSmallCentred(int frame, int y, const char* text)
{
    EnsureFonts();
    DrawTextSmall(frame, CentredX(TextWidthSmall(text)), y, text);
}

void DrawTextBigScaled(int frame, int x, int y, const char* text, float scale)
{
    EnsureFonts();
    // The float is compared with the double 0.05: 0.05f lies just above it.
    // Written as "not greater" so that a NaN draws nothing either.
    if (!(scale > kSmallestScale))
        return;
    // Exactly 1.0 takes the unscaled path and avoids truncation.
    if (scale == 1.0f) {
        DrawTextBig(frame, x, y, text);
        return;
    }
    const double s = scale;
    // Source pixels per destination pixel in 16.16: scale 2.0 gives 32768.
    const int step = Trunc(kFixedOne / s);
    // A scale so large that a source pixel spans 65536 columns would never
    // finish a row.
    if (step < 1)
        return;

    int pen = x;
    for (const unsigned char* c = reinterpret_cast<const unsigned char*>(text); *c != 0; ++c) {
        const unsigned char* glyph = GlyphOf(fontBig, *c);
        if (glyph == nullptr) {
            // The pen is truncated after every glyph, so a width of 10 at scale 0.75 advances by
            // 7, not 7.5.
            pen = Trunc(pen + kBigBlankAdvance * s);
            continue;
        }
        DrawScaledGlyph(glyph, pen, y, scale, step);
        pen = Trunc(pen + HeaderOf(glyph).width * s);
    }
    if (frame != 0)
        DrawBlinkFrame(x, Trunc(y - kBigFrameAbove * s), pen, Trunc(y + kBigFrameBelow * s));
}

void DrawTextBigCentredScaled(int frame, int y, const char* text, float scale)
{
    EnsureFonts();
    // Scales between 0 and 0.05 pass here but draw nothing in DrawTextBigScaled.
    if (!(scale > 0.0f))
        return;
    if (scale == 1.0f) {
        DrawTextBigCentred(frame, y, text);
        return;
    }
    // Example: width 200 at scale 0.5 gives x = (600 - 100) * 0.5 = 250.
    const int x = Trunc((static_cast<double>(kFrameWidth) - TextWidthBig(text) * static_cast<double>(scale)) * 0.5);
    DrawTextBigScaled(frame, x, y, text, scale);
}

void DrawBlinkFrame(int x1, int y1, int x2, int y2)
{
    if (x1 < kBlinkMinX)
        x1 = kBlinkMinX;
    if (x2 > kBlinkMaxX)
        x2 = kBlinkMaxX;
    if (y1 < kBlinkMinY)
        y1 = kBlinkMinY;
    if (y2 > kBlinkMaxY)
        y2 = kBlinkMaxY;

    // The colours swap whenever bit 3 of the counter changes, so they hold for every 8 counts.
    blinkCounter = Trunc(blinkCounter + static_cast<double>(liveClock.smoothUnits));
    int inner = 2;
    int outer = 1;
    if (blinkCounter & 8) {
        inner = 1;
        outer = 2;
    }
    // The inner outline lies one pixel left and right of the box and one row lower. The outer one
    // lies two pixels out and reaches the top edge y1.
    DrawBox(inner, x1 - 1, y1 + 1, x2 + 1, y2 + 1);
    DrawBox(outer, x1 - 2, y1, x2 + 2, y2 + 2);
}
