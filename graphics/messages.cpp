// The program's words, passed on to the attached front end.
#include "graphics/messages.hpp"

#include "graphics/frontend.hpp"

#include <cstdio>

namespace gfx {

void show_message(std::string_view text, std::string_view reason)
{
    // The precision bounds the read, since a view need not end in a NUL. The line goes out before
    // the front end is looked up, so it appears even with none attached.
    std::fprintf(stderr, "%.*s\n", static_cast<int>(text.size()), text.data());
    if (Frontend* frontend = attached_frontend())
        frontend->show_message(text, reason);
}

void show_prompt(std::string_view prompt)
{
    // Looked up on every call, so the front end attached at this moment gets the prompt; with none
    // it is dropped.
    if (Frontend* frontend = attached_frontend())
        frontend->show_prompt(prompt);
}

void show_typed(std::string_view line)
{
    if (Frontend* frontend = attached_frontend())
        frontend->show_typed(line);
}

void show_table(std::span<const RowText> rows)
{
    if (Frontend* frontend = attached_frontend())
        frontend->show_table(rows);
}

void show_unsaved(bool unsaved)
{
    if (Frontend* frontend = attached_frontend())
        frontend->show_unsaved(unsaved);
}

void show_saved(std::string_view file)
{
    if (Frontend* frontend = attached_frontend())
        frontend->show_saved(file);
}

}  // namespace gfx
