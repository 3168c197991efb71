/*
 * Sets up DirectDraw for the 640 x 480 8-bit screen, or a plain window in debug mode, and copies
 * the back buffer or whole pictures onto it. init_dd fills the shared ScreenObjects, and every
 * presentation routine returns at once until both the primary surface and the draw surface exist.
 * The flipping flag decides two things: whether drawing goes to the attached back surface or
 * straight to the visible primary, and whether each write ends with a Flip. Every presentation
 * first restores a lost surface, then locks the whole draw surface, copies only what Fits allows,
 * unlocks and then flips.
 */
#include "display.h"

#include "errlog.h"
#include "gfwrite.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

DisplayObjects ScreenObjects = {};
int debugWindowMode = 0;

namespace {

// One way of asking for the primary surface.
struct SurfaceRequest {
    DWORD flags;
    DWORD backBufferCount;
    DWORD caps;
    // Copied into ScreenObjects.flipping only when the surface is created.
    int flipping;
};

// The windowed variant shares the desktop: no back buffer.
constexpr SurfaceRequest kWindowRequest = {DDSD_CAPS, 0, DDSCAPS_PRIMARYSURFACE, 0};

// Full screen: a flipping pair in video memory, else a single surface in
// video memory, else wherever the driver likes.
constexpr SurfaceRequest kFullScreenRequests[] = {
    {DDSD_CAPS | DDSD_BACKBUFFERCOUNT, 1,
     DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX | DDSCAPS_VIDEOMEMORY, 1},
    {DDSD_CAPS, 0, DDSCAPS_PRIMARYSURFACE | DDSCAPS_VIDEOMEMORY, 0},
    {DDSD_CAPS, 0, DDSCAPS_PRIMARYSURFACE, 0},
};

// Writes the new surface into ScreenObjects.primarySurface. A failed request leaves flipping as it
// was, which is 0 from the zero-initialised state.
HRESULT CreatePrimary(const SurfaceRequest& request)
{
    DDSURFACEDESC desc;
    std::memset(&desc, 0, sizeof desc);
    desc.dwSize = kDdSurfaceDescSize;
    desc.dwFlags = request.flags;
    desc.dwBackBufferCount = request.backBufferCount;
    desc.ddsCaps.dwCaps = request.caps;
    const HRESULT hr = ScreenObjects.ddraw->CreateSurface(&desc, &ScreenObjects.primarySurface, nullptr);
    if (SUCCEEDED(hr))
        ScreenObjects.flipping = request.flipping;
    return hr;
}

// Tries the requests of the mode in order; the result of the last call.
HRESULT CreatePrimarySurface()
{
    if (debugWindowMode)
        return CreatePrimary(kWindowRequest);
    HRESULT hr = DD_OK;
    // Stops at the first request that succeeds. When all three fail, hr holds the third failure,
    // and init_dd logs it.
    for (const SurfaceRequest& request : kFullScreenRequests) {
        hr = CreatePrimary(request);
        if (SUCCEEDED(hr))
            break;
    }
    return hr;
}

// Restores the primary surface when the display was taken away meanwhile.
void CheckSurfaceLost()
{
    // DirectDraw reports DDERR_SURFACELOST after another program or a mode change took the display
    // memory. The next copy writes the frame again.
    if (ScreenObjects.primarySurface->IsLost() == DDERR_SURFACELOST)
        ScreenObjects.primarySurface->Restore();
}

// A null rectangle locks the whole surface, and DDLOCK_WAIT waits while the surface is busy. On
// success desc carries lpSurface and lPitch, and the caller must Unlock.
bool LockWhole(IDirectDrawSurface* surface, DDSURFACEDESC* desc)
{
    std::memset(desc, 0, sizeof *desc);
    desc->dwSize = kDdSurfaceDescSize;
    return SUCCEEDED(surface->Lock(nullptr, desc, DDLOCK_WAIT, nullptr));
}

// Whether a width x height picture at (x, y) lies on the locked surface; a
// display smaller than the program's 640 x 480 never gets written past.
bool Fits(const DDSURFACEDESC& desc, int x, int y, int width, int height)
{
    // For the frame at (20, 60) on a 640 x 480 surface, 20 + 600 = 620 <= 640 and 60 + 360 = 420
    // <= 480, so it fits. The pitch test keeps a row copy of up to dwWidth bytes inside its own
    // row.
    return x >= 0 && y >= 0 && x + width <= static_cast<int>(desc.dwWidth) &&
           y + height <= static_cast<int>(desc.dwHeight) && desc.lPitch >= static_cast<LONG>(desc.dwWidth);
}

BYTE* PixelAt(const DDSURFACEDESC& desc, int x, int y)
{
    // One byte per pixel in the 8-bit mode. Rows are lPitch bytes apart, which may be more than
    // the width.
    return static_cast<BYTE*>(desc.lpSurface) + static_cast<std::ptrdiff_t>(y) * desc.lPitch + x;
}

void CopyFrame(const DDSURFACEDESC& desc, int x, int y)
{
    // Row by row, because the surface pitch and the frame stride of 600 need not match.
    for (int r = 0; r < kFrameHeight; ++r)
        std::memcpy(PixelAt(desc, x, y + r), BackBuffer + r * kFrameWidth, kFrameWidth);
}

void FillColumns(const DDSURFACEDESC& desc, int firstColumn, int lastColumn, int firstRow, int lastRow)
{
    // Both column bounds are inclusive, so columns 20 to 29 clear 10 bytes per row.
    for (int row = firstRow; row <= lastRow; ++row)
        std::memset(PixelAt(desc, firstColumn, row), 0, static_cast<std::size_t>(lastColumn - firstColumn + 1));
}

void CopyPicture(const DDSURFACEDESC& desc, const BYTE* picture)
{
    for (int r = 0; r < kScreenHeight; ++r)
        std::memcpy(PixelAt(desc, 0, r), picture + r * kScreenWidth, kScreenWidth);
}

void FillBlack(IDirectDrawSurface* surface)
{
    DDBLTFX fx;
    std::memset(&fx, 0, sizeof fx);
    fx.dwSize = kDdBltFxSize;
    fx.dwFillColor = 0;
    // A colour-fill blit over the whole surface with palette index 0, waiting until the blitter
    // accepts it.
    surface->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx);
}

