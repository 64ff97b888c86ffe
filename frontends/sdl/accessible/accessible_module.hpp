// What the window and its accessibility module agree on: the module's one
// entry point, and the view it returns. The module (accessible_atk.so) holds
// ATK, its bridge to the desktop's accessibility bus and GLib; the window
// loads it only when a screen reader may listen, so a window without one
// loads none of them.
#pragma once

#include "frontends/sdl/accessible/accessible_texts.hpp"

#include <string>

namespace frontends::accessible {

// The accessible tree of the window, kept by a thread of the module's own.
// Called from the window's thread only.
class View {
public:
    virtual ~View() = default;
    // Takes the `parts` of `texts` (a bit of Part each): copies them, under
    // a lock, into a block made at start and wakes the module's thread.
    // Never allocates and never waits for the tree.
    virtual void update(const Texts& texts, unsigned parts) = 0;
};

}  // namespace frontends::accessible

// Opens the view with every part of `texts`; `version` is the window's,
// which the module must match. On failure returns nullptr and sets `*reason`
// to why. The caller owns the view it returns.
extern "C" frontends::accessible::View* catalogue_open_accessible(
    const char* version, const frontends::accessible::Texts* texts, std::string* reason);

namespace frontends::accessible {

inline constexpr char module_entry[] = "catalogue_open_accessible";
inline constexpr char module_file[] = "accessible_atk.so";

}  // namespace frontends::accessible
