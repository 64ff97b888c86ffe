// What a pasted text types, decided when the program takes it: into the
// waiting prompt, its first line; else each row an entry, N and its six
// fields each ended by Enter, as far as the table has room.
#pragma once

#include "frontends/text/text_rows.hpp"
#include "seam/messages.hpp"

#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace frontends {

struct PasteOutcome {
    std::string codes;            // the key codes to type, in order
    bool into_prompt = false;
    std::size_t entries = 0;      // rows typed as entries
    std::size_t characters = 0;   // characters typed into the prompt
    std::size_t replaced = 0;     // characters not in code page 866, typed as "?"
    std::size_t rows_left_out = 0;       // no room in the table
    std::size_t characters_left_out = 0; // past the end of the prompt's line
    std::string read_as;          // the encoding recognised, when not UTF-8
    bool heading_skipped = false;
    // The code page 866 codes typed for each entry's six fields.
    std::vector<std::array<std::string, 6>> typed;
    // Fields the table keeps shorter than they were typed, and the first
    // of them ('row 10, Num "10" to "1"'), once the table has shown them.
    std::size_t fields_cut = 0;
    std::string first_cut;

    // Counts the fields cut: `rows` is the table as the program shows it,
    // the paste's entries from `first_row` on. What the table keeps is
    // told by the program alone (its fields' sizes are its own).
    void count_cuts(std::span<const gfx::RowText> rows, std::size_t first_row);

    // "Pasted 12 entries; read as Windows-1251; heading line skipped; 3
    // characters not in code page 866 became ?; 4 rows left out: the table
    // is full", "Pasted no entries: the table is full".
    std::string message() const;
    // What was left out or changed alone ("4 rows left out: the table is
    // full"), empty when nothing was.
    std::string changes() const;
    // What of the text the table did not take ("left 16 rows out", "cut 62
    // fields", "left 16 rows out and cut 62 fields"), so that the file it
    // came from is not written over with less; empty when it took all.
    std::string losses() const;
};

// `text` as read (text_rows.hpp); `entries` the table's entries now;
// `typed` the characters the waiting prompt's line holds already. Each field
// is normalised alone, and only those of the rows typed.
PasteOutcome type_paste(const ReadText& text, bool prompt_waiting, std::size_t entries,
                        std::size_t typed = 0);
// The same of the bytes as they came (read here).
PasteOutcome type_paste(std::string_view bytes, bool prompt_waiting, std::size_t entries,
                        std::size_t typed = 0);

}  // namespace frontends
