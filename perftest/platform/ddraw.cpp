// DirectDraw objects over the installed backend: the DirectDraw object, 8-bit
// surfaces in memory with a pitch (a primary surface, optionally with one
// back buffer to flip with) and 256-colour palettes.
//
// The backend is told whenever the visible picture changes: after a Flip, an
// Unlock or a colour fill of the primary surface, and when the primary
// surface's palette changes.

#include "platform/ddraw.h"

#include "platform/backend.h"
#include "platform/win32.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

namespace {

// Video memory holds whatever was there before; new surfaces start with this
// byte so that nobody mistakes a fresh surface for a cleared one.
constexpr BYTE kFreshSurfaceByte = 0xCD;

// Palette and Surface keep a Device pointer so they can report changes back to it, which is why
// Device is declared before them.
class Device;

// Reference counts start at 1 for the creator, but reaching zero frees nothing: the Device's
// palettes_ vector owns the object until the Device itself is deleted.
class Palette final : public IDirectDrawPalette {
public:
    Palette(Device* device, const PALETTEENTRY* initial) : device_(device)
    {
        // initial must point at 256 entries, because CreatePalette passes the caller's array
        // straight through.
        std::memcpy(entries_, initial, sizeof entries_);
    }

    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override
    {
        PlatformTrace("Palette.Release");
        return Drop();
    }
    // A reference the system itself held (a surface's attached palette).
    ULONG Drop()
    {
        // Stops at zero so that a surplus Release or Drop does not wrap the unsigned count around.
        if (refs_ == 0)
            return 0;
        return --refs_;
    }
    HRESULT GetEntries(DWORD flags, DWORD first, DWORD count, PALETTEENTRY* entries) override;
    HRESULT SetEntries(DWORD flags, DWORD first, DWORD count, const PALETTEENTRY* entries) override;

    const PALETTEENTRY* Entries() const { return entries_; }
    bool Alive() const { return refs_ > 0; }

private:
    Device* device_;
    ULONG refs_ = 1;
    PALETTEENTRY entries_[256];
};

class Surface final : public IDirectDrawSurface {
public:
    // Pixel memory is pitch times height bytes, and every byte is set to kFreshSurfaceByte; for
    // example, pitch 640 and height 480 give 307200 bytes.
    Surface(Device* device, DWORD caps, DWORD width, DWORD height, LONG pitch)
        : device_(device), caps_(caps), width_(width), height_(height), pitch_(pitch),
          pixels_(static_cast<std::size_t>(pitch) * height, kFreshSurfaceByte)
    {
    }

    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override;
    ULONG Drop();
    HRESULT GetAttachedSurface(DDSCAPS* caps, IDirectDrawSurface** attached) override;
    HRESULT GetSurfaceDesc(DDSURFACEDESC* desc) override;
    HRESULT IsLost() override;
    HRESULT Restore() override;
    HRESULT Lock(RECT* rect, DDSURFACEDESC* desc, DWORD flags, HANDLE event) override;
    HRESULT Unlock(LPVOID rect) override;
    HRESULT Flip(IDirectDrawSurface* target, DWORD flags) override;
    HRESULT Blt(RECT* destRect, IDirectDrawSurface* source, RECT* sourceRect, DWORD flags,
                DDBLTFX* fx) override;
    HRESULT SetPalette(IDirectDrawPalette* palette) override;
    HRESULT GetPalette(IDirectDrawPalette** palette) override;

    bool IsPrimary() const { return (caps_ & DDSCAPS_PRIMARYSURFACE) != 0; }
    bool Alive() const { return refs_ > 0; }
    void MarkLost() { lost_ = true; }
    void AttachBack(Surface* back) { back_ = back; }
    ScreenImage Image() const
    {
        return ScreenImage{pixels_.data(), static_cast<int>(width_), static_cast<int>(height_), pitch_,
                           palette_ != nullptr ? palette_->Entries() : nullptr};
    }
    // Compares by identity, so PaletteChanged redraws only for the palette that is actually
    // attached.
    bool Shows(const Palette* p) const { return palette_ == p; }

private:
    void FillDesc(DDSURFACEDESC* desc, BYTE* at) const;
    // Rejects empty, inverted and out-of-range rectangles. Right and bottom are exclusive, so on a
    // 640-wide surface right 640 passes and 641 fails.
    bool RectInside(const RECT& r) const
    {
        return r.left >= 0 && r.top >= 0 && r.left < r.right && r.top < r.bottom &&
               r.right <= static_cast<LONG>(width_) && r.bottom <= static_cast<LONG>(height_);
    }
    void ShowIfVisible();

