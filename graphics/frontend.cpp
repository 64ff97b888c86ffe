// getch and messages, through the attached front end.
#include "graphics/frontend.hpp"
#include "graphics/graphics.hpp"

#include <cstdio>

namespace gfx {
namespace {
Frontend* current = nullptr;
}

// Null detaches: getch then throws, and messages reach standard error alone.
void attach_frontend(Frontend* frontend) { current = frontend; }
Frontend* attached_frontend() { return current; }

void show_message(std::string_view text)
{
    // A string_view need not end in a null, so the precision bounds what is read.
    std::fprintf(stderr, "%.*s\n", static_cast<int>(text.size()), text.data());
    if (current)
        current->show_message(text);
}

}  // namespace gfx

int getch()
{
    if (!gfx::current)
        throw gfx::InputClosed{};
    const std::optional<std::uint8_t> key = gfx::current->wait_key(gfx::screen());
    // Code 0 is a key like the others; an empty optional is what throws.
    if (!key)
        throw gfx::InputClosed{};
    return *key;
}
