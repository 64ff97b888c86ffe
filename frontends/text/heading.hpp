// Whether a text's first line is a heading rather than an entry. People
// keep the heading their spreadsheet has, in English or in Russian, and
// seldom spell it as the program's export does: a line at least three of
// whose cells are heading words (in any case, a final "." aside, as in
// "Темп.") is taken for one. Columns are still taken by their position.
#pragma once

#include <span>
#include <string>

namespace frontends {

inline constexpr std::size_t heading_words_needed = 3;

// `cells`: the line's fields, UTF-8 (after NFC).
bool is_heading(std::span<const std::string> cells);

// Whether one cell is a heading word.
bool is_heading_word(std::string_view cell);

}  // namespace frontends