    Device* device_;
    DWORD caps_;
    DWORD width_;
    DWORD height_;
    LONG pitch_;
    std::vector<BYTE> pixels_;
    ULONG refs_ = 1;
    // Set by a display-mode change; Lock, Blt and Flip refuse with DDERR_SURFACELOST until Restore
    // clears it.
    bool lost_ = false;
    // Only one lock is allowed at a time; the rect passed to Unlock is not compared with the
    // locked one.
    bool locked_ = false;
    Surface* back_ = nullptr;   // the primary's back buffer in a flipping chain
    // A counted reference taken in SetPalette and given back with Drop.
    Palette* palette_ = nullptr;
};

class Device final : public IDirectDraw {
public:
    Device();
    ~Device();

    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override;
    HRESULT GetCaps(DDCAPS* driverCaps, DDCAPS* helCaps) override;
    HRESULT SetCooperativeLevel(HWND hwnd, DWORD flags) override;
    HRESULT SetDisplayMode(DWORD width, DWORD height, DWORD bitsPerPixel) override;
    HRESULT RestoreDisplayMode() override;
    HRESULT CreateSurface(DDSURFACEDESC* desc, IDirectDrawSurface** surface, IUnknown* outer) override;
    HRESULT CreatePalette(DWORD flags, PALETTEENTRY* entries, IDirectDrawPalette** palette,
                          IUnknown* outer) override;
    HRESULT GetVerticalBlankStatus(BOOL* inBlank) override;

