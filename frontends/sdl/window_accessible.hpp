// The window's side of its accessible tree: it keeps the texts the screen
// shows (in a block of fixed size, so no key allocates), decides after the
// first frame whether a screen reader may listen (--accessible, or the
// desktop's accessibility on, watched for later), and then loads the
// accessibility module and hands it each change.
#pragma once

#include "frontends/sdl/accessibility_status.hpp"
#include "frontends/sdl/accessible/accessible_module.hpp"
#include "frontends/sdl/window_fit.hpp"

#include <SDL.h>

#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace frontends {

enum class AccessibleMode { desktop, on, off };

class WindowAccessible {
public:
    explicit WindowAccessible(AccessibleMode mode) : mode_(mode) {}
    ~WindowAccessible();
    WindowAccessible(const WindowAccessible&) = delete;
    WindowAccessible& operator=(const WindowAccessible&) = delete;

    // After each frame, as the window waits for the user: the first one
    // decides. The view is then told what changed since the last time, in
    // one go: a field's prompt that goes and the next one that comes are
    // one change, not a moment with no prompt. A view that could not be
    // started says why in `failure` (empty when nothing went wrong).
    void frame_shown(SDL_Window* window, std::string& failure);
    // Each event the window gets: the keyboard's focus, the window moved,
    // and the desktop's accessibility turned on meanwhile.
    void event_seen(const SDL_Event& event, SDL_Window* window, std::string& failure);

    // With no prompt no line is being typed: the last one stays on the
    // screen, but is no longer what the keys go to.
    void prompt(std::string_view cp866)
    {
        if (keeping())
            tell(texts_.set_prompt(cp866) | (cp866.empty() ? texts_.set_typed({}) : 0));
    }
    void typed(std::string_view cp866) { tell(keeping() ? texts_.set_typed(cp866) : 0); }
    void table(std::span<const gfx::RowText> rows) { tell(keeping() ? texts_.set_table(rows) : 0); }
    void unsaved(bool unsaved) { tell(keeping() ? texts_.set_unsaved(unsaved) : 0); }
    void message(std::string_view utf8) { tell(keeping() ? texts_.show_message(utf8) : 0); }
    // The picture's place in the window's pixels of a canvas of that size.
    void picture(SDL_Window* window, const PictureRect& picture, int canvas_width);

private:
    bool keeping() const { return mode_ != AccessibleMode::off; }
    void tell(unsigned parts) { changed_ |= parts; }
    void load(SDL_Window* window, std::string& failure);
    void place_window(SDL_Window* window);

    AccessibleMode mode_;
    accessible::Texts texts_;
    unsigned changed_ = 0;  // the parts of texts_ the view has not had yet
    std::unique_ptr<accessible::View> view_;
    AccessibilityStatus status_;
    bool decided_ = false;   // the first frame was shown
    bool watching_ = false;  // waiting for the desktop's accessibility
    PictureRect picture_{};
    int canvas_width_ = 0;
};

}  // namespace frontends
