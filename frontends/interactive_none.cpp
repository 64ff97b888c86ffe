// Builds without a window system.
#include "frontends/interactive.hpp"

namespace frontends {

std::unique_ptr<gfx::Frontend> open_interactive(const WindowOptions& /*options*/,
                                                std::string& reason)
{
    reason = "this build has no window support";
    return nullptr;
}

}  // namespace frontends
