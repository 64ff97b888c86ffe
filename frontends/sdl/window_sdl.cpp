// The window front end on SDL2: the window itself, its events and its picture.
//
// The program asks for keys one at a time; between keys the window sleeps in
// SDL_WaitEvent, so an idle window costs nothing. The picture is presented
// when the program asks for a key and none is waiting, and only when it
// changed or the window lost it; then only the rows that changed are scaled
// into the window's own pixels and shown. No GL is involved on X11: the
// window surface is shared memory the X server copies from.
#include "frontends/keys/key_codes.hpp"
#include "frontends/keys/key_queue.hpp"
#include "frontends/png_file.hpp"
#include "frontends/sdl/window_accessible.hpp"
#include "frontends/sdl/window_canvas.hpp"
#include "frontends/sdl/window_fit.hpp"
#include "frontends/sdl/window_keys.hpp"
#include "frontends/sdl/window_message.hpp"
#include "frontends/sdl/window_scaler.hpp"
#include "frontends/sdl/window_sdl.hpp"
#include "frontends/sdl/window_signals.hpp"
#include "frontends/sdl/window_system.hpp"
#include "frontends/sdl/window_x11_clipboard.hpp"
#include "frontends/text/text_form.hpp"

#include <SDL.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace frontends {
namespace {

constexpr char title_plain[] = "catalogue";
constexpr char title_unsaved[] = "catalogue (not saved)";

// Said by the first close of a window whose table is not saved.
constexpr char close_question[] = "Not saved: close the window again to leave without saving";

// What the window queues besides keys.
enum Action : std::uint8_t { action_screenshot, action_copy };

// A note (the journal's) stays at least this long once shown, whatever keys
// come: it comes at the first key, which would take a message away at once.
constexpr Uint64 note_shown_ms = 4000;

// Rectangles shown by one present; more are merged into one.
constexpr std::size_t max_changed_rects = 32;

class SdlWindow final : public gfx::Frontend {
public:
    SdlWindow(ScaleMode mode, AccessibleMode accessible) : mode_(mode), accessible_(accessible) {}
    ~SdlWindow() override;
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    bool open(std::string& reason);
    std::optional<std::uint8_t> wait_key(const gfx::Surface& screen) override;
    void show_message(std::string_view text, std::string_view reason) override
    {
        show_in_window(text, reason);
    }
    void show_note(std::string_view text, std::string_view reason) override
    {
        show_in_window(text, reason);
        note_held_ = true;
    }
    void show_prompt(std::string_view prompt) override
    {
        pending_.prompt_shown(!prompt.empty());
        accessible_.prompt(prompt);
    }
    void show_unsaved(bool unsaved) override;
    void show_typed(std::string_view line) override
    {
        pending_.typed_shown(line.size());
        accessible_.typed(line);
    }
    void show_table(std::span<const gfx::RowText> rows) override
    {
        pending_.table_shown(rows);
        table_.keep(rows);
        accessible_.table(rows);
    }
    void show_saved(std::string_view file) override;
    void present(const gfx::Surface& screen) override;
    bool ending() const override { return signals_.arrived(); }
    void offer_bring_back(std::string_view text) override;

private:
    void fit_frame_on_desktop(const SDL_Rect& area);
    void handle(const SDL_Event& event);
    void close_requested();
    void lay_out(const CanvasPixels& canvas);
    void draw_picture_rows(const CanvasPixels& canvas, int first, int last);
    void fill_black(const CanvasPixels& canvas, const SDL_Rect& rect);
    void changed(const SDL_Rect& rect);
    void frame_failed();
    void take_screenshot(const gfx::Surface& screen);
    void copy_table();
    void paste(X11Clipboard::Selection which);
    bool toggle_fullscreen();
    void show_in_window(std::string_view text, std::string_view reason);
    void clear_message();
    void update_title();
    void accessible_failed(const std::string& failure);

    SDL_Window* window_ = nullptr;
    std::unique_ptr<WindowCanvas> canvas_;
    WindowKeys keys_;
    KeyQueue pending_;
    EndingSignals signals_;
    KeptTable table_;  // for the copy
    std::unique_ptr<X11Clipboard> x11_clipboard_;  // null on Wayland: SDL's clipboard
    ScaleMode mode_;
    bool closed_ = false;
    bool unsaved_ = false;  // the table differs from what this session last saved
    bool offering_ = false;      // an earlier session is offered, Ctrl+R takes it
    bool bring_back_ = false;    // ... and Ctrl+R was pressed

