/*
 * Puts the picture on a Wayland window through the compositor's shared memory. Open finds the
 * window's Wayland display and surface through SDL, makes an event queue of its own and binds
 * wl_shm on it with one round trip. Each frame is a Begin, drawing into the returned surface, then
 * a Show: Begin takes a buffer that FreeBuffer finds free at the size (remaking or adding one, up
 * to three), and Show commits it to the surface and marks it busy. A busy buffer is not drawn into
 * again until the compositor's release, read by ReadReleases on the private queue, clears the
 * flag; a second Begin before Show gives nullptr.
 */
#include "platform/sdl/wayland_buffers.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <poll.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <climits>
#include <cstdint>
#include <cstring>

// Two buffers let one be drawn while the compositor shows the other; a third
// covers a compositor that keeps the shown one until the next has arrived.
constexpr std::size_t kMostBuffers = 3;
constexpr Uint32 kLongestWaitMs = 50;

// busy is set by Show and cleared by OnRelease, whose data pointer is this field's address;
// buffers_ holds each Buffer through a unique_ptr, so that address stays put when the vector
// grows.
struct WaylandBuffers::Buffer {
    wl_buffer* buffer = nullptr;
    void* pixels = nullptr;
    std::size_t bytes = 0;
    int width = 0;
    int height = 0;
    bool busy = false;
};

namespace {

// Binds the first wl_shm the registry announces, at version 1; data is the address of shm_, so a
// later announcement finds it set and is passed over.
void OnGlobal(void* data, wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t /*version*/)
{
    auto* shm = static_cast<wl_shm**>(data);
    if (*shm == nullptr && std::strcmp(interface, wl_shm_interface.name) == 0)
        *shm = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
}

// Nothing to do, but the listener needs both entries.
void OnGlobalRemove(void* /*data*/, wl_registry* /*registry*/, std::uint32_t /*name*/) {}

const wl_registry_listener kRegistryListener = {OnGlobal, OnGlobalRemove};

// Runs while the private queue is dispatched, once the compositor is done reading the buffer; only
// the flag is cleared, and the memory stays mapped for reuse.
void OnRelease(void* data, wl_buffer* /*buffer*/)
{
    static_cast<bool*>(data)[0] = false;
}

const wl_buffer_listener kBufferListener = {OnRelease};

} // namespace

// Every early return drops b, whose destructor frees whatever was already made (queue, registry),
// so a failure leaves nothing behind.
std::unique_ptr<WaylandBuffers> WaylandBuffers::Open(SDL_Window* window)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_WAYLAND ||
        info.info.wl.display == nullptr || info.info.wl.surface == nullptr)
        return nullptr;
    std::unique_ptr<WaylandBuffers> b(new WaylandBuffers);
    b->window_ = window;
    b->display_ = info.info.wl.display;
    b->surface_ = info.info.wl.surface;
    // A queue of its own: SDL dispatches its own events and never these, and
    // these are never left for SDL to find.
    b->queue_ = wl_display_create_queue(b->display_);
    if (b->queue_ == nullptr)
        return nullptr;
    // The registry is made through a wrapper set to the private queue, so its events land there
    // and not on SDL's default queue; the wrapper can go at once, as the registry keeps the queue.
    auto* wrapper = static_cast<wl_display*>(wl_proxy_create_wrapper(b->display_));
    if (wrapper == nullptr)
        return nullptr;
    wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(wrapper), b->queue_);
    b->registry_ = wl_display_get_registry(wrapper);
    wl_proxy_wrapper_destroy(wrapper);
    if (b->registry_ == nullptr)
        return nullptr;
    wl_registry_add_listener(b->registry_, &kRegistryListener, &b->shm_);
    // One round trip delivers the registry's announcements to OnGlobal; a compositor without
    // wl_shm leaves shm_ null and Open fails.
    if (wl_display_roundtrip_queue(b->display_, b->queue_) < 0 || b->shm_ == nullptr)
        return nullptr;
    return b;
}

// The SDL surface goes first, as it points into a buffer's mapping; the flush sends the destroy
// requests before the queue they were made on goes.
WaylandBuffers::~WaylandBuffers()
{
    if (target_ != nullptr)
        SDL_FreeSurface(target_);
    for (auto& buffer : buffers_)
        DropBuffer(buffer.get());
    if (shm_ != nullptr)
        wl_shm_destroy(shm_);
    if (registry_ != nullptr)
        wl_registry_destroy(registry_);
    if (queue_ != nullptr) {
        if (display_ != nullptr)
            wl_display_flush(display_);
        wl_event_queue_destroy(queue_);
    }
}

// Resetting to Buffer{} leaves width and height at 0, so FreeBuffer finds the slot matching no
// size and remakes it before use.
void WaylandBuffers::DropBuffer(Buffer* buffer)
{
    if (buffer->buffer != nullptr)
        wl_buffer_destroy(buffer->buffer);
    if (buffer->pixels != nullptr)
        munmap(buffer->pixels, buffer->bytes);
    *buffer = Buffer{};
}

