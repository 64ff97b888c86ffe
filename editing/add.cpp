#include "editing/editing.hpp"

#include "record/record.hpp"
#include "graphics/graphics.hpp"
#include "seam/messages.hpp"
#include "screen/colours.hpp"
#include "screen/prompt.hpp"

#include <cstring>

namespace {

// Copies `str` into a field of `size` bytes, cut to what the field holds.
template <std::size_t size>
void store(char (&field)[size])
{
    const std::size_t length = strnlen(str, size - 1);
    std::memcpy(field, str, length);
    field[length] = '\0';
}

template <std::size_t size>
void ask_field(const char* prompt, char (&field)[size])
{
    ask(prompt);
    clearviewport();
    store(field);
}

}  // namespace

void newone()
{
    // A full table still reads the six fields, as for any addition, so that
    // what was typed for them is not taken for commands (an X in a name would
    // leave the program); they go to a scratch record and nothing is added.
    static ONE scratch;
    const bool full = number >= table_size;
    if (full)
        gfx::show_message("The table is full.");
    select_prompt_viewport();
    setcolor(colours::text);
    ONE& entry = full ? scratch : list[number];
    ask_field("Enter num:", entry.num);
    ask_field("Enter name:", entry.name);
    ask_field("Enter godn:", entry.godn);
    ask_field("Enter garant:", entry.garant);
    ask_field("Enter proiz:", entry.proiz);
    ask_field("Enter temperature:", entry.temper);
    if (!full)
        ++number;
}
