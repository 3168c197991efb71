// The part of DirectDraw that KEST_W95 uses: the DirectDraw object of the
// primary display driver, 8-bit surfaces with flipping, colour fills and one
// 256-colour palette.
//
// Our own declarations with the published names and values. The interfaces
// are abstract classes with COM-style reference counts: Release drops a
// reference, and releasing the DirectDraw object releases every surface and
// palette made from it.
#pragma once

#include "platform/ddtypes.h"
#include "platform/wintypes.h"

// ---------------------------------------------------------------------------
// Interfaces

class IDirectDrawPalette {
public:
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;
    virtual HRESULT GetEntries(DWORD flags, DWORD first, DWORD count, PALETTEENTRY* entries) = 0;
    virtual HRESULT SetEntries(DWORD flags, DWORD first, DWORD count, const PALETTEENTRY* entries) = 0;

protected:
    ~IDirectDrawPalette() = default;
};

class IDirectDrawSurface {
public:
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;
    virtual HRESULT GetAttachedSurface(DDSCAPS* caps, IDirectDrawSurface** attached) = 0;
    virtual HRESULT GetSurfaceDesc(DDSURFACEDESC* desc) = 0;
    virtual HRESULT IsLost() = 0;
    virtual HRESULT Restore() = 0;
    // rect null: the whole surface. The description receives lpSurface and
    // lPitch; event must be null.
    virtual HRESULT Lock(RECT* rect, DDSURFACEDESC* desc, DWORD flags, HANDLE event) = 0;
    virtual HRESULT Unlock(LPVOID rect) = 0;
    virtual HRESULT Flip(IDirectDrawSurface* target, DWORD flags) = 0;
    // Colour fills only: no source surface.
    virtual HRESULT Blt(RECT* destRect, IDirectDrawSurface* source, RECT* sourceRect, DWORD flags,
                        DDBLTFX* fx) = 0;
    virtual HRESULT SetPalette(IDirectDrawPalette* palette) = 0;
    virtual HRESULT GetPalette(IDirectDrawPalette** palette) = 0;

protected:
    ~IDirectDrawSurface() = default;
};

class IDirectDraw {
public:
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;
    virtual HRESULT GetCaps(DDCAPS* driverCaps, DDCAPS* helCaps) = 0;
    virtual HRESULT SetCooperativeLevel(HWND hwnd, DWORD flags) = 0;
    virtual HRESULT SetDisplayMode(DWORD width, DWORD height, DWORD bitsPerPixel) = 0;
    virtual HRESULT RestoreDisplayMode() = 0;
    virtual HRESULT CreateSurface(DDSURFACEDESC* desc, IDirectDrawSurface** surface, IUnknown* outer) = 0;
    virtual HRESULT CreatePalette(DWORD flags, PALETTEENTRY* entries, IDirectDrawPalette** palette,
                                  IUnknown* outer) = 0;
    // Non-zero in *inBlank while the display is in its vertical blank.
    virtual HRESULT GetVerticalBlankStatus(BOOL* inBlank) = 0;

protected:
    ~IDirectDraw() = default;
};

// guid null: the primary display driver.
HRESULT DirectDrawCreate(GUID* guid, IDirectDraw** ddraw, IUnknown* outer);

// Called once per display driver, the primary one with a null GUID; a zero
// result stops the enumeration. The strings stay valid after it returns.
using LPDDENUMCALLBACKA = BOOL (*)(GUID* guid, LPSTR description, LPSTR name, LPVOID context);
HRESULT DirectDrawEnumerateA(LPDDENUMCALLBACKA callback, LPVOID context);

// For backends: the system took the display away (a mode change, another
// program in front): every surface of every DirectDraw object is lost until
// restored.
void DirectDrawLoseSurfaces();
// For backends: shows the current picture again (after an expose, say).
void DirectDrawShowAgain();
// Used when a new backend is installed: releases every DirectDraw object
// still alive.
void DirectDrawReleaseAll();
