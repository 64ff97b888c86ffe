// Where the window's pixels are drawn: SDL's window surface, which SDL 2
// puts in shared memory on X11 and shows without any GL; or, where the
// video driver has no window surface (native Wayland in SDL 2.26), a
// streaming texture of the window's size through a renderer.
#pragma once

#include "frontends/sdl/window_scaler.hpp"

#include <SDL.h>

#include <span>
#include <string>

namespace frontends {

// The window's pixels between WindowCanvas::begin and end.
struct CanvasPixels {
    std::uint8_t* pixels = nullptr;
    int pitch = 0;
    int width = 0, height = 0;
    PixelLayout layout;
};

class WindowCanvas {
public:
    WindowCanvas() = default;
    ~WindowCanvas();
    WindowCanvas(const WindowCanvas&) = delete;
    WindowCanvas& operator=(const WindowCanvas&) = delete;

    // Picks the window surface, else a renderer; on failure says why.
    bool open(SDL_Window* window, std::string& reason);

    // The window's pixels as they are now. `kept` says they still hold the
    // previous frame (same memory, same size): only what changed need be
    // drawn. False (SDL_GetError says why) when there are none to draw into.
    bool begin(CanvasPixels& out, bool& kept);
    // Shows `changed` (window pixels) after a begin, or the whole window.
    bool end(std::span<const SDL_Rect> changed, bool whole);
    // The window's memory went with its size or the device: nothing is kept.
    void forget() { kept_ = false; }
    // The render device was reset: its texture is gone.
    void device_reset();

private:
    SDL_Window* window_ = nullptr;
    SDL_Surface* surface_ = nullptr;    // the window surface, while begun
    SDL_Renderer* renderer_ = nullptr;  // only without a window surface
    SDL_Texture* texture_ = nullptr;
    int texture_width_ = 0, texture_height_ = 0;
    const SDL_Surface* last_surface_ = nullptr;
    int last_width_ = 0, last_height_ = 0;
    bool kept_ = false;
};

}  // namespace frontends
