// --import and --export around the front end that runs: the table's text
// form read from a file before the first key, and kept for the export.
#pragma once

#include "frontends/wrappers/text_import.hpp"

#include <memory>
#include <string>

namespace frontends {

// `inner` with --import's rows typed before its first key (when `import`)
// and the table kept for --export (`kept`, which stays null in builds that
// take no files from the command line, so that the page carries none of it).
std::unique_ptr<gfx::Frontend> with_text_files(std::unique_ptr<gfx::Frontend> inner, bool import,
                                               ReadText text, const std::string& name,
                                               const TextImport*& kept);

}  // namespace frontends
