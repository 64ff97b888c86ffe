// The accessible tree of the window, made and changed on the GLib thread:
//
//   application "catalogue"
//     frame "catalogue" / "catalogue (not saved)"
//       screen (entry): name the prompt, else the command keys; text the
//                       line being typed; focused while the window has the
//                       keyboard and no message stands
//       label: the prompt where the screen shows it
//       table: six named column headers, then the rows' cells
//       alert: the message, shown (and focused) while it stands
//
// apply() brings it to a new state of the texts and sends the events a
// screen reader acts on: focus, names of the focused object, text inserted
// and removed, a shown alert, children added and removed.
#pragma once

#include "frontends/sdl/accessible/accessible_texts.hpp"

#include <atk/atk.h>

#include <array>
#include <string>

namespace frontends::accessible {

class Tree {
public:
    Tree();
    ~Tree();
    Tree(const Tree&) = delete;
    Tree& operator=(const Tree&) = delete;

    AtkObject* root() const { return application_; }
    void apply(const Texts& texts, unsigned parts);
    // Says again which window is active and what has the focus, for a
    // screen reader that may have missed the first time.
    void announce_focus();

    // What the nodes answer with.
    const Geometry& geometry() const { return geometry_; }
    const std::string& typed() const { return typed_; }  // UTF-8
    std::size_t rows() const { return rows_; }
    AtkObject* cell(std::size_t row, std::size_t column) const;
    AtkObject* header(std::size_t column) const;

private:
    void apply_table(const Texts& texts);
    void apply_prompt(const Texts& texts);
    void apply_typed(const Texts& texts);
    void apply_message(const Texts& texts);
    void apply_focus(const Texts& texts);

    AtkObject* application_;
    AtkObject* frame_;
    AtkObject* screen_;
    AtkObject* prompt_;
    AtkObject* table_;
    AtkObject* alert_;
    std::array<AtkObject*, columns> headers_{};
    std::array<AtkObject*, max_rows * columns> cells_{};
    std::array<AtkObject*, 1> application_children_{};
    std::array<AtkObject*, 4> frame_children_{};
    std::array<AtkObject*, columns + max_rows * columns> table_children_{};

    Geometry geometry_;
    std::string typed_;
    std::size_t rows_ = 0;
    std::uint32_t message_number_ = 0;
    bool message_on_ = false;
    bool focused_ = false;
    AtkObject* focus_ = nullptr;  // the node that has the focus now
};

}  // namespace frontends::accessible
