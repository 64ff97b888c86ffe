#include "editing/editing.hpp"

#include "record/record.hpp"
#include "graphics/graphics.hpp"
#include "graphics/messages.hpp"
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
    if (number >= table_size) {
        gfx::show_message("The table is full.");
        return;
    }
    select_prompt_viewport();
    setcolor(14);
    ONE& entry = list[number];
    ask_field("Enter num:", entry.num);
    ask_field("Enter name:", entry.name);
    ask_field("Enter godn:", entry.godn);
    ask_field("Enter garant:", entry.garant);
    ask_field("Enter proiz:", entry.proiz);
    ask_field("Enter temperature:", entry.temper);
    ++number;
}
