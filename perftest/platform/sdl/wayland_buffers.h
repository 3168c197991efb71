// Shared-memory buffers for an SDL window on a Wayland display.
//
// SDL's Wayland driver gives a window no surface of its own to draw into;
// its own way round that is a renderer over OpenGL, which without a graphics
// processor draws every frame twice more (through the renderer, then into the
// compositor's memory) and halves the frame rate. These buffers are the
// window-surface path's equivalent on Wayland: the picture is drawn into
// memory the compositor reads directly and attached to SDL's own surface.
//
//     auto buffers = WaylandBuffers::Open(window);   // nullptr: not Wayland
//     if (SDL_Surface* target = buffers->Begin(width, height)) {
//         ... draw into target ...
//         buffers->Show();
//     }
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

struct SDL_Window;
struct SDL_Surface;
struct wl_buffer;
struct wl_display;
struct wl_event_queue;
struct wl_registry;
struct wl_shm;
struct wl_surface;

class WaylandBuffers {
public:
    // The window's Wayland surface with the compositor's shared memory;
    // nullptr when the window is not on a Wayland display or the compositor
    // offers no shared memory.
    static std::unique_ptr<WaylandBuffers> Open(SDL_Window* window);
    ~WaylandBuffers();
    WaylandBuffers(const WaylandBuffers&) = delete;
    WaylandBuffers& operator=(const WaylandBuffers&) = delete;

    // A free buffer of the size as a 32-bit XRGB surface to draw into, valid
    // until Show; nullptr when the window is not shown, when every buffer has
    // stayed the compositor's for 50 ms (this frame is then not shown, and the
    // program is not held up longer) or when memory ran out.
    SDL_Surface* Begin(int width, int height);
    // Hands the buffer Begin gave to the compositor.
    void Show();

private:
    struct Buffer;
    WaylandBuffers() = default;
    // Takes in the compositor's releases of buffers, waiting up to the time
    // for news.
    void ReadReleases(int timeoutMs);
    Buffer* FreeBuffer(int width, int height);
    bool MakeBuffer(Buffer* buffer, int width, int height);
    static void DropBuffer(Buffer* buffer);

    SDL_Window* window_ = nullptr;
    wl_display* display_ = nullptr;
    wl_surface* surface_ = nullptr;
    wl_event_queue* queue_ = nullptr;
    wl_registry* registry_ = nullptr;
    wl_shm* shm_ = nullptr;
    std::vector<std::unique_ptr<Buffer>> buffers_;
    Buffer* drawing_ = nullptr;
    SDL_Surface* target_ = nullptr;
};
