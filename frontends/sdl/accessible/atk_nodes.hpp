// The objects of the accessible tree, as ATK sees them: one GObject type for
// every node (its role, name, states, place and children), with the
// interfaces a screen reader asks of it: Component (its extents) for all,
// Text for the screen, Table for the table, Window for the frame. What they
// answer they read from the Tree that made them, on the GLib thread only.
#pragma once

#include "frontends/sdl/accessible/screen_places.hpp"

#include <atk/atk.h>

#include <cstdint>

namespace frontends::accessible {

class Tree;

enum class NodeKind { plain, text, table, window };

struct Node {
    AtkObject parent;
    Tree* tree;
    int index;                   // in its parent
    std::uint64_t states;        // bits of AtkStateType beyond the base's
    Place place;                 // in the screen's pixels
    bool whole_window;           // its place is the window's (the frame)
    bool no_place;               // no extents (the application)
    const char* locale;          // "en" or "ru"
    AtkObject* const* children;  // child_count of them, owned by the tree
    int child_count;
};

// A new node of `kind` with `role`; owned by the caller (g_object_unref).
AtkObject* make_node(NodeKind kind, AtkRole role, Tree* tree);
Node* node_of(AtkObject* object);

// Sets or clears a state; says so to the bridge when it changed and `tell`.
void set_state(AtkObject* object, AtkStateType state, bool on, bool tell);

}  // namespace frontends::accessible
