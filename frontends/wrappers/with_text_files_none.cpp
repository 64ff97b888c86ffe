// Builds that take no files from the command line (the web page).
#include "frontends/wrappers/with_text_files.hpp"

namespace frontends {

std::unique_ptr<gfx::Frontend> with_text_files(std::unique_ptr<gfx::Frontend> inner, bool /*import*/,
                                               ReadText /*text*/, const std::string& /*name*/,
                                               const TextImport*& kept)
{
    kept = nullptr;
    return inner;
}

}  // namespace frontends
