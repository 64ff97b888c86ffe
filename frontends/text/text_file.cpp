/*
 * Carries the table's text between files and memory: reading feeds a file's pieces to one
 * TextReader, writing hands the whole text to replace_file.
 */
#include "frontends/text/text_file.hpp"

#include "files/read_file.hpp"
#include "files/write_file.hpp"

namespace frontends {

bool read_text_file(const std::string& path, ReadText& text, std::string& reason,
                    std::optional<Encoding> given)
{
    TextReader reader(table_capacity, given);
    const files::ReadEnd end = files::read_file_in_pieces(
        path, largest_text_bytes, [&](std::string_view piece) { reader.read(piece); }, reason);
    if (end == files::ReadEnd::too_long)
        reason = "larger than 64 MiB";
    // Set on failure too, with the rows read up to then, so callers must go by the return value
    // and not by `text`.
    text = reader.finish();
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
