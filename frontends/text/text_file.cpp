#include "frontends/text/text_file.hpp"

#include "files/read_file.hpp"
#include "files/write_file.hpp"

namespace frontends {
namespace {

// More than a table's text could ever be: a file this large is no table.
constexpr std::size_t largest_file = 64u << 20;

}  // namespace

bool read_text_file(const std::string& path, std::string& text, std::string& reason)
{
    const files::ReadEnd end = files::read_whole_file(path, largest_file, text, reason);
    if (end == files::ReadEnd::too_long)
        reason = "larger than 64 MiB";
    return end == files::ReadEnd::done;
}

bool write_text_file(const std::string& path, const std::string& text, std::string& reason)
{
    constexpr files::Rules rules{.in_place_fallback = false, .into_non_regular = true};
    const files::Outcome written = files::replace_file(path.c_str(), text, rules);
    if (!written.ok)
        reason = written.reason();
    return written.ok;
}

}  // namespace frontends