bool WaylandBuffers::MakeBuffer(Buffer* buffer, int width, int height)
{
    DropBuffer(buffer);
    // The pool size and the stride width * 4 are int32 in the protocol, so the whole buffer must
    // fit in an int: 640 x 480 gives 1,228,800 bytes, and a width of 40,000 allows at most 13,421
    // rows.
    if (width <= 0 || height <= 0 || width > INT_MAX / 4 / height)
        return false;
    const std::size_t bytes = static_cast<std::size_t>(width) * 4 * static_cast<std::size_t>(height);
    const int fd = memfd_create("KEST_W95 picture", MFD_CLOEXEC);
    if (fd < 0)
        return false;
    void* pixels = MAP_FAILED;
    if (ftruncate(fd, static_cast<off_t>(bytes)) == 0)
        pixels = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (pixels == MAP_FAILED) {
        close(fd);
        return false;
    }
    wl_shm_pool* pool = wl_shm_create_pool(shm_, fd, static_cast<std::int32_t>(bytes));
    // The mapping stays valid after the descriptor is closed.
    close(fd);
    buffer->pixels = pixels;
    buffer->bytes = bytes;
    if (pool == nullptr) {
        DropBuffer(buffer);
        return false;
    }
    buffer->buffer = wl_shm_pool_create_buffer(pool, 0, width, height, width * 4, WL_SHM_FORMAT_XRGB8888);
    // Destroying the pool leaves the buffer made from it usable; the shared memory lasts as long
    // as that buffer.
    wl_shm_pool_destroy(pool);
    if (buffer->buffer == nullptr) {
        DropBuffer(buffer);
        return false;
    }
    wl_buffer_add_listener(buffer->buffer, &kBufferListener, &buffer->busy);
    buffer->width = width;
    buffer->height = height;
    return true;
}

void WaylandBuffers::ReadReleases(int timeoutMs)
{
    // Events already on the queue make the prepare fail, so they are dispatched until it succeeds;
    // a prepared read must end in a read or a cancel, and the flush sends any pending commit first
    // so its release can come back.
    while (wl_display_prepare_read_queue(display_, queue_) != 0)
        wl_display_dispatch_queue_pending(display_, queue_);
    wl_display_flush(display_);
    pollfd p{wl_display_get_fd(display_), POLLIN, 0};
    if (poll(&p, 1, timeoutMs) > 0)
        wl_display_read_events(display_);
    else
        wl_display_cancel_read(display_);
    wl_display_dispatch_queue_pending(display_, queue_);
}

WaylandBuffers::Buffer* WaylandBuffers::FreeBuffer(int width, int height)
{
    // A zero timeout only takes in releases already sent, without waiting.
    ReadReleases(0);
    // With every buffer still the compositor's, the frame waits for one as it
    // would for the X server, but never longer than a few refreshes of a
    // display: a compositor that keeps them (a hidden window) must not stop
    // the program.
    const Uint32 start = SDL_GetTicks();
    for (;;) {
        Buffer* spare = nullptr;
        // The first free buffer of the size is taken as it is; a free one of another size is
        // remade. After a change from 640 x 480 to 800 x 600 with three idle buffers, none
        // matches, the last idle one is remade at 800 x 600, and later frames remake the others as
        // they come free.
        for (auto& buffer : buffers_) {
            if (buffer->busy)
                continue;
            if (buffer->width == width && buffer->height == height)
                return buffer.get();
            spare = buffer.get();
        }
        if (spare == nullptr && buffers_.size() < kMostBuffers) {
            buffers_.push_back(std::make_unique<Buffer>());
            spare = buffers_.back().get();
        }
        if (spare != nullptr)
            return MakeBuffer(spare, width, height) ? spare : nullptr;
        // Unsigned subtraction keeps the time waited right across a wrap of SDL_GetTicks; each
        // poll waits only for what is left of the 50 ms.
        const Uint32 waited = SDL_GetTicks() - start;
        if (waited >= kLongestWaitMs)
            return nullptr;
        ReadReleases(static_cast<int>(kLongestWaitMs - waited));
    }
}

SDL_Surface* WaylandBuffers::Begin(int width, int height)
{
    // A buffer on a window that is not shown would be a protocol error: it
    // has no role on the desktop yet.
    if (target_ != nullptr || (SDL_GetWindowFlags(window_) & SDL_WINDOW_SHOWN) == 0)
        return nullptr;
    // A frame begun earlier and not yet shown leaves target_ set, and the check above then gives
    // nullptr.
    drawing_ = FreeBuffer(width, height);
    if (drawing_ == nullptr)
        return nullptr;
    // The surface only borrows the mapped memory; RGB888 is SDL's 32-bit layout with the top byte
    // unused, as XRGB8888 is, so pixels go in unconverted.
    target_ = SDL_CreateRGBSurfaceWithFormatFrom(drawing_->pixels, width, height, 32, width * 4,
                                                 SDL_PIXELFORMAT_RGB888);
    if (target_ == nullptr)
        drawing_ = nullptr;
    return target_;
}

void WaylandBuffers::Show()
{
    if (target_ == nullptr)
        return;
    // The surface is freed before the buffer is handed over, so nothing draws into memory the
    // compositor may be reading.
    SDL_FreeSurface(target_);
    target_ = nullptr;
    wl_surface_attach(surface_, drawing_->buffer, 0, 0);
    // The whole surface is marked damaged; the oversized rectangle covers any buffer size.
    wl_surface_damage(surface_, 0, 0, INT32_MAX, INT32_MAX);
    wl_surface_commit(surface_);
    // Set after the commit; the release that clears it is taken in by ReadReleases on a later
    // Begin.
    drawing_->busy = true;
    drawing_ = nullptr;
    wl_display_flush(display_);
}
