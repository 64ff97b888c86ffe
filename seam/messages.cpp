// The program's words, passed on to the attached front end.
#include "seam/messages.hpp"

#include "seam/frontend.hpp"

#include <cstdio>
#include <cstring>

namespace gfx {

void show_message(std::string_view text, std::string_view reason)
{
    Frontend* frontend = attached_frontend();
    if (frontend && frontend->quiet()) {
        frontend->show_message(text, reason);
        return;
    }
    // One write of the line, with nothing allocated (and not fprintf: the web
    // page would take the C library's whole printf with it).
    char line[512];
    if (text.size() < sizeof line) {
        std::memcpy(line, text.data(), text.size());
        line[text.size()] = '\n';
        std::fwrite(line, 1, text.size() + 1, stderr);
    } else {
        std::fwrite(text.data(), 1, text.size(), stderr);
        std::fputc('\n', stderr);
    }
    if (frontend)
        frontend->show_message(text, reason);
}

void show_prompt(std::string_view prompt)
{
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

bool keys_replayed()
{
    const Frontend* frontend = attached_frontend();
    return frontend && frontend->replaying();
}

}  // namespace gfx
