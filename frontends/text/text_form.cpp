/*
 * Writes table rows out as TAB-separated UTF-8, either straight from the rows given or from a
 * KeptTable's own copy, which goes through the same table_as_text.
 */
#include "frontends/text/text_form.hpp"

#include "frontends/text/unicode_text.hpp"

namespace frontends {
namespace {

template <typename Fields>
void append_line(const Fields& fields, std::string& out, bool cp866)
{
    bool first = true;
    for (std::string_view field : fields) {
        if (!first)
            out.push_back('\t');
        first = false;
        // The heading words are plain ASCII and go out as they stand; row fields are code page 866
        // and are converted byte by byte.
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

std::string copied_message(std::size_t entries)
{
    if (entries == 0)
        return "Copied no entries";
    return "Copied " + std::to_string(entries) + (entries == 1 ? " entry" : " entries");
}

// The storage grows but never shrinks, and count_ alone says how much of it is current: after 12
// rows and then 5, rows_ still holds 12 and text() writes the first 5.
void KeptTable::keep(std::span<const gfx::RowText> rows)
{
    if (rows_.size() < rows.size())
        rows_.resize(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i)
        for (std::size_t f = 0; f < 6; ++f)
            rows_[i][f].assign(rows[i].fields[f]);
    count_ = rows.size();
}

std::string KeptTable::text() const
{
    std::vector<gfx::RowText> rows(count_);
    for (std::size_t i = 0; i < count_; ++i)
        for (std::size_t f = 0; f < 6; ++f)
            rows[i].fields[f] = rows_[i][f];
    return table_as_text(rows);
}

}  // namespace frontends
