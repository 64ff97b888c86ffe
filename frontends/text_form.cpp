/*
 * Builds the whole text in one string, a line for the headings and then one a row, converting only
 * the rows' fields from code page 866.
 */
#include "frontends/text_form.hpp"

#include "frontends/unicode_text.hpp"

namespace frontends {
namespace {

template <typename Fields>
void append_line(const Fields& fields, std::string& out, bool cp866)
{
    bool first = true;
    for (std::string_view field : fields) {
        // The TAB goes before a field, so an empty field still keeps its column.
        if (!first)
            out.push_back('\t');
        first = false;
        if (!cp866) {
            out.append(field);
            continue;
        }
        for (const char c : field)
            append_cp866_as_utf8(static_cast<std::uint8_t>(c), out);
    }
    out.push_back('\n');
}

}  // namespace

std::string table_as_text(std::span<const gfx::RowText> rows)
{
    std::string out;
    append_line(heading_fields, out, false);
    for (const gfx::RowText& row : rows)
        append_line(row.fields, out, true);
    return out;
}

}  // namespace frontends
