// Text on the back buffer: the fixed-pitch one-bit font "F8" and the two
// proportional fonts "FONTBIG" and "FONTSML" from the resource pack.
//
// Font8x8: 128 glyphs of 8 bytes; byte r is pixel row r, bit 7 the leftmost
// column; set bits take the caller's colour, clear bits leave the frame.
//
// PropFont: 256 little-endian uint32 offsets (one per code, counted from the
// font's first byte, 0 for no glyph), then PropGlyph records. A glyph drawn
// with pen x and baseline y covers rows y - above to y + below and columns
// x to x + width - 1; its pixels carry their own colours, 0 is transparent.
//
// Text is placed by its baseline; nothing clips, every byte is a glyph code.
#pragma once

#include <cstdint>

inline constexpr int kFont8x8Bytes = 1024;
inline constexpr int kPropFontTableBytes = 256 * 4;

// Header of one proportional glyph; width x (above + below + 1) pixel bytes
// follow it, row by row from the top.
struct PropGlyph {
    std::int8_t above;   // rows above the baseline row
    std::int8_t below;   // rows below it; negative when the glyph ends higher
    std::uint8_t width;  // columns, and the pen advance
};

extern const unsigned char* font8x8;
extern const unsigned char* fontBig;
extern const unsigned char* fontSmall;
// 0 until FontInit has looked the three fonts up.
extern int fontsLoaded;
// Phase of the highlight frame; advances by the whole part of smoothUnits.
extern std::int32_t blinkCounter;

void FontInit();

// Codes of 128 and more (taken modulo 256) lie outside the font: nothing.
void DrawChar8(int code, int colour, int x, int y);
void DrawText8(int colour, int x, int y, const char* text);

int TextWidthBig(const char* text);
int TextWidthSmall(const char* text);

// A non-zero frame draws the highlight frame around the text.
void DrawTextBig(int frame, int x, int y, const char* text);
void DrawTextSmall(int frame, int x, int y, const char* text);
void DrawTextBigCentred(int frame, int y, const char* text);
void DrawTextSmallCentred(int frame, int y, const char* text);
// Nearest-neighbour scaling in 16.16 fixed point; a scale of at most 0.05
// draws nothing.
void DrawTextBigScaled(int frame, int x, int y, const char* text, float scale);
void DrawTextBigCentredScaled(int frame, int y, const char* text, float scale);

// Two nested outlines in colours 1 and 2 around the box, swapping colours
// as blinkCounter passes every eighth value.
void DrawBlinkFrame(int x1, int y1, int x2, int y2);
