/*
 * Holds the block the window fills for its accessible view and finds out what in it is new. Each
 * setter compares before it stores and returns the bit of the part it changed, or 0. Such bits,
 * joined, tell copy_parts which parts to carry into another block.
 */
#include "frontends/sdl/accessible/accessible_texts.hpp"

namespace frontends::accessible {

unsigned Texts::set_prompt(std::string_view cp866)
{
    if (prompt.view() == cp866)
        return 0;
    prompt.assign(cp866);
    return part_prompt;
}

unsigned Texts::set_typed(std::string_view cp866)
{
    if (typed.view() == cp866)
        return 0;
    typed.assign(cp866);
    return part_typed;
}

unsigned Texts::set_table(std::span<const gfx::RowText> shown)
{
    // Rows past max_rows are dropped: 40 shown rows count as 35.
    const std::size_t count = shown.size() < max_rows ? shown.size() : max_rows;
    // A differing row count settles it already; the texts are compared only while this still
    // holds.
    bool same = count == rows;
    for (std::size_t r = 0; r < count; ++r)
        for (std::size_t c = 0; c < columns; ++c)
            if (same && table[r][c].view() != shown[r].fields[c])
                same = false;
    if (same)
        return 0;
    // Rows from here on keep their old texts, so readers must stop at `rows`.
    rows = count;
    for (std::size_t r = 0; r < count; ++r)
        for (std::size_t c = 0; c < columns; ++c)
            table[r][c].assign(shown[r].fields[c]);
    return part_table;
}

unsigned Texts::set_unsaved(bool now)
{
    if (unsaved == now)
        return 0;
    unsaved = now;
    return part_unsaved;
}

// A message is news each time it is given, even the same words again.
unsigned Texts::show_message(std::string_view utf8)
{
    if (utf8.empty() && message.size == 0)
        return 0;
    message.assign(utf8);
    // Only a message with words is counted; clearing one leaves the number alone.
    if (!utf8.empty())
        ++message_number;
    return part_message;
}

unsigned Texts::set_focused(bool now)
{
    if (focused == now)
        return 0;
    focused = now;
    return part_focus;
}

unsigned Texts::set_geometry(const Geometry& now)
{
    if (geometry == now)
        return 0;
    geometry = now;
    return part_geometry;
}

void Texts::copy_parts(const Texts& from, unsigned parts)
{
    if (parts & part_prompt)
        prompt = from.prompt;
    if (parts & part_typed)
        typed = from.typed;
    if (parts & part_table) {
        rows = from.rows;
        // Just the rows in use are copied, which keeps a short table cheap.
        for (std::size_t r = 0; r < rows; ++r)
            table[r] = from.table[r];
    }
    if (parts & part_unsaved)
        unsaved = from.unsaved;
    if (parts & part_message) {
        message = from.message;
        message_number = from.message_number;
    }
    if (parts & part_focus)
        focused = from.focused;
    if (parts & part_geometry)
        geometry = from.geometry;
}

}  // namespace frontends::accessible
