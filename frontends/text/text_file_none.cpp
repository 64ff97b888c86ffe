// Builds that take no files from the command line (the web page).
#include "frontends/text/text_file.hpp"

namespace frontends {

bool read_text_file(const std::string& /*path*/, ReadText& /*text*/, std::string& reason,
                    std::optional<Encoding> /*given*/)
{
    reason = "this build reads no files";
    return false;
}

bool write_text_file(const std::string& /*path*/, const std::string& /*text*/, std::string& reason)
{
    reason = "this build writes no files";
    return false;
}

}  // namespace frontends
