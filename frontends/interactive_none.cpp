// Builds without a window system.
#include "frontends/interactive.hpp"

namespace gfx {

std::unique_ptr<Frontend> open_window(std::string& reason)
{
    reason = "this build has no window support";
    return nullptr;
}

}  // namespace gfx