    // Called when the primary dies, so that CreateSurface can make a new primary.
    void ForgetPrimary(const Surface* s)
    {
        if (primary_ == s)
            primary_ = nullptr;
    }
    // Shows the primary surface when it is alive.
    void ShowVisible()
    {
        if (primary_ != nullptr && primary_->Alive())
            Platform().ShowScreen(primary_->Image());
    }
    void PaletteChanged(const Palette* p)
    {
        // Redraws only when the changed palette is the one attached to the live primary; palettes
        // attached to no surface, or to the back buffer, change without a redraw.
        if (primary_ != nullptr && primary_->Alive() && primary_->Shows(p))
            ShowVisible();
    }
    // Marks every surface the Device ever made, including released ones that are still held in
    // surfaces_.
    void LoseSurfaces()
    {
        for (auto& s : surfaces_)
            s->MarkLost();
    }
    // Deletes without the RestoreDisplayMode and CloseDisplayDriver calls that Release makes. The
    // destructor removes the Device from liveDevices, and surfaces_ and palettes_ free every
    // surface and palette along with it.
    void Destroy() { delete this; }

private:
    ULONG refs_ = 1;
    // The flags of the last accepted SetCooperativeLevel; CreateSurface needs DDSCL_EXCLUSIVE
    // among them to build a flipping chain.
    DWORD level_ = 0;
    // True after a successful SetDisplayMode, until RestoreDisplayMode or Release puts the mode
    // back.
    bool modeSet_ = false;
    // Not owning: it points into surfaces_, and it is null until a primary is created or after
    // that primary is released.
    Surface* primary_ = nullptr;
    // Never shrinks while the Device lives: released objects stay here and are freed only together
    // with the Device.
    std::vector<std::unique_ptr<Surface>> surfaces_;
    std::vector<std::unique_ptr<Palette>> palettes_;
};

// Every DirectDraw object alive, so that a new system can end them all.
std::vector<Device*> liveDevices;

// ---------------------------------------------------------------------------
// Palette

HRESULT Palette::GetEntries(DWORD /*flags*/, DWORD first, DWORD count, PALETTEENTRY* entries)
{
    // Written as count > 256 - first so that first + count cannot overflow. With first 250, count
    // may be at most 6 and 7 is refused; first 256 with count 0 copies nothing. flags is ignored.
    if (entries == nullptr || first > 256 || count > 256 - first)
        return DDERR_INVALIDPARAMS;
    std::memcpy(entries, entries_ + first, count * sizeof(PALETTEENTRY));
    return DD_OK;
}

HRESULT Palette::SetEntries(DWORD flags, DWORD first, DWORD count, const PALETTEENTRY* entries)
{
    // Traced before validation, so refused calls show in the trace too.
    PlatformTrace("SetEntries flags=%u first=%u count=%u", flags, first, count);
    if (entries == nullptr || first > 256 || count > 256 - first)
        return DDERR_INVALIDPARAMS;
    std::memcpy(entries_ + first, entries, count * sizeof(PALETTEENTRY));
    // Redisplays after the copy, so the backend sees the new colours.
    device_->PaletteChanged(this);
    return DD_OK;
}

// ---------------------------------------------------------------------------
// Surface

ULONG Surface::Release()
{
    // A surface that is neither the primary nor a back buffer is traced with no suffix.
    PlatformTrace("Surface.Release%s", IsPrimary() ? " primary" : (caps_ & DDSCAPS_BACKBUFFER) ? " back" : "");
    return Drop();
}

ULONG Surface::Drop()
{
    if (refs_ == 0)
        return 0;
    // While references remain, only the count changes.
    if (--refs_ > 0)
        return refs_;
    // Gone: the memory stays with the DirectDraw object until it goes, so a
    // stale pointer never reaches freed memory.
    if (IsPrimary())
        device_->ForgetPrimary(this);
    // The back buffer is made with one reference that belongs to the chain. An application that
    // got it through GetAttachedSurface holds a second, so the back buffer dies only when both are
    // dropped.
    if (back_ != nullptr) {
        back_->Drop(); // the chain's own reference
        back_ = nullptr;
    }
    if (palette_ != nullptr) {
        palette_->Drop();
        palette_ = nullptr;
    }
    return 0;
}

HRESULT Surface::GetAttachedSurface(DDSCAPS* caps, IDirectDrawSurface** attached)
{
    PlatformTrace("GetAttachedSurface caps=0x%X", caps != nullptr ? caps->dwCaps : 0u);
    if (caps == nullptr || attached == nullptr)
        return DDERR_INVALIDPARAMS;
    *attached = nullptr;
    // *attached is already null at this point, so a backend refusal leaves the caller with no
    // pointer.
    const HRESULT refused = Platform().CheckAttachedSurface();
    if (FAILED(refused))
        return refused;
    // Only a request that includes DDSCAPS_BACKBUFFER finds the buffer; any other caps, or a
    // surface with no chain, gives DDERR_NOTFOUND.
    if (back_ == nullptr || (caps->dwCaps & DDSCAPS_BACKBUFFER) == 0)
        return DDERR_NOTFOUND;
    // The caller receives its own reference and must Release it.
    back_->AddRef();
    *attached = back_;
    return DD_OK;
}

void Surface::FillDesc(DDSURFACEDESC* desc, BYTE* at) const
{
    // Zeroing first means every field that is not set below reads 0 to the caller.
    std::memset(desc, 0, sizeof *desc);
    desc->dwSize = kDdSurfaceDescSize;
    // DDSD_LPSURFACE is set only for Lock, which passes a pointer, and DDSD_BACKBUFFERCOUNT only
    // on the primary of a chain.
    desc->dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PITCH | DDSD_PIXELFORMAT |
                    (at != nullptr ? DDSD_LPSURFACE : 0) | (back_ != nullptr ? DDSD_BACKBUFFERCOUNT : 0);
    desc->dwWidth = width_;
    desc->dwHeight = height_;
    desc->lPitch = pitch_;
    desc->dwBackBufferCount = back_ != nullptr ? 1 : 0;
    desc->lpSurface = at;
    desc->ddpfPixelFormat.dwSize = kDdPixelFormatSize;
    desc->ddpfPixelFormat.dwFlags = DDPF_RGB | DDPF_PALETTEINDEXED8;
    desc->ddpfPixelFormat.dwRGBBitCount = 8;
    desc->ddsCaps.dwCaps = caps_;
}

HRESULT Surface::GetSurfaceDesc(DDSURFACEDESC* desc)
{
    // The caller must set dwSize first; the returned description carries no surface pointer.
    if (desc == nullptr || desc->dwSize != kDdSurfaceDescSize)
        return DDERR_INVALIDPARAMS;
    FillDesc(desc, nullptr);
    return DD_OK;
}

HRESULT Surface::IsLost()
{
    PlatformTrace("IsLost%s", lost_ ? " (lost)" : "");
    return lost_ ? DDERR_SURFACELOST : DD_OK;
}

HRESULT Surface::Restore()
{
    PlatformTrace("Restore");
    // A surface that is not lost succeeds without asking the backend.
    if (!lost_)
        return DD_OK;
    const HRESULT refused = Platform().CheckRestore();
    if (FAILED(refused))
        return refused;
    lost_ = false;
    // Restoring the primary also restores its back buffer. Pixel contents are left as they were,
    // not cleared.
    if (back_ != nullptr)
        back_->lost_ = false;
    return DD_OK;
}

HRESULT Surface::Lock(RECT* rect, DDSURFACEDESC* desc, DWORD flags, HANDLE event)
{
    PlatformTrace("Lock%s flags=0x%X", IsPrimary() ? " primary" : " back", flags);
    // Checks run in a fixed order: parameters, lost, already locked, backend refusal, then the
    // rectangle. A bad rectangle on a lost surface therefore reports DDERR_SURFACELOST.
    if (desc == nullptr || desc->dwSize != kDdSurfaceDescSize || event != nullptr)
        return DDERR_INVALIDPARAMS;
    if (lost_)
        return DDERR_SURFACELOST;
    if (locked_)
        return DDERR_SURFACEBUSY;
    const HRESULT refused = Platform().CheckLock(IsPrimary());
    if (FAILED(refused))
        return refused;
    BYTE* at = pixels_.data();
    if (rect != nullptr) {
        if (!RectInside(*rect))
            return DDERR_INVALIDPARAMS;
        // Points at the rectangle's top-left byte while lPitch stays the whole surface's; for
        // example, pitch 640, top 10 and left 20 give offset 6420.
        at += static_cast<std::size_t>(rect->top) * pitch_ + rect->left;
    }
    FillDesc(desc, at);
    // Set only after every check has passed, so a failed Lock leaves the surface unlocked.
    locked_ = true;
    return DD_OK;
}

HRESULT Surface::Unlock(LPVOID /*rect*/)
{
    PlatformTrace("Unlock%s", IsPrimary() ? " primary" : " back");
    if (!locked_)
        return DDERR_NOTLOCKED;
    locked_ = false;
    // Unlocking the primary redraws it; unlocking the back buffer shows nothing until a Flip.
    ShowIfVisible();
    return DD_OK;
}

HRESULT Surface::Flip(IDirectDrawSurface* target, DWORD flags)
{
    PlatformTrace("Flip flags=0x%X", flags);
    // Only the primary of a chain can flip, and an explicit target must be its own back buffer;
    // flags are not examined.
    if (back_ == nullptr || (target != nullptr && target != back_))
        return DDERR_NOTFLIPPABLE;
    if (lost_ || back_->lost_)
        return DDERR_SURFACELOST;
    if (locked_ || back_->locked_)
        return DDERR_SURFACEBUSY;
    // The buffers trade places: the primary surface always names what is
    // on the display.
    std::swap(pixels_, back_->pixels_);
    // The swap exchanges the two vectors' storage without copying, so the back buffer now holds
    // the picture that was shown before.
    ShowIfVisible();
    return DD_OK;
}

HRESULT Surface::Blt(RECT* destRect, IDirectDrawSurface* source, RECT* /*sourceRect*/, DWORD flags,
                     DDBLTFX* fx)
{
    PlatformTrace("Blt%s flags=0x%X fill=%u", IsPrimary() ? " primary" : " back", flags,
                  fx != nullptr ? fx->dwFillColor : 0u);
    // Only colour fills without a source are supported; sourceRect is ignored.
    if (source != nullptr || (flags & DDBLT_COLORFILL) == 0)
        return DDERR_UNSUPPORTED;
    if (fx == nullptr || fx->dwSize != kDdBltFxSize)
        return DDERR_INVALIDPARAMS;
    if (lost_)
        return DDERR_SURFACELOST;
    if (locked_)
        return DDERR_SURFACEBUSY;
    RECT r{0, 0, static_cast<LONG>(width_), static_cast<LONG>(height_)};
    if (destRect != nullptr) {
        if (!RectInside(*destRect))
            return DDERR_INVALIDPARAMS;
        r = *destRect;
    }
    // Only the low byte is used: a fill colour of 0x1FF writes 0xFF.
    const BYTE colour = static_cast<BYTE>(fx->dwFillColor);
    // Fills row by row because rows are pitch bytes apart; a rectangle with left 10, right 20, top
    // 5 and bottom 8 sets 3 rows of 10 bytes.
    for (LONG y = r.top; y < r.bottom; ++y)
        std::memset(pixels_.data() + static_cast<std::size_t>(y) * pitch_ + r.left, colour,
                    static_cast<std::size_t>(r.right - r.left));
    ShowIfVisible();
    return DD_OK;
}

HRESULT Surface::SetPalette(IDirectDrawPalette* palette)
{
    PlatformTrace("SetPalette");
    // The palette must come from CreatePalette, because the cast assumes this module's Palette.
    auto* p = static_cast<Palette*>(palette);
    // The new palette is referenced before the old one is dropped, so setting the attached palette
    // again never lets its count fall to zero in between; null detaches.
    if (p != nullptr)
        p->AddRef();
    if (palette_ != nullptr)
        palette_->Drop();
    palette_ = p;
    // Always succeeds, and the primary is redrawn with the new palette or with the default
    // colours.
    ShowIfVisible();
    return DD_OK;
}

HRESULT Surface::GetPalette(IDirectDrawPalette** palette)
{
    if (palette == nullptr)
        return DDERR_INVALIDPARAMS;
    *palette = palette_;
    // *palette has already been written, so with no palette attached the caller gets null
    // alongside DDERR_NOTFOUND.
    if (palette_ == nullptr)
        return DDERR_NOTFOUND;
    // The caller owns the added reference.
    palette_->AddRef();
    return DD_OK;
}

void Surface::ShowIfVisible()
{
    if (IsPrimary())
        device_->ShowVisible();
}

// ---------------------------------------------------------------------------
// DirectDraw object

Device::Device()
{
    liveDevices.push_back(this);
}

Device::~Device()
{
    std::erase(liveDevices, this);
}

ULONG Device::Release()
{
    PlatformTrace("DirectDraw.Release");
    // Reaching zero deletes the Device, and with it all of its surfaces and palettes, even if the
    // application still holds references to them.
    if (--refs_ > 0)
        return refs_;
    // Everything made from the object goes with it, and the display mode it
    // set is put back.
    if (modeSet_)
        Platform().RestoreDisplayMode();
    Platform().CloseDisplayDriver();
    delete this;
    return 0;
}

HRESULT Device::GetCaps(DDCAPS* driverCaps, DDCAPS* helCaps)
{
    PlatformTrace("GetCaps");
    // At least one structure must be given, and each one that is given must have dwSize set.
    if ((driverCaps == nullptr && helCaps == nullptr) ||
        (driverCaps != nullptr && driverCaps->dwSize != kDdCapsSize) ||
        (helCaps != nullptr && helCaps->dwSize != kDdCapsSize))
        return DDERR_INVALIDPARAMS;
    DDCAPS driver{};
    DDCAPS hel{};
    driver.dwSize = kDdCapsSize;
    hel.dwSize = kDdCapsSize;
    // The backend fills local copies, so a refusal leaves the caller's structures untouched.
    const HRESULT hr = Platform().GetDriverCaps(&driver, &hel);
    if (FAILED(hr))
        return hr;
    if (driverCaps != nullptr)
        *driverCaps = driver;
    if (helCaps != nullptr)
        *helCaps = hel;
    return DD_OK;
}

HRESULT Device::SetCooperativeLevel(HWND hwnd, DWORD flags)
{
    PlatformTrace("SetCooperativeLevel 0x%X", flags);
    const bool exclusive = (flags & DDSCL_EXCLUSIVE) != 0;
    const bool fullscreen = (flags & DDSCL_FULLSCREEN) != 0;
    const bool normal = (flags & DDSCL_NORMAL) != 0;
    // Accepts DDSCL_NORMAL alone, or DDSCL_EXCLUSIVE with DDSCL_FULLSCREEN and without
    // DDSCL_NORMAL. EXCLUSIVE alone, or all three together, is refused; other bits pass through
    // unchecked.
    if (exclusive != fullscreen || normal == exclusive)
        return DDERR_INVALIDPARAMS;
    // Exclusive mode also needs a window that IsWindow recognises, while normal mode accepts any
    // hwnd.
    if (exclusive && !IsWindow(hwnd))
        return DDERR_INVALIDPARAMS;
    const HRESULT hr = Platform().SetCooperativeLevel(hwnd, flags);
    if (FAILED(hr))
        return hr;
    level_ = flags;
    return DD_OK;
}

HRESULT Device::SetDisplayMode(DWORD width, DWORD height, DWORD bitsPerPixel)
{
    PlatformTrace("SetDisplayMode %ux%ux%u", width, height, bitsPerPixel);
    const HRESULT hr = Platform().SetDisplayMode(width, height, bitsPerPixel);
    if (FAILED(hr))
        return hr;
    modeSet_ = true;
    // Surfaces are lost only once the backend has accepted the mode. They keep their old size, and
    // Restore does not change it.
    LoseSurfaces();
    return DD_OK;
}

HRESULT Device::RestoreDisplayMode()
{
    PlatformTrace("RestoreDisplayMode");
    // Without an earlier SetDisplayMode nothing happens, and the call still returns DD_OK.
    if (modeSet_) {
        Platform().RestoreDisplayMode();
        modeSet_ = false;
        LoseSurfaces();
    }
    return DD_OK;
}

HRESULT Device::CreateSurface(DDSURFACEDESC* desc, IDirectDrawSurface** surface, IUnknown* outer)
{
    PlatformTrace("CreateSurface flags=0x%X backbuffers=%u caps=0x%X", desc != nullptr ? desc->dwFlags : 0u,
                  desc != nullptr ? desc->dwBackBufferCount : 0u, desc != nullptr ? desc->ddsCaps.dwCaps : 0u);
    // *surface is nulled right after the pointer check, so every later failure hands null back to
    // the caller.
    if (surface == nullptr)
        return DDERR_INVALIDPARAMS;
    *surface = nullptr;
    if (desc == nullptr || desc->dwSize != kDdSurfaceDescSize || outer != nullptr ||
        (desc->dwFlags & DDSD_CAPS) == 0)
        return DDERR_INVALIDPARAMS;
    const DWORD caps = desc->ddsCaps.dwCaps;
    // Only the primary surface (with at most one back buffer) is offered.
    if ((caps & DDSCAPS_PRIMARYSURFACE) == 0)
        return DDERR_UNSUPPORTED;
    // A new primary is allowed once the previous one has been released, since Drop clears
    // primary_.
    if (primary_ != nullptr)
        return DDERR_PRIMARYSURFACEALREADYEXISTS;
    const bool flipping = (caps & DDSCAPS_FLIP) != 0;
    const bool counted = (desc->dwFlags & DDSD_BACKBUFFERCOUNT) != 0;
    if (flipping) {
        // A flipping primary needs DDSCAPS_COMPLEX and a back-buffer count of exactly 1. A count
        // of 0 or a missing count is invalid, and 2 or more is unsupported.
        if ((caps & DDSCAPS_COMPLEX) == 0 || !counted || desc->dwBackBufferCount == 0)
            return DDERR_INVALIDPARAMS;
        if (desc->dwBackBufferCount > 1)
            return DDERR_UNSUPPORTED;
        if ((level_ & DDSCL_EXCLUSIVE) == 0)
            return DDERR_NOEXCLUSIVEMODE;
    } else if (counted && desc->dwBackBufferCount != 0) {
        // Without DDSCAPS_FLIP, any back-buffer count that is given must be 0.
        return DDERR_INVALIDPARAMS;
    }
    const HRESULT refused = Platform().CheckCreateSurface(*desc);
    if (FAILED(refused))
        return refused;

    PlatformBackend& b = Platform();
    // The size comes from the current display mode, not from the description's width and height.
    const auto width = static_cast<DWORD>(b.ScreenWidth());
    const auto height = static_cast<DWORD>(b.ScreenHeight());
    // A backend pitch smaller than the width is raised to the width, so rows never overlap.
    const LONG pitch = std::max<LONG>(b.SurfacePitch(width), static_cast<LONG>(width));
    // The back buffer inherits only the memory-placement bits of the requested caps.
    const DWORD memory = caps & (DDSCAPS_VIDEOMEMORY | DDSCAPS_SYSTEMMEMORY);
    auto primary = std::make_unique<Surface>(
        this, caps | (flipping ? DDSCAPS_FRONTBUFFER : 0) | DDSCAPS_VISIBLE, width, height, pitch);
    if (flipping) {
        auto back = std::make_unique<Surface>(
            this, DDSCAPS_BACKBUFFER | DDSCAPS_FLIP | DDSCAPS_COMPLEX | memory, width, height, pitch);
        primary->AttachBack(back.get());
        // The back buffer is stored before the primary, and both stay in surfaces_ after they are
        // released.
        surfaces_.push_back(std::move(back));
    }
    primary_ = primary.get();
    surfaces_.push_back(std::move(primary));
    *surface = primary_;
    return DD_OK;
}

HRESULT Device::CreatePalette(DWORD flags, PALETTEENTRY* entries, IDirectDrawPalette** palette,
                              IUnknown* outer)
{
    PlatformTrace("CreatePalette flags=0x%X", flags);
    if (palette == nullptr)
        return DDERR_INVALIDPARAMS;
    *palette = nullptr;
    if (entries == nullptr || outer != nullptr)
        return DDERR_INVALIDPARAMS;
    // Only 8-bit palettes are made, and entries must hold 256 colours to copy; other flags are
    // only traced.
    if ((flags & DDPCAPS_8BIT) == 0)
        return DDERR_UNSUPPORTED;
    const HRESULT refused = Platform().CheckCreatePalette();
    if (FAILED(refused))
        return refused;
    palettes_.push_back(std::make_unique<Palette>(this, entries));
    *palette = palettes_.back().get();
    return DD_OK;
}

HRESULT Device::GetVerticalBlankStatus(BOOL* inBlank)
{
    PlatformTrace("GetVerticalBlankStatus");
    if (inBlank == nullptr)
        return DDERR_INVALIDPARAMS;
    // The backend writes *inBlank and decides the result.
    return Platform().GetVerticalBlankStatus(inBlank);
}

} // namespace

