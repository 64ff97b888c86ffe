// What the window tells the screen reader's view of it, as one block of
// fixed size: the program's texts as it shows them (code page 866 bytes, as
// drawn), the window's message (UTF-8), and where the picture lies on the
// desktop. The window fills it on its own thread; copying a part never
// allocates, so a key costs no allocation with the view on.
#pragma once

#include "seam/messages.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace frontends::accessible {

inline constexpr std::size_t max_rows = 35;
inline constexpr std::size_t columns = 6;

// A text of at most N - 1 bytes; a longer one is cut (what the screen shows
// of a line is at most 80 characters anyway).
template <std::size_t N>
struct FixedText {
    std::array<char, N> bytes{};
    std::size_t size = 0;

    void assign(std::string_view text);
    std::string_view view() const { return {bytes.data(), size}; }
    bool operator==(const FixedText& other) const { return view() == other.view(); }
};

// Where things lie: the window on the desktop, the 640 x 480 picture inside
// it (both in the desktop's pixels).
struct Geometry {
    int window_x = 0, window_y = 0, window_width = 0, window_height = 0;
    int picture_x = 0, picture_y = 0, picture_width = 0, picture_height = 0;
    bool operator==(const Geometry&) const = default;
};

// The parts, as bits of `changed`.
enum Part : unsigned {
    part_prompt = 1u << 0,
    part_typed = 1u << 1,
    part_table = 1u << 2,
    part_unsaved = 1u << 3,
    part_message = 1u << 4,
    part_focus = 1u << 5,
    part_geometry = 1u << 6,
    all_parts = (1u << 7) - 1,
};

struct Texts {
    FixedText<96> prompt;                 // code page 866; empty: no prompt waits
    FixedText<96> typed;                  // code page 866: the line being typed
    std::size_t rows = 0;
    std::array<std::array<FixedText<32>, columns>, max_rows> table{};  // code page 866
    bool unsaved = false;                 // the title's "(not saved)"
    FixedText<320> message;               // UTF-8; empty: none stands
    std::uint32_t message_number = 0;     // counts messages, so one said twice is new
    bool focused = false;                 // the window has the keyboard
    Geometry geometry;

    // Each returns the part it changed, or 0 when it stood so already.
    unsigned set_prompt(std::string_view cp866);
    unsigned set_typed(std::string_view cp866);
    unsigned set_table(std::span<const gfx::RowText> rows);
    unsigned set_unsaved(bool unsaved);
    unsigned show_message(std::string_view utf8);  // empty: the message goes
    unsigned set_focused(bool focused);
    unsigned set_geometry(const Geometry& geometry);

    // Copies the `parts` of `from`.
    void copy_parts(const Texts& from, unsigned parts);
};

template <std::size_t N>
void FixedText<N>::assign(std::string_view text)
{
    size = text.size() < N - 1 ? text.size() : N - 1;
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = text[i];
    bytes[size] = '\0';
}

}  // namespace frontends::accessible
