// The window front end on SDL2: the only code that talks to SDL.
//
// The program asks for keys one at a time; between keys the window sleeps in
// SDL_WaitEvent, so an idle window costs nothing. The picture is presented
// when the program asks for a key and none is waiting, and only when it
// changed or the window lost it.
#include "frontends/pending_keys.hpp"
#include "frontends/png_file.hpp"
#include "frontends/sdl/window_fit.hpp"
#include "frontends/sdl/window_keys.hpp"
#include "frontends/sdl/window_sdl.hpp"
#include "frontends/sdl/window_system.hpp"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>

namespace frontends {
namespace {

constexpr char title_plain[] = "catalogue";

class SdlWindow final : public gfx::Frontend {
public:
    SdlWindow() = default;
    ~SdlWindow() override;
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    bool open(std::string& reason);
    std::optional<std::uint8_t> wait_key(const gfx::Surface& screen) override;
    void show_message(std::string_view text, std::string_view reason) override;

private:
    bool create_texture();
    void handle(const SDL_Event& event);
    void present(const gfx::Surface& screen);
    void upload(const gfx::Surface& screen);
    void take_screenshot(const gfx::Surface& screen);
    void toggle_fullscreen();
    void set_title(std::string_view message, std::string_view reason = {});

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    WindowKeys keys_;
    PendingKeys pending_;
    bool closed_ = false;
    bool texture_stale_ = true;  // the texture does not hold shown_version_
    bool repaint_ = true;        // the window lost its picture
    std::uint64_t shown_version_ = 0;
    bool message_shown_ = false;
    std::array<char, 256> title_{};
    SDL_Rect windowed_{0, 0, gfx::screen_width, gfx::screen_height};  // before fullscreen
    bool covering_display_ = false;  // fullscreen without a window manager
};

SdlWindow::~SdlWindow()
{
    if (texture_)
        SDL_DestroyTexture(texture_);
    if (renderer_)
        SDL_DestroyRenderer(renderer_);
    if (window_)
        SDL_DestroyWindow(window_);
    SDL_Quit();
}

bool SdlWindow::open(std::string& reason)
{
    // Only a real display counts: without one SDL would pick a driver that
    // shows nothing, and the program would wait for keys nobody can type.
    const bool user_driver = user_chose_driver();
    if (!user_driver)
        SDL_SetHint(SDL_HINT_VIDEODRIVER, display_drivers());
    // A catalogue is no game: let the screen saver run and the compositor work.
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    SDL_SetHint(SDL_HINT_APP_NAME, "catalogue");

    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        reason = user_driver ? std::string(SDL_GetError())
                             : "no X11 or Wayland display (SDL: " + std::string(SDL_GetError()) + ")";
        return false;
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver_shows_windows(driver, user_driver)) {
        reason = std::string("no X11 or Wayland display (SDL's '") + (driver ? driver : "?") +
                 "' video driver shows no window)";
        return false;
    }

    // As large as whole screen pixels allow on the desktop's free area.
    SDL_Rect area{0, 0, gfx::screen_width, gfx::screen_height};
    if (SDL_GetDisplayUsableBounds(0, &area) != 0)
        SDL_GetDisplayBounds(0, &area);
    int scale = whole_scale(area.w, area.h);
    window_ = SDL_CreateWindow(title_plain, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               gfx::screen_width * scale, gfx::screen_height * scale,
                               SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window_) {
        reason = SDL_GetError();
        return false;
    }
    // The frame the window manager adds must fit on the desktop as well.
    int top = 0, left = 0, bottom = 0, right = 0;
    if (SDL_GetWindowBordersSize(window_, &top, &left, &bottom, &right) == 0) {
        const int framed = whole_scale(area.w - left - right, area.h - top - bottom);
        if (framed != scale) {
            scale = framed;
            SDL_SetWindowSize(window_, gfx::screen_width * scale, gfx::screen_height * scale);
            SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
        }
    }

    renderer_ = SDL_CreateRenderer(window_, -1, 0);
    if (!renderer_) {
        reason = SDL_GetError();
        return false;
    }
    if (!create_texture()) {
        reason = SDL_GetError();
        return false;
    }
    SDL_ShowWindow(window_);
    SDL_StartTextInput();
    return true;
}

bool SdlWindow::create_texture()
{
    if (texture_)
        SDL_DestroyTexture(texture_);
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                 gfx::screen_width, gfx::screen_height);
    if (!texture_)
        return false;
    // Set on the texture itself: the renderer-wide hint is read only when a
    // texture is made, and nothing else must blur the pixels.
    SDL_SetTextureScaleMode(texture_, SDL_ScaleModeNearest);
    texture_stale_ = true;
    return true;
}

std::optional<std::uint8_t> SdlWindow::wait_key(const gfx::Surface& screen)
{
    for (;;) {
        if (closed_)
            return std::nullopt;
        if (!pending_.empty()) {
            const std::uint16_t entry = pending_.pop();
            if (entry == PendingKeys::screenshot) {
                take_screenshot(screen);
                continue;
            }
            if (message_shown_) {
                set_title({});
                message_shown_ = false;
            }
            return static_cast<std::uint8_t>(entry);
        }
        present(screen);
        SDL_Event event;
        if (!SDL_WaitEvent(&event)) {
            std::fprintf(stderr, "catalogue: the window gives no more events: %s\n", SDL_GetError());
            closed_ = true;
            continue;
        }
        // One event gives at most a screenshot and max_event_codes codes;
        // what does not fit waits in the window system's queue.
        handle(event);
        while (pending_.room() > max_event_codes + 1 && SDL_PollEvent(&event))
            handle(event);
    }
}

