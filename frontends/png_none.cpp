// Builds that write no screenshots (the web page).
#include "frontends/png_file.hpp"

namespace frontends {

bool write_png(const gfx::Surface& /*screen*/, const std::string& /*path*/, std::string& reason)
{
    reason = "this build writes no screenshots";
    return false;
}

bool write_numbered_png(const gfx::Surface& /*screen*/, std::string& /*path*/, std::string& reason)
{
    reason = "this build writes no screenshots";
    return false;
}

}  // namespace frontends
