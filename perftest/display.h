// The DirectDraw display: the 640 x 480 screen with 8 bits per pixel that the
// test takes over, and the routines that put the 600 x 360 back buffer on it
// at (20, 60).
#pragma once

#include "platform/ddraw.h"
#include "platform/win32.h"

inline constexpr int kScreenWidth = 640;
inline constexpr int kScreenHeight = 480;
inline constexpr int kFrameLeft = 20;
inline constexpr int kFrameTop = 60;

// The platform layer's display state; all pointers null and flipping 0 until
// init_dd fills it.
struct DisplayObjects {
    IDirectDraw* ddraw;
    IDirectDrawSurface* primarySurface;
    IDirectDrawSurface* backSurface;   // the flipping chain's back buffer, else null
    IDirectDrawSurface* drawSurface;   // what presentation locks and fills
    IDirectDrawPalette* palette;       // on a palettised screen only
    int flipping;                      // 1 when the primary has a back buffer
    DDCAPS driverCaps;                 // read by the diagnostics page
    DDCAPS helCaps;
    HWND hwnd;
    HINSTANCE hInstance;
};

extern DisplayObjects ScreenObjects;

// 1 when the command line begins with "debug" (any case): the test runs in a
// plain window on the desktop, without a mode change and without flipping.
// PlatformInit decides it before anything else.
extern int debugWindowMode;

// Creates the DirectDraw object, the primary surface (with a back buffer in
// full screen when the driver can) and sets the cooperative level and the
// display mode. 1 when ready; 0 after logging the failing step.
int init_dd();
// Releases the back surface, the primary surface, the palette and the
// DirectDraw object, each when not null. The pointers keep their values.
void ReleaseDirectDraw();

// Copies the back buffer to (20, 60) of the screen and flips when flipping.
// A frame that cannot be locked is dropped.
void PresentFrame();
// Fills the draw surface and, when flipping, the other buffer with colour 0.
void ClearScreen();
// Shows the back buffer at (x, y), blanking what it covered at (px, py) and
// no longer covers. Both positions keep the frame on the screen.
void PresentFrameAt(int x, int y, int px, int py);
// Shows a 640 x 480 picture (stride 640) on the whole screen, in both buffers
// when flipping.
void PresentFullScreen(const BYTE* picture);
// Returns when the display is in its vertical blank or the query fails.
void WaitVerticalBlank();