void SdlWindow::handle(const SDL_Event& event)
{
    switch (event.type) {
    case SDL_QUIT:  // the last window closed, or SIGINT or SIGTERM
        closed_ = true;
        return;
    case SDL_WINDOWEVENT:
        switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
            closed_ = true;
            break;
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
            repaint_ = true;
            break;
        default:
            break;
        }
        return;
    case SDL_RENDER_TARGETS_RESET:
        repaint_ = true;
        return;
    case SDL_RENDER_DEVICE_RESET:
        // The texture went with the device.
        if (!create_texture()) {
            std::fprintf(stderr, "catalogue: the window lost its picture: %s\n", SDL_GetError());
            closed_ = true;
        }
        repaint_ = true;
        return;
    default:
        break;
    }
    const EventKeys got = keys_.translate(event);
    switch (got.action) {
    case WindowAction::toggle_fullscreen:
        toggle_fullscreen();
        break;
    case WindowAction::screenshot:
        pending_.push(PendingKeys::screenshot);
        break;
    case WindowAction::none:
        break;
    }
    for (int i = 0; i < got.count; ++i)
        pending_.push(got.code[i]);
}

void SdlWindow::present(const gfx::Surface& screen)
{
    if (texture_stale_ || screen.version() != shown_version_) {
        upload(screen);
        repaint_ = true;
    }
    if (!repaint_)
        return;
    repaint_ = false;
    int width = 0, height = 0;
    SDL_GetRendererOutputSize(renderer_, &width, &height);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    const PictureRect fit = fit_picture(width, height);
    if (fit.width > 0) {
        const SDL_Rect target{fit.x, fit.y, fit.width, fit.height};
        SDL_RenderCopy(renderer_, texture_, nullptr, &target);
    }
    SDL_RenderPresent(renderer_);
}

void SdlWindow::upload(const gfx::Surface& screen)
{
    // Colour numbers become pixels through the palette as it stands now.
    std::array<Uint32, gfx::colour_count> argb;
    for (int i = 0; i < gfx::colour_count; ++i) {
        const gfx::Rgb& c = screen.palette()[i];
        argb[i] = 0xFF000000u | (Uint32(c.r) << 16) | (Uint32(c.g) << 8) | c.b;
    }
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(texture_, nullptr, &pixels, &pitch) != 0)
        return;
    const std::span<const std::uint8_t> colours = screen.pixels();
    for (int y = 0; y < gfx::screen_height; ++y) {
        auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(pixels) + y * pitch);
        const std::uint8_t* from = colours.data() + y * gfx::screen_width;
        for (int x = 0; x < gfx::screen_width; ++x)
            row[x] = argb[from[x] & (gfx::colour_count - 1)];
    }
    SDL_UnlockTexture(texture_);
    shown_version_ = screen.version();
    texture_stale_ = false;
}

void SdlWindow::take_screenshot(const gfx::Surface& screen)
{
    std::string path, reason;
    std::array<char, 256> message;
    if (write_numbered_png(screen, path, reason)) {
        std::snprintf(message.data(), message.size(), "Screenshot saved as %s", path.c_str());
    } else {
        std::fprintf(stderr, "catalogue: cannot write a screenshot: %s\n", reason.c_str());
        std::snprintf(message.data(), message.size(), "Cannot write a screenshot: %s",
                      reason.c_str());
    }
    set_title(message.data());
    message_shown_ = true;
}

void SdlWindow::toggle_fullscreen()
{
    repaint_ = true;
    if (covering_display_) {
        covering_display_ = false;
        SDL_SetWindowPosition(window_, windowed_.x, windowed_.y);
        SDL_SetWindowSize(window_, windowed_.w, windowed_.h);
        return;
    }
    if (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) {
        SDL_SetWindowFullscreen(window_, 0);
        // Asked again: SDL may still believe in the desktop's size.
        SDL_SetWindowSize(window_, windowed_.w, windowed_.h);
        return;
    }
    SDL_GetWindowPosition(window_, &windowed_.x, &windowed_.y);
    SDL_GetWindowSize(window_, &windowed_.w, &windowed_.h);
    if (has_window_manager(window_)) {
        SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
        return;
    }
    // Nobody to make the window fullscreen (SDL would only think it is):
    // cover the display instead.
    SDL_Rect display{};
    if (SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(window_)), &display) != 0)
        return;
    covering_display_ = true;
    SDL_SetWindowPosition(window_, display.x, display.y);
    SDL_SetWindowSize(window_, display.w, display.h);
    SDL_RaiseWindow(window_);
}

void SdlWindow::show_message(std::string_view text, std::string_view reason)
{
    set_title(text, reason);
    message_shown_ = true;
}

// "catalogue", or "catalogue - MESSAGE (REASON)" while a message stands.
void SdlWindow::set_title(std::string_view message, std::string_view reason)
{
    if (message.empty())
        std::snprintf(title_.data(), title_.size(), "%s", title_plain);
    else if (reason.empty())
        std::snprintf(title_.data(), title_.size(), "%s - %.*s", title_plain,
                      static_cast<int>(message.size()), message.data());
    else
        std::snprintf(title_.data(), title_.size(), "%s - %.*s (%.*s)", title_plain,
                      static_cast<int>(message.size()), message.data(),
                      static_cast<int>(reason.size()), reason.data());
    SDL_SetWindowTitle(window_, title_.data());
}

}  // namespace

std::unique_ptr<gfx::Frontend> open_sdl_window(std::string& reason)
{
    auto window = std::make_unique<SdlWindow>();
    if (!window->open(reason))
        return nullptr;
    return window;
}

}  // namespace frontends