    // What the window shows: the screen's colour numbers as last drawn, with
    // the message band over the top rows when it stands there.
    std::array<std::uint8_t, gfx::screen_width * gfx::screen_height> shown_{};
    gfx::Palette shown_palette_{};
    std::uint64_t shown_version_ = 0;
    bool shown_valid_ = false;   // shown_ is in the window, at its size
    bool layout_stale_ = true;   // the size or the scale changed
    bool repaint_ = true;        // the window lost its picture
    bool failure_reported_ = false;
    int canvas_width_ = 0, canvas_height_ = 0;
    PictureRect picture_;
    PictureScaler scaler_;
    std::array<SDL_Rect, max_changed_rects> changed_{};
    std::size_t changed_count_ = 0;

    // The latest message, until the next key the program reads.
    bool message_on_ = false;
    bool close_asked_ = false;          // the message is the close question
    std::array<char, 256> message_line_{};
    bool message_stale_ = false;        // the band changed since it was drawn
    bool note_held_ = false;            // the message is a note, kept for note_shown_ms
    Uint64 note_shown_at_ms_ = 0;       // when the note was first presented, 0 before
    bool border_band_shown_ = false;    // the border holds a band now
    MessageBand band_{};
    BorderPlace border_place_;
    PictureScaler band_scaler_;

    // The message line and the longer name with " - " between them.
    std::array<char, 256 + 32> title_{};
    SDL_Rect windowed_{0, 0, gfx::screen_width, gfx::screen_height};  // before fullscreen
    bool covering_display_ = false;  // fullscreen without a window manager

