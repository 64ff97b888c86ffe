/*
 * Lends out memory to draw a frame in and then shows it, by way of the window surface or of a
 * streaming texture; whether renderer_ is set picks the path in both begin and end. open comes
 * first, and each begin that succeeds is followed by one end, which releases what begin locked.
 * The surface path remembers the memory and size of the last frame to tell whether it is still
 * there.
 */
#include "frontends/sdl/window_canvas.hpp"

namespace frontends {
namespace {

bool layout_of(const SDL_PixelFormat& format, PixelLayout& layout)
{
    // Shifts and losses describe only direct colour, not palette indices. No SDL call has failed
    // here, so the error text is set by hand for whoever reads SDL_GetError after begin.
    if (format.BytesPerPixel < 2 || format.BytesPerPixel > 4 || format.palette) {
        SDL_SetError("the window's pixel format %s is not supported",
                     SDL_GetPixelFormatName(format.format));
        return false;
    }
    layout.bytes_per_pixel = format.BytesPerPixel;
    layout.red_shift = format.Rshift;
    layout.green_shift = format.Gshift;
    layout.blue_shift = format.Bshift;
    layout.red_loss = format.Rloss;
    layout.green_loss = format.Gloss;
    layout.blue_loss = format.Bloss;
    layout.alpha_mask = format.Amask;
    return true;
}

}  // namespace

WindowCanvas::~WindowCanvas()
{
    // The texture goes first, because destroying a renderer also frees its textures.
    if (texture_)
        SDL_DestroyTexture(texture_);
    if (renderer_)
        SDL_DestroyRenderer(renderer_);
}

bool WindowCanvas::open(SDL_Window* window, std::string& reason)
{
    window_ = window;
    if (SDL_GetWindowSurface(window_))
        return true;
    // Copied at once, since SDL_CreateRenderer may overwrite SDL's error text.
    const std::string no_surface = SDL_GetError();
    renderer_ = SDL_CreateRenderer(window_, -1, 0);
    if (!renderer_) {
        reason = "no window surface (" + no_surface + ") and no renderer (" + SDL_GetError() + ")";
        return false;
    }
    return true;
}

bool WindowCanvas::begin(CanvasPixels& out, bool& kept)
{
    if (!renderer_) {
        // Fetched anew each frame, because a resize makes the earlier surface invalid.
        surface_ = SDL_GetWindowSurface(window_);
        if (!surface_ || !layout_of(*surface_->format, out.layout))
            return false;
        if (SDL_MUSTLOCK(surface_) && SDL_LockSurface(surface_) != 0)
            return false;
        out.pixels = static_cast<std::uint8_t*>(surface_->pixels);
        out.pitch = surface_->pitch;
        out.width = surface_->w;
        out.height = surface_->h;
        // The earlier surface may be freed by now, so its pointer is only compared, never
        // followed.
        kept = kept_ && surface_ == last_surface_ && out.width == last_width_ &&
               out.height == last_height_;
        last_surface_ = surface_;
        last_width_ = out.width;
        last_height_ = out.height;
        kept_ = true;
        return true;
    }
    int width = 0, height = 0;
    if (SDL_GetRendererOutputSize(renderer_, &width, &height) != 0)
        return false;
    // The texture has the output's exact size, so that end copies it pixel for pixel. After a
    // failed creation texture_ is null and the next begin tries again.
    if (!texture_ || width != texture_width_ || height != texture_height_) {
        if (texture_)
            SDL_DestroyTexture(texture_);
        texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                     SDL_TEXTUREACCESS_STREAMING, width, height);
        if (!texture_)
            return false;
        texture_width_ = width;
        texture_height_ = height;
    }
    void* pixels = nullptr;
    if (SDL_LockTexture(texture_, nullptr, &pixels, &out.pitch) != 0)
        return false;
    // Locked texture memory is write-only: it never keeps the last frame.
    kept = false;
    static const PixelLayout argb{4, 16, 8, 0, 0, 0, 0, 0xFF000000u};
    out.layout = argb;
    out.pixels = static_cast<std::uint8_t*>(pixels);
    out.width = width;
    out.height = height;
    return true;
}

bool WindowCanvas::end(std::span<const SDL_Rect> changed, bool whole)
{
    if (!renderer_) {
        if (SDL_MUSTLOCK(surface_))
            SDL_UnlockSurface(surface_);
        surface_ = nullptr;
        if (whole)
            return SDL_UpdateWindowSurface(window_) == 0;
        // An empty list is a success without any call to SDL.
        return changed.empty() ||
               SDL_UpdateWindowSurfaceRects(window_, changed.data(),
                                            static_cast<int>(changed.size())) == 0;
    }
    SDL_UnlockTexture(texture_);
    if (SDL_RenderCopy(renderer_, texture_, nullptr, nullptr) != 0)
        return false;
    SDL_RenderPresent(renderer_);
    return true;
}

void WindowCanvas::device_reset()
{
    // The renderer stays; the null texture_ makes the next begin create another.
    if (texture_)
        SDL_DestroyTexture(texture_);
    texture_ = nullptr;
    kept_ = false;
}

}  // namespace frontends