bool DisplayReady()
{
    return ScreenObjects.primarySurface != nullptr && ScreenObjects.drawSurface != nullptr;
}

} // namespace

// ---------------------------------------------------------------------------
// Set-up and release

int init_dd()
{
    // The order matters: the cooperative level comes before SetDisplayMode, the surface comes
    // after the mode, and the back buffer is fetched from the created chain.
    DisplayObjects& s = ScreenObjects;
    if (FAILED(DirectDrawCreate(nullptr, &s.ddraw, nullptr))) {
        LogError("DirectDrawCreate failed");
        return 0;
    }

    // GetCaps needs dwSize set first. A failure here is only logged, and set-up goes on.
    s.driverCaps.dwSize = kDdCapsSize;
    s.helCaps.dwSize = kDdCapsSize;
    if (FAILED(s.ddraw->GetCaps(&s.driverCaps, &s.helCaps)))
        LogError("Could not get video device caps");

    // Exclusive full-screen access is needed before the display mode may be changed.
    const DWORD firstLevel = debugWindowMode ? DDSCL_NORMAL : DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN;
    if (FAILED(s.ddraw->SetCooperativeLevel(s.hwnd, firstLevel))) {
        LogError("SetCoop1 failed");
        return 0;
    }

    if (!debugWindowMode && FAILED(s.ddraw->SetDisplayMode(kScreenWidth, kScreenHeight, 8))) {
        LogError("SetDisplayMode failed");
        return 0;
    }

    const HRESULT created = CreatePrimarySurface();
    if (FAILED(created)) {
        char line[64];
        // The failing HRESULT is logged in hexadecimal.
        std::snprintf(line, sizeof line, "CreateSurface failed: %X", static_cast<unsigned>(created));
        LogError(line);
        return 0;
    }

    // With a flipping chain, drawing goes into the attached back surface and Flip shows it.
    // Without one, drawing lands directly on the visible primary.
    if (s.flipping) {
        DDSCAPS caps;
        caps.dwCaps = DDSCAPS_BACKBUFFER;
        if (FAILED(s.primarySurface->GetAttachedSurface(&caps, &s.backSurface))) {
            LogError("GetAttached failed");
            return 0;
        }
        s.drawSurface = s.backSurface;
    } else {
        s.backSurface = nullptr;
        s.drawSurface = s.primarySurface;
    }

    // The second call adds DDSCL_ALLOWMODEX to the full-screen level.
    const DWORD secondLevel =
        debugWindowMode ? DDSCL_NORMAL : DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN | DDSCL_ALLOWMODEX;
    if (FAILED(s.ddraw->SetCooperativeLevel(s.hwnd, secondLevel))) {
        LogError("SetCoop1 failed");
        return 0;
    }
    return 1;
}