    // For screen readers; last, so that it ends first.
    WindowAccessible accessible_;
};

SdlWindow::~SdlWindow()
{
    signals_.stop();
    x11_clipboard_.reset();  // the copy handed to a clipboard manager
    canvas_.reset();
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
    // The window surface in the window system's own memory, not a GL
    // texture: a 16-colour picture needs no GL driver loaded and compiled.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // The window's close may be refused (unsaved work), a signal never: SDL
    // would say SDL_QUIT for both. The signals are the window's own.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");

    int init = 0;
    ride_out_x_request_errors();
    {
        const NoBusAutolaunch no_autolaunch;
        init = SDL_Init(SDL_INIT_VIDEO);
    }
    if (init != 0) {
        reason = user_driver ? std::string(SDL_GetError()) : no_display_reason(SDL_GetError());
        return false;
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver_shows_windows(driver, user_driver)) {
        reason = std::string("no X11 or Wayland display (SDL's '") + (driver ? driver : "?") +
                 "' video driver shows no window)";
        return false;
    }
    end_when_display_closes();
    if (!signals_.start(reason))
        return false;

    // As large as the desktop's free area allows.
    SDL_Rect area{0, 0, gfx::screen_width, gfx::screen_height};
    if (SDL_GetDisplayUsableBounds(0, &area) != 0)
        SDL_GetDisplayBounds(0, &area);
    const WindowSize size = opening_size(area.w, area.h, 0, 0, mode_);
    window_ = SDL_CreateWindow(title_plain, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               size.width, size.height,
                               SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window_) {
        reason = SDL_GetError();
        return false;
    }
    // Smaller, the picture would only shrink: the window manager is asked
    // not to go below the screen's own size.
    SDL_SetWindowMinimumSize(window_, gfx::screen_width, gfx::screen_height);
    hear_of_destruction(window_);
    x11_clipboard_ = X11Clipboard::for_window(window_);
    canvas_ = std::make_unique<WindowCanvas>();
    if (!canvas_->open(window_, reason))
        return false;
    SDL_ShowWindow(window_);
    fit_frame_on_desktop(area);
    SDL_StartTextInput();
    return true;
}

// The frame the window manager adds must fit on the desktop as well; it is
// known once the window is shown.
void SdlWindow::fit_frame_on_desktop(const SDL_Rect& area)
{
    int top = 0, left = 0, bottom = 0, right = 0;
    if (SDL_GetWindowBordersSize(window_, &top, &left, &bottom, &right) != 0)
        return;
    const WindowSize framed = opening_size(area.w, area.h, left + right, top + bottom, mode_);
    int width = 0, height = 0;
    SDL_GetWindowSize(window_, &width, &height);
    if (framed.width == width && framed.height == height)
        return;
    SDL_SetWindowSize(window_, framed.width, framed.height);
    SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
}

std::optional<std::uint8_t> SdlWindow::wait_key(const gfx::Surface& screen)
{
    for (;;) {
        if (closed_)
            return std::nullopt;
        if (const std::optional<KeyQueue::Next> next = pending_.pop()) {
            if (next->kind == KeyQueue::Next::Kind::action) {
                if (next->value == action_copy)
                    copy_table();
                else
                    take_screenshot(screen);
                continue;
            }
            if (next->kind == KeyQueue::Next::Kind::message) {
                show_in_window(pending_.message(), {});
                continue;
            }
            clear_message();
            offering_ = bring_back_ = false;  // the offer goes with the first key
            return next->value;
        }
        if (bring_back_) {
            // No key is given: the wrapper that offered it gives the keys.
            bring_back_ = offering_ = false;
            clear_message();
            throw gfx::BringBackAsked{};
        }
        present(screen);
        {
            std::string failure;
            accessible_.frame_shown(window_, failure);
            accessible_failed(failure);
        }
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
    if (signals_.told(event)) {  // SIGINT, SIGTERM or SIGHUP: never asks
        closed_ = true;
        return;
    }
    {
        std::string failure;
        accessible_.event_seen(event, window_, failure);
        accessible_failed(failure);
    }
    switch (event.type) {
    case SDL_QUIT:  // the display's connection broke, or the desktop asks all to end
        if (display_was_lost(window_))
            display_closed();
        closed_ = true;
        return;
    case SDL_SYSWMEVENT:
        if (window_was_destroyed(event))
            window_destroyed();
        return;
    case SDL_WINDOWEVENT:
        switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
            close_requested();
            break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            layout_stale_ = true;
            canvas_->forget();
            repaint_ = true;
            break;
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_EXPOSED:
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
        canvas_->device_reset();
        repaint_ = true;
        return;
    default:
        break;
    }
    const EventKeys got = keys_.translate(event);
    switch (got.action) {
    case WindowAction::toggle_fullscreen:
        show_in_window(toggle_fullscreen() ? "Full screen" : "Window", {});
        break;
    case WindowAction::toggle_scale:
        mode_ = mode_ == ScaleMode::fit ? ScaleMode::integer : ScaleMode::fit;
        layout_stale_ = true;
        show_in_window(mode_ == ScaleMode::fit ? "Scaling: fit" : "Scaling: whole multiples", {});
        break;
    case WindowAction::screenshot:
        pending_.push_action(action_screenshot);
        break;
    // The copy takes the table as the keys typed before it leave it; a
    // paste takes the text it finds now, typed when the program gets to it.
    case WindowAction::copy_table:
        pending_.push_action(action_copy);
        break;
    case WindowAction::paste_clipboard:
        paste(X11Clipboard::Selection::clipboard);
        break;
    case WindowAction::paste_selection:
        paste(X11Clipboard::Selection::primary);
        break;
    case WindowAction::bring_back:
        bring_back_ = offering_;
        break;
    case WindowAction::none:
        break;
    }
    for (int i = 0; i < got.count; ++i)
        pending_.push_key(got.code[i], got.count == 1 ? got.place_letter : 0, got.stand_in[i]);
}

// The window manager's close (WM_DELETE_WINDOW). Unsaved work is not
// thrown away on one close: the first asks, in the window's message; a
// second one while that message shows closes the window. A key the program
// reads takes the question away as any message.
void SdlWindow::close_requested()
{
    if (unsaved_ && !close_asked_) {
        show_in_window(close_question, {});
        close_asked_ = true;
        return;
    }
    closed_ = true;
}

void SdlWindow::show_unsaved(bool unsaved)
{
    if (unsaved == unsaved_)
        return;
    unsaved_ = unsaved;
    accessible_.unsaved(unsaved);
    update_title();
}

void SdlWindow::offer_bring_back(std::string_view text)
{
    offering_ = !text.empty();
    bring_back_ = false;
    if (offering_)
        show_in_window(text, {});
    else
        clear_message();
}

// Where the file went, the folder with ~ for HOME: S shows nothing on the
// screen, and a user started from the desktop's menu learns nothing else.
void SdlWindow::show_saved(std::string_view file)
{
    char folder[4096];
    if (!getcwd(folder, sizeof folder))
        return;
    std::string_view where = folder;
    const char* home = std::getenv("HOME");
    std::string_view home_folder = home ? home : "";
    while (home_folder.size() > 1 && home_folder.back() == '/')
        home_folder.remove_suffix(1);
    std::string line = "Saved " + std::string(file) + " in ";
    if (!home_folder.empty() && home_folder != "/" && where.substr(0, home_folder.size()) == home_folder &&
        (where.size() == home_folder.size() || where[home_folder.size()] == '/')) {
        line += "~";
        where.remove_prefix(home_folder.size());
    }
    line += where;
    show_in_window(line, {});
}

void SdlWindow::present(const gfx::Surface& screen)
{
    if (shown_valid_ && !layout_stale_ && !repaint_ && !message_stale_ &&
        screen.version() == shown_version_)
        return;
    CanvasPixels canvas;
    bool kept = false;
    if (!canvas_->begin(canvas, kept)) {
        frame_failed();
        return;
    }
    changed_count_ = 0;
    if (!kept || layout_stale_ || canvas.width != canvas_width_ || canvas.height != canvas_height_)
        lay_out(canvas);

    // Only rows that differ from what the window shows are drawn again.
    const bool all = !shown_valid_ || screen.palette() != shown_palette_;
    shown_palette_ = screen.palette();
    const bool band_over = message_on_ && !border_place_.fits;
    const std::uint8_t* from = screen.pixels().data();
    int run = -1;  // the first changed row of the rows being collected
    for (int y = 0; y < gfx::screen_height; ++y) {
        const std::uint8_t* want = band_over && y < message_band_height
                                       ? band_.data() + y * gfx::screen_width
                                       : from + y * gfx::screen_width;
        std::uint8_t* row = shown_.data() + y * gfx::screen_width;
        if (all || std::memcmp(row, want, gfx::screen_width) != 0) {
            std::memcpy(row, want, gfx::screen_width);
            if (run < 0)
                run = y;
        } else if (run >= 0) {
            draw_picture_rows(canvas, run, y - 1);
            run = -1;
        }
    }
    if (run >= 0)
        draw_picture_rows(canvas, run, gfx::screen_height - 1);
    shown_version_ = screen.version();
    shown_valid_ = true;

    const bool band_below = message_on_ && border_place_.fits;
    const SDL_Rect band_rect{border_place_.rect.x, border_place_.rect.y, border_place_.rect.width,
                             border_place_.rect.height};
    if (band_below && (all || message_stale_ || !border_band_shown_)) {
        band_scaler_.draw({band_, gfx::screen_width, message_band_height}, shown_palette_,
                          canvas.layout,
                          canvas.pixels + band_rect.y * canvas.pitch +
                              band_rect.x * canvas.layout.bytes_per_pixel,
                          canvas.pitch, 0, band_rect.h - 1);
        changed(band_rect);
    } else if (!band_below && border_band_shown_) {
        fill_black(canvas, band_rect);
    }
    border_band_shown_ = band_below;
    message_stale_ = false;
    if (note_held_ && note_shown_at_ms_ == 0)
        note_shown_at_ms_ = SDL_GetTicks64();

    if (!canvas_->end({changed_.data(), changed_count_}, repaint_)) {
        frame_failed();
        return;
    }
    repaint_ = false;
}

// A new size or scale: the picture's place, the scalers, and black where
// the picture does not go, drawn once for this size.
void SdlWindow::lay_out(const CanvasPixels& canvas)
{
    canvas_width_ = canvas.width;
    canvas_height_ = canvas.height;
    picture_ = fit_picture(canvas.width, canvas.height, mode_);
    scaler_.resize(gfx::screen_width, gfx::screen_height, picture_.width, picture_.height);
    border_place_ = place_message(picture_, canvas.height);
    if (border_place_.fits)
        band_scaler_.resize(gfx::screen_width, message_band_height,
                            border_place_.rect.width, border_place_.rect.height);
    const PictureRect& p = picture_;
    const int right = p.x + p.width, bottom = p.y + p.height;
    fill_black(canvas, {0, 0, canvas.width, p.y});
    fill_black(canvas, {0, bottom, canvas.width, canvas.height - bottom});
    fill_black(canvas, {0, p.y, p.x, p.height});
    fill_black(canvas, {right, p.y, canvas.width - right, p.height});
    shown_valid_ = false;
    border_band_shown_ = false;
    layout_stale_ = false;
    accessible_.picture(window_, picture_, canvas.width);
}

// Screen rows [first, last] as they stand in shown_.
void SdlWindow::draw_picture_rows(const CanvasPixels& canvas, int first, int last)
{
    int target_first = 0, target_last = -1;
    scaler_.target_rows(first, last, target_first, target_last);
    if (target_first > target_last)
        return;
    const int y = picture_.y + target_first;
    scaler_.draw({shown_, gfx::screen_width, gfx::screen_height}, shown_palette_, canvas.layout,
                 canvas.pixels + y * canvas.pitch + picture_.x * canvas.layout.bytes_per_pixel,
                 canvas.pitch, target_first, target_last);
    changed({picture_.x, y, picture_.width, target_last - target_first + 1});
}

void SdlWindow::fill_black(const CanvasPixels& canvas, const SDL_Rect& rect)
{
    if (rect.w <= 0 || rect.h <= 0)
        return;
    fill_pixels(canvas.pixels + rect.y * canvas.pitch +
                               rect.x * canvas.layout.bytes_per_pixel,
                           canvas.pitch, rect.w, rect.h, canvas.layout,
                           canvas.layout.pack(0, 0, 0));
    changed(rect);
}

void SdlWindow::changed(const SDL_Rect& rect)
{
    if (changed_count_ == max_changed_rects) {
        // Too many to list: the whole window.
        changed_[0] = {0, 0, canvas_width_, canvas_height_};
        changed_count_ = 1;
        return;
    }
    if (changed_count_ == 1 && changed_[0].w == canvas_width_ && changed_[0].h == canvas_height_)
        return;
    changed_[changed_count_++] = rect;
}

// Said once; each later frame tries again from scratch.
void SdlWindow::frame_failed()
{
    shown_valid_ = false;
    repaint_ = true;
    if (failure_reported_)
        return;
    failure_reported_ = true;
    const std::string why = SDL_GetError();
    std::fprintf(stderr, "catalogue: cannot draw the window's picture: %s\n", why.c_str());
    show_in_window("Cannot draw the window's picture", why);
}

void SdlWindow::take_screenshot(const gfx::Surface& screen)
{
    std::string path, reason;
    if (write_numbered_png(screen, path, reason)) {
        show_in_window("Screenshot saved as " + path, {});
    } else {
        std::fprintf(stderr, "catalogue: cannot write a screenshot: %s\n", reason.c_str());
        show_in_window("Cannot write a screenshot", reason);
    }
}

void SdlWindow::copy_table()
{
    std::string text = table_.text(), reason;
    const bool copied = x11_clipboard_ ? x11_clipboard_->copy(std::move(text), reason)
                                       : SDL_SetClipboardText(text.c_str()) == 0;
    if (!copied) {
        show_in_window("Cannot copy the table", x11_clipboard_ ? reason : SDL_GetError());
        return;
    }
    show_in_window(copied_message(table_.entries()), {});
}

void SdlWindow::paste(X11Clipboard::Selection which)
{
    const bool primary = which == X11Clipboard::Selection::primary;
    if (!x11_clipboard_) {
        // SDL's text is freed here; empty when there is none.
        char* text = primary ? SDL_GetPrimarySelectionText() : SDL_GetClipboardText();
        if (text)
            pending_.push_paste(text);
        SDL_free(text);
        return;
    }
    std::string text, reason;
    // A signal that comes meanwhile ends the wait, and then the window.
    if (x11_clipboard_->read(which, [this] { return signals_.waiting(); }, text, reason))
        pending_.push_paste(std::move(text));
    else
        show_in_window(primary ? "The primary selection could not be read"
                               : "The clipboard could not be read",
                       reason);
}

// Whether the window now fills the display.
bool SdlWindow::toggle_fullscreen()
{
    repaint_ = true;
    if (covering_display_) {
        covering_display_ = false;
        SDL_SetWindowPosition(window_, windowed_.x, windowed_.y);
        SDL_SetWindowSize(window_, windowed_.w, windowed_.h);
        return false;
    }
    if (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) {
        SDL_SetWindowFullscreen(window_, 0);
        // Asked again: SDL may still believe in the desktop's size.
        SDL_SetWindowSize(window_, windowed_.w, windowed_.h);
        return false;
    }
    SDL_GetWindowPosition(window_, &windowed_.x, &windowed_.y);
    SDL_GetWindowSize(window_, &windowed_.w, &windowed_.h);
    if (has_window_manager(window_))
        return SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP) == 0;
    // Nobody to make the window fullscreen (SDL would only think it is):
    // cover the display instead.
    SDL_Rect display{};
    if (SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(window_)), &display) != 0)
        return false;
    covering_display_ = true;
    SDL_SetWindowPosition(window_, display.x, display.y);
    SDL_SetWindowSize(window_, display.w, display.h);
    SDL_RaiseWindow(window_);
    return true;
}

