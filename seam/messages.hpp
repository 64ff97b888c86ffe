// What the program tells the user beside the picture: messages, and for front
// ends that mirror the screen as text (a screen reader's view of the page) the
// prompt being asked, the table's rows and whether the table is saved. The
// program says these through the calls below; they reach the attached front
// end as plain text, so that no front end reads the program's own data.
// It is all of the seam the program's code below catalogue/ sees: the one
// thing it asks back is whether the keys are an earlier session's.
#pragma once

#include <array>
#include <span>
#include <string_view>

namespace gfx {

// Tells the user something: `text` alone as one line on standard error
// (unless the front end is quiet: keys given again, whose messages were said
// when they were typed), and the front end, which shows it with `reason` in
// parentheses after it when one is given ("Cannot open output file.
// (Read-only file system)").
void show_message(std::string_view text, std::string_view reason = {});

// The prompt now asked on the entry line ("Enter num:"); empty once answered.
void show_prompt(std::string_view prompt);

// The line typed after the prompt as it stands, code page 866 bytes: given
// when the prompt starts (empty) and whenever a key changes it.
void show_typed(std::string_view line);

// One table row as drawn: the six fields in column order, code page 866 bytes.
struct RowText {
    std::array<std::string_view, 6> fields;
};
// Every row of the table, given at each redraw of the table.
void show_table(std::span<const RowText> rows);

// Whether the table differs from what the last save wrote (a fresh, empty
// table counts as saved).
void show_unsaved(bool unsaved);

// A save wrote `file` (in the current directory) and it now stands whole.
void show_saved(std::string_view file);

// Whether the keys now given are an earlier session's, replayed to bring it
// back (the attached front end says so): a save then writes nothing.
bool keys_replayed();

}  // namespace gfx
