#include "frontends/text/text_rows.hpp"

#include "frontends/text/text_form.hpp"

#include <cstddef>

namespace frontends {
namespace {

bool could_separate(char c) { return c == '\t' || c == ';' || c == ','; }

// The separator the first line that is not empty uses outside quotes. A
// quote opens a quoted field only at the start of a field, which may follow
// any of the separators.
char separator_of(std::string_view text)
{
    std::size_t at = text.find_first_not_of('\n');
    bool semicolon = false, comma = false;
    bool field_start = true;
    while (at < text.size()) {
        const char c = text[at++];
        if (c == '"' && field_start) {
            // Past the closing quote ("" is a quote inside).
            while (at < text.size()) {
                if (text[at++] == '"') {
                    if (at < text.size() && text[at] == '"')
                        ++at;
                    else
                        break;
                }
            }
            field_start = false;
            continue;
        }
        if (c == '\n')
            break;
        if (c == '\t')
            return '\t';
        semicolon = semicolon || c == ';';
        comma = comma || c == ',';
        field_start = could_separate(c);
    }
    return semicolon || !comma ? ';' : ',';
}

bool ascii_equal_any_case(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : c; };
        if (lower(a[i]) != lower(b[i]))
            return false;
    }
    return true;
}

bool is_heading(const std::vector<std::string>& fields)
{
    if (fields.size() < heading_fields.size())
        return false;
    for (std::size_t i = 0; i < fields.size(); ++i)
        if (i < heading_fields.size() ? !ascii_equal_any_case(fields[i], heading_fields[i])
                                      : !fields[i].empty())
            return false;
    return true;
}

}  // namespace

std::vector<TextRow> read_rows(std::string_view text)
{
    const char separator = separator_of(text);
    std::vector<TextRow> rows;
    std::vector<std::string> fields;
    bool first_row = true;
    std::size_t at = 0;
    while (at < text.size()) {
        // One record: its fields up to a line end outside quotes.
        fields.clear();
        if (text[at] == '\n') {
            ++at;
            continue;
        }
        for (;;) {
            std::string field;
            if (at < text.size() && text[at] == '"') {
                ++at;
                while (at < text.size()) {
                    const char c = text[at++];
                    if (c == '"') {
                        if (at < text.size() && text[at] == '"') {
                            field.push_back('"');
                            ++at;
                            continue;
                        }
                        break;
                    }
                    field.push_back(c == '\n' || c == '\t' ? ' ' : c);
                }
            }
            while (at < text.size() && text[at] != separator && text[at] != '\n') {
                const char c = text[at++];
                field.push_back(c == '\t' ? ' ' : c);
            }
            fields.push_back(std::move(field));
            if (at < text.size() && text[at] == separator) {
                ++at;
                continue;
            }
            if (at < text.size())
                ++at;  // the line end
            break;
        }
        const bool heading = first_row && is_heading(fields);
        first_row = false;
        if (heading)
            continue;
        TextRow row;
        for (std::size_t i = 0; i < row.size() && i < fields.size(); ++i)
            row[i] = std::move(fields[i]);
        rows.push_back(std::move(row));
    }
    return rows;
}

}  // namespace frontends