// "TEXT", or "TEXT (REASON)", in the title and inside the window.
void SdlWindow::show_in_window(std::string_view text, std::string_view reason)
{
    std::array<char, 256>& line = message_line_;
    if (reason.empty())
        std::snprintf(line.data(), line.size(), "%.*s", static_cast<int>(text.size()), text.data());
    else
        std::snprintf(line.data(), line.size(), "%.*s (%.*s)", static_cast<int>(text.size()),
                      text.data(), static_cast<int>(reason.size()), reason.data());
    std::uint8_t cp866[gfx::screen_width / 8];
    const std::size_t count = text_to_cp866(line.data(), cp866, sizeof cp866);
    draw_message_band({reinterpret_cast<const char*>(cp866), count}, band_);
    message_on_ = true;
    message_stale_ = true;
    close_asked_ = false;
    note_held_ = false;
    note_shown_at_ms_ = 0;
    accessible_.message(line.data());
    update_title();
}

void SdlWindow::clear_message()
{
    if (!message_on_)
        return;
    if (note_held_ && (note_shown_at_ms_ == 0 || SDL_GetTicks64() - note_shown_at_ms_ < note_shown_ms))
        return;
    note_held_ = false;
    message_on_ = false;
    message_stale_ = true;
    close_asked_ = false;
    accessible_.message({});
    update_title();
}

