// getch over the attached front end.
#include "seam/frontend.hpp"

#include "graphics/graphics.hpp"

namespace gfx {
namespace {
Frontend* current = nullptr;
}

void attach_frontend(Frontend* frontend) { current = frontend; }
Frontend* attached_frontend() { return current; }

void end_at_once()
{
    static bool ended = false;
    if (current && !ended) {
        // Set before the call, so a nested call does nothing. With no front end attached it stays
        // false, and a later call can still act.
        ended = true;
        current->end_at_once();
    }
}

}  // namespace gfx

int getch()
{
    gfx::Frontend* frontend = gfx::attached_frontend();
    if (!frontend)
        throw gfx::InputClosed{};
    const std::optional<std::uint8_t> key = frontend->wait_key(gfx::screen());
    if (!key)
        throw gfx::InputClosed{};
    // Widened from an unsigned byte, so codes above 127 stay positive.
    return *key;
}