// The attached back surface and the primary are released before the DirectDraw object that created
// them.
void ReleaseDirectDraw()
{
    DisplayObjects& s = ScreenObjects;
    if (s.backSurface != nullptr)
        s.backSurface->Release();
    if (s.primarySurface != nullptr)
        s.primarySurface->Release();
    if (s.palette != nullptr)
        s.palette->Release();
    if (s.ddraw != nullptr)
        s.ddraw->Release();
}

// ---------------------------------------------------------------------------
// Presentation

void PresentFrame()
{
    if (!DisplayReady() || BackBuffer == nullptr)
        return;
    CheckSurfaceLost();
    DDSURFACEDESC desc;
    if (!LockWhole(ScreenObjects.drawSurface, &desc))
        return;
    if (Fits(desc, kFrameLeft, kFrameTop, kFrameWidth, kFrameHeight))
        CopyFrame(desc, kFrameLeft, kFrameTop);
    ScreenObjects.drawSurface->Unlock(nullptr);
    // Flipping after Unlock makes the freshly written back surface the visible one. DDFLIP_WAIT
    // waits until the flip can be queued.
    if (ScreenObjects.flipping)
        ScreenObjects.primarySurface->Flip(nullptr, DDFLIP_WAIT);
}

void ClearScreen()
{
    if (!DisplayReady())
        return;
    CheckSurfaceLost();
    FillBlack(ScreenObjects.drawSurface);
    // After the flip the other buffer has become the back surface, so filling it too leaves both
    // buffers black.
    if (ScreenObjects.flipping) {
        ScreenObjects.primarySurface->Flip(nullptr, DDFLIP_WAIT);
        FillBlack(ScreenObjects.backSurface);
    }
}

// Example: moving from (20, 60) to (30, 60), x > px, so columns 20 to 29 of rows 60 to 419 are
// blanked. Moving from y 70 to y 60 with x equal blanks rows 420 to 429 across the frame's width.
void PresentFrameAt(int x, int y, int px, int py)
{
    if (!DisplayReady() || BackBuffer == nullptr)
        return;
    CheckSurfaceLost();
    DDSURFACEDESC desc;
    if (!LockWhole(ScreenObjects.drawSurface, &desc))
        return;
    // When either position falls off the surface nothing is copied or blanked, but the surface
    // still flips.
    if (Fits(desc, x, y, kFrameWidth, kFrameHeight) && Fits(desc, px, py, kFrameWidth, kFrameHeight)) {
        CopyFrame(desc, x, y);
        const int lastRow = y + kFrameHeight - 1;
        if (x < px)
            FillColumns(desc, x + kFrameWidth, px + kFrameWidth - 1, y, lastRow);
        else if (x > px)
            FillColumns(desc, px, x - 1, y, lastRow);
        // left and right span the union of both frame positions horizontally, so the row strip
        // covers the whole area the old frame left.
        const int left = x < px ? x : px;
        const int right = left + kFrameWidth + std::abs(x - px) - 1;
        if (y < py)
            FillColumns(desc, left, right, y + kFrameHeight, py + kFrameHeight - 1);
        else if (y > py)
            FillColumns(desc, left, right, py, y - 1);
    }
    ScreenObjects.drawSurface->Unlock(nullptr);
    if (ScreenObjects.flipping)
        ScreenObjects.primarySurface->Flip(nullptr, DDFLIP_WAIT);
}

// The picture is written before and after the flip, so both buffers of a flipping chain hold it.
void PresentFullScreen(const BYTE* picture)
{
    if (!DisplayReady())
        return;
    CheckSurfaceLost();
    DDSURFACEDESC desc;
    if (!LockWhole(ScreenObjects.drawSurface, &desc))
        return;
    if (Fits(desc, 0, 0, kScreenWidth, kScreenHeight))
        CopyPicture(desc, picture);
    ScreenObjects.drawSurface->Unlock(nullptr);
    if (!ScreenObjects.flipping)
        return;
    ScreenObjects.primarySurface->Flip(nullptr, DDFLIP_WAIT);
    if (!LockWhole(ScreenObjects.backSurface, &desc))
        return;
    if (Fits(desc, 0, 0, kScreenWidth, kScreenHeight))
        CopyPicture(desc, picture);
    ScreenObjects.backSurface->Unlock(nullptr);
}

// Busy-polls the vertical blank status with no pause between queries.
void WaitVerticalBlank()
{
    for (;;) {
        BOOL inBlank = FALSE;
        if (FAILED(ScreenObjects.ddraw->GetVerticalBlankStatus(&inBlank)) || inBlank)
            return;
    }
}