// "catalogue" or "catalogue (not saved)", with " - MESSAGE" while a message
// stands.
void SdlWindow::update_title()
{
    decltype(title_) title;
    const char* name = unsaved_ ? title_unsaved : title_plain;
    if (message_on_)
        std::snprintf(title.data(), title.size(), "%s - %s", name, message_line_.data());
    else
        std::snprintf(title.data(), title.size(), "%s", name);
    if (std::strcmp(title.data(), title_.data()) == 0)
        return;
    title_ = title;
    SDL_SetWindowTitle(window_, title_.data());
}

// Said in the window, as its other notes; the window goes on without it.
void SdlWindow::accessible_failed(const std::string& failure)
{
    if (!failure.empty())
        show_in_window("No screen reader view", failure);
}

}  // namespace

std::unique_ptr<gfx::Frontend> open_sdl_window(const WindowOptions& options, std::string& reason)
{
    const AccessibleMode accessible = options.accessible == WindowOptions::Accessible::on
                                          ? AccessibleMode::on
                                      : options.accessible == WindowOptions::Accessible::off
                                          ? AccessibleMode::off
                                          : AccessibleMode::desktop;
    auto window = std::make_unique<SdlWindow>(
        options.whole_multiples ? ScaleMode::integer : ScaleMode::fit, accessible);
    if (!window->open(reason))
        return nullptr;
    return window;
}

}  // namespace frontends
