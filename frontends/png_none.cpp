// Builds that write no screenshots (the web page).
#include "frontends/png_file.hpp"

namespace gfx {

bool write_png(const Surface& /*screen*/, const std::string& /*path*/, std::string& reason)
{
    reason = "this build writes no screenshots";
    return false;
}

bool write_numbered_png(const Surface& /*screen*/, std::string& /*path*/, std::string& reason)
{
    reason = "this build writes no screenshots";
    return false;
}

}  // namespace gfx