HRESULT DirectDrawCreate(GUID* guid, IDirectDraw** ddraw, IUnknown* outer)
{
    PlatformTrace("DirectDrawCreate%s", guid == nullptr ? "" : " (guid)");
    if (ddraw == nullptr)
        return DDERR_INVALIDPARAMS;
    *ddraw = nullptr;
    if (outer != nullptr)
        return DDERR_INVALIDPARAMS;
    // A null GUID selects the primary driver; a GUID that is given must equal one listed with
    // hasGuid, otherwise the call returns DDERR_INVALIDPARAMS.
    if (guid != nullptr) {
        bool known = false;
        for (const DisplayDriverInfo& d : Platform().DisplayDrivers())
            known = known || (d.hasGuid && d.guid == *guid);
        if (!known)
            return DDERR_INVALIDPARAMS;
    }
    // The driver is opened before the Device exists, and Release closes it when the count reaches
    // zero.
    const HRESULT hr = Platform().OpenDisplayDriver();
    if (FAILED(hr))
        return hr;
    *ddraw = new Device();
    return DD_OK;
}

HRESULT DirectDrawEnumerateA(LPDDENUMCALLBACKA callback, LPVOID context)
{
    PlatformTrace("DirectDrawEnumerateA");
    if (callback == nullptr)
        return DDERR_INVALIDPARAMS;
    for (DisplayDriverInfo& d : Platform().DisplayDrivers()) {
        // The primary driver's callback gets a null GUID. A zero return stops the enumeration
        // early, and the result is DD_OK either way.
        if (callback(d.hasGuid ? &d.guid : nullptr, d.description.data(), d.name.data(), context) == 0)
            break;
    }
    return DD_OK;
}

void DirectDrawLoseSurfaces()
{
    // Marks every surface of every live Device lost, as a display-mode change does.
    for (Device* d : liveDevices)
        d->LoseSurfaces();
}

void DirectDrawShowAgain()
{
    // Sends each live Device's primary picture to the backend again.
    for (Device* d : liveDevices)
        d->ShowVisible();
}

void DirectDrawReleaseAll()
{
    // The destructor erases the Device from liveDevices, so the list shrinks on each pass and the
    // loop ends; no backend calls are made.
    while (!liveDevices.empty())
        liveDevices.back()->Destroy();
}
