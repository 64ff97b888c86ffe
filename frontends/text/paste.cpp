#include "frontends/text/paste.hpp"

#include "frontends/text/text_rows.hpp"
#include "frontends/text/unicode_text.hpp"

namespace frontends {
namespace {

constexpr char enter = 13;

std::string counted(std::size_t count, const char* one, const char* many)
{
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

// Each character of the line is typed but the TABs, which are spaces.
std::string prompt_line(std::string_view text)
{
    std::string line(text.substr(0, text.find('\n')));
    for (char& c : line)
        if (c == '\t')
            c = ' ';
    return line;
}

std::size_t character_count(std::string_view utf8)
{
    std::size_t count = 0, at = 0;
    while (at < utf8.size()) {
        next_character(utf8, at);
        ++count;
    }
    return count;
}

}  // namespace

PasteOutcome type_paste(std::string_view utf8, bool prompt_waiting, std::size_t entries,
                        std::size_t typed)
{
    PasteOutcome out;
    const std::string text = nfc(clean_utf8(utf8));
    if (prompt_waiting) {
        out.into_prompt = true;
        const std::string line = prompt_line(text);
        // What the line has room for; the rest would be read and dropped.
        out.codes = to_cp866(line, typed < line_capacity ? line_capacity - typed : 0, out.replaced);
        out.characters = out.codes.size();
        out.characters_left_out = character_count(line) - out.characters;
        return out;
    }
    const std::vector<TextRow> rows = read_rows(text);
    const std::size_t room = entries < table_capacity ? table_capacity - entries : 0;
    for (const TextRow& row : rows) {
        if (out.entries == room) {
            ++out.rows_left_out;
            continue;
        }
        out.codes.push_back('n');
        // A line longer than the entry takes would be read and dropped past
        // its end: those characters are not typed at all.
        for (const std::string& field : row) {
            out.codes += to_cp866(field, line_capacity, out.replaced);
            out.codes.push_back(enter);
        }
        ++out.entries;
    }
    return out;
}

std::string PasteOutcome::changes() const
{
    std::string out;
    const auto add = [&](const std::string& part) {
        if (!out.empty())
            out += "; ";
        out += part;
    };
    if (replaced > 0)
        add(counted(replaced, "character", "characters") + " not in code page 866 became ?");
    if (rows_left_out > 0)
        add(counted(rows_left_out, "row", "rows") + " left out: the table is full");
    if (characters_left_out > 0)
        add(counted(characters_left_out, "character", "characters") + " left out: a line takes " +
            std::to_string(line_capacity));
    return out;
}

std::string PasteOutcome::message() const
{
    if (!into_prompt && entries == 0 && rows_left_out > 0)
        return "Pasted no entries: the table is full";
    std::string out = "Pasted ";
    if (into_prompt)
        out += counted(characters, "character", "characters");
    else
        out += entries == 0 ? "no entries" : counted(entries, "entry", "entries");
    const std::string changed = changes();
    if (!changed.empty())
        out += "; " + changed;
    return out;
}

}  // namespace frontends
