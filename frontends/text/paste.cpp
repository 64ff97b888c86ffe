/*
 * Turns a pasted text into the key codes that type it, and words the report on what became of it.
 * type_paste fills a PasteOutcome by one of two paths: the first line for a waiting prompt, or an
 * entry for each row while the table has room. count_cuts needs the table as shown after those
 * codes were typed, and must run before changes, losses or message if cuts are to be reported.
 */
#include "frontends/text/paste.hpp"

#include "frontends/text/text_form.hpp"
#include "frontends/text/unicode_text.hpp"

namespace frontends {
namespace {

constexpr char enter = 13;

std::string counted(std::size_t count, const char* one, const char* many)
{
    return std::to_string(count) + " " + (count == 1 ? one : many);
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

PasteOutcome type_paste(const ReadText& text, bool prompt_waiting, std::size_t entries,
                        std::size_t typed)
{
    PasteOutcome out;
    if (text.encoding_recognised)
        out.read_as = std::string(encoding_name(text.encoding));
    // A prompt is given the first line even when that is a heading, so nothing was skipped there.
    out.heading_skipped = text.heading_skipped && !prompt_waiting;
    if (prompt_waiting) {
        out.into_prompt = true;
        // Composed before it is measured: и and a combining breve become the one character й,
        // which takes one place in the line.
        const std::string line = nfc(text.first_line);
        // What the line has room for; the rest would be read and dropped.
        out.codes = to_cp866(line, typed < line_capacity ? line_capacity - typed : 0, out.replaced);
        out.characters = out.codes.size();
        // With 5 characters already in the line of 30 and 34 pasted, 25 codes fit and 9 are left
        // out; what the reader dropped from first_line comes on top.
        out.characters_left_out = character_count(line) - out.characters + text.first_line_dropped;
        return out;
    }
    // The counts are unsigned: without the test, more entries than table_capacity would wrap round
    // to a huge room.
    const std::size_t room = entries < table_capacity ? table_capacity - entries : 0;
    for (const TextRow& row : text.rows) {
        if (out.entries == room) {
            ++out.rows_left_out;
            continue;
        }
        out.codes.push_back('n');
        // A line longer than the entry takes would be read and dropped past
        // its end: those characters are not typed at all.
        std::array<std::string, 6>& typed = out.typed.emplace_back();
        for (std::size_t i = 0; i < row.size(); ++i) {
            typed[i] = to_cp866(nfc(row[i]), line_capacity, out.replaced);
            out.codes += typed[i];
            out.codes.push_back(enter);
        }
        ++out.entries;
    }
    // The loop sees only the rows the reader kept. Of 40 rows pasted into a table of 33 entries, 2
    // are typed, the loop counts 33 of the 35 kept, and the 5 not kept make it 38.
    out.rows_left_out += text.rows_not_kept;
    return out;
}

PasteOutcome type_paste(std::string_view bytes, bool prompt_waiting, std::size_t entries,
                        std::size_t typed)
{
    return type_paste(read_text(bytes), prompt_waiting, entries, typed);
}

void PasteOutcome::count_cuts(std::span<const gfx::RowText> rows, std::size_t first_row)
{
    // Started afresh, so that counting again for a later showing of the table does not add to the
    // last count.
    fields_cut = 0;
    for (std::size_t i = 0; i < typed.size() && first_row + i < rows.size(); ++i) {
        const gfx::RowText& stored = rows[first_row + i];
        for (std::size_t f = 0; f < typed[i].size(); ++f) {
            if (stored.fields[f].size() >= typed[i][f].size())
                continue;
            // Only the first cut is spelled out; its row number counts from the paste's first row,
            // not the table's.
            if (fields_cut++ == 0) {
                std::string was, kept;
                for (const char c : typed[i][f])
                    append_cp866_as_utf8(static_cast<std::uint8_t>(c), was);
                for (const char c : stored.fields[f])
                    append_cp866_as_utf8(static_cast<std::uint8_t>(c), kept);
                first_cut = "row " + std::to_string(i + 1) + ", " + std::string(heading_fields[f]) + " \"" +
                            was + "\" to \"" + kept + "\"";
            }
        }
    }
}

std::string PasteOutcome::changes() const
{
    std::string out;
    const auto add = [&](const std::string& part) {
        if (!out.empty())
            out += "; ";
        out += part;
    };
    if (!read_as.empty())
        add("read as " + read_as);
    if (heading_skipped)
        add("heading line skipped");
    if (replaced > 0)
        add(counted(replaced, "character", "characters") + " not in code page 866 became ?");
    if (fields_cut > 0)
        add(counted(fields_cut, "field", "fields") + " cut to fit (" + first_cut + ")");
    if (rows_left_out > 0)
        add(counted(rows_left_out, "row", "rows") + " left out: the table is full");
    if (characters_left_out > 0)
        add(counted(characters_left_out, "character", "characters") + " left out: a line takes " +
            std::to_string(line_capacity));
    return out;
}

std::string PasteOutcome::losses() const
{
    std::string out;
    if (rows_left_out > 0)
        out = "left " + counted(rows_left_out, "row", "rows") + " out";
    if (fields_cut > 0)
        out += (out.empty() ? "cut " : " and cut ") + counted(fields_cut, "field", "fields");
    return out;
}

std::string PasteOutcome::message() const
{
    // Returns before changes() is asked, so the encoding and a skipped heading go unmentioned when
    // the full table took nothing.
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
