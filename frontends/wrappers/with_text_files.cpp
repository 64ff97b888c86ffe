/*
 * Wraps the front end in a TextImport whether or not there is text to type.
 */
#include "frontends/wrappers/with_text_files.hpp"

namespace frontends {

std::unique_ptr<gfx::Frontend> with_text_files(std::unique_ptr<gfx::Frontend> inner, bool import,
                                               ReadText text, const std::string& name,
                                               const TextImport*& kept)
{
    auto wrapped = import ? std::make_unique<TextImport>(std::move(inner), std::move(text), name)
                          : std::make_unique<TextImport>(std::move(inner));
    // Taken before ownership leaves with the return; `kept` owns nothing and dangles once the
    // returned front end is destroyed.
    kept = wrapped.get();
    return wrapped;
}

}  // namespace frontends
