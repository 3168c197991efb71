/*
 * Owns the back buffer and the 2D primitives that write into it at stride 600. BackBufferCreate
 * first registers the fatal-exit hook, then allocates the frame through the memory manager with a
 * guard row on each side, advances BackBuffer past the upper guard row, and builds the texture
 * tables. BackBufferDestroy steps back over that row before freeing. The triangle wrappers hand
 * the same frame to the raster module.
 */
#include "gfwrite.h"

#include "errlog.h"
#include "memory.h"
#include "raster/ripple.h"
#include "raster/tables.h"
#include "raster/texmap.h"

#include <cstring>

std::uint8_t* BackBuffer = nullptr;

namespace {

// The name the memory manager records for the frame's block.
const char kSourcePath[] = "..\\zarn\\gfwrite";
constexpr int kCreateLine = 132;
constexpr int kDestroyLine = 178;

// The frame plus one guard row above and one below.
constexpr int kBlockBytes = kFrameWidth * (kFrameHeight + 2);

// The fatal road frees the frame too, when there is one.
void ReleaseOnFatalExit()
{
    if (BackBuffer != nullptr)
        BackBufferDestroy();
}

TexFrame Frame()
{
    return TexFrame{BackBuffer, kFrameWidth, kFrameWidth, kFrameHeight};
}

std::uint8_t* RowAt(int x, int y)
{
    return BackBuffer + kFrameWidth * y + x;
}

void FillRow(std::uint8_t* row, int colour, int count)
{
    // A width of zero or less draws nothing and never reaches memset as a huge size.
    if (count > 0)
        std::memset(row, colour, static_cast<std::size_t>(count));
}

} // namespace

void BackBufferCreate()
{
    // Registered before allocating, so every fatal exit from here on reaches the hook.
    SetFatalExitHook(ReleaseOnFatalExit);
    auto* block = static_cast<std::uint8_t*>(MemAlloc(kBlockBytes, "gm", kSourcePath, kCreateLine));
    BackBuffer = block;
    // Guard rows are block rows 0 and 361, around frame rows 1 to 360 of the block.
    std::memset(block, kGuardRowAbove, kFrameWidth);
    std::memset(block + kFrameWidth * (kFrameHeight + 1), kGuardRowBelow, kFrameWidth);
    // Frame row 0 is block row 1.
    BackBuffer += kFrameWidth;
    GfxPlatformInit();
}

void BackBufferDestroy()
{
    if (BackBuffer != nullptr) {
        // MemFree needs the address MemAlloc returned, one row back.
        BackBuffer -= kFrameWidth;
        MemFree(BackBuffer, kSourcePath, kDestroyLine);
        BackBuffer = nullptr;
    }
    GfxPlatformDone();
}

void GfxPlatformInit()
{
    TexTablesInit();
}

void GfxPlatformDone()
{
}

void BackBufferClear()
{
    // Only the 360 frame rows are cleared; the guard rows keep their values.
    std::memset(BackBuffer, 0, kFrameBytes);
}

void PutPixel(int x, int y, int colour)
{
    *RowAt(x, y) = static_cast<std::uint8_t>(colour);
}

void DrawBox(int colour, int x1, int y1, int x2, int y2)
{
    // Corners are inclusive: x1 10 and x2 19 give w = 10.
    const int w = x2 - x1 + 1;
    const int h = y2 - y1 + 1;
    std::uint8_t* row = RowAt(x1, y1);
    FillRow(row, colour, w);
    // Only the h - 2 rows between top and bottom get side pixels. With height 1 the top and bottom
    // rows are the same row.
    for (int i = 0; i < h - 2; ++i) {
        row += kFrameWidth;
        row[0] = static_cast<std::uint8_t>(colour);
        row[w - 1] = static_cast<std::uint8_t>(colour);
    }
    FillRow(RowAt(x1, y2), colour, w);
}

void FillBox(int colour, int x1, int y1, int x2, int y2)
{
    const int w = x2 - x1 + 1;
    std::uint8_t* row = RowAt(x1, y1);
    for (int y = y1; y <= y2; ++y, row += kFrameWidth)
        FillRow(row, colour, w);
}

void ClearRows(std::uint8_t* first, int width, int rows)
{
    for (int i = 0; i < rows; ++i, first += kFrameWidth)
        FillRow(first, 0, width);
}

void RemapBox(const std::uint8_t* table, int x, int y, int width, int height)
{
    std::uint8_t* row = RowAt(x, y);
    for (int j = 0; j < height; ++j, row += kFrameWidth) {
        for (int i = 0; i < width; ++i)
            row[i] = table[row[i]];
    }
}

void BlitOpaque(int x, int y, int width, int height, const std::uint8_t* pixels)
{
    std::uint8_t* row = RowAt(x, y);
    // The source advances by width per row, the destination by 600.
    for (int j = 0; j < height; ++j, row += kFrameWidth, pixels += width) {
        if (width > 0)
            std::memcpy(row, pixels, static_cast<std::size_t>(width));
    }
}

void DrawTexTriangle(const TexRecord* record, const TexVertex* top, const TexVertex* middle,
                     const TexVertex* bottom, const TexUV* uvTop, const TexUV* uvMiddle,
                     const TexUV* uvBottom)
{
    DrawTexTriangle(Frame(), record, top, middle, bottom, uvTop, uvMiddle, uvBottom);
}

void RippleTriangle(const TexVertex* top, const TexVertex* middle, const TexVertex* bottom)
{
    RippleTriangle(Frame(), top, middle, bottom);
}
