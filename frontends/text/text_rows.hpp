// The rows of a pasted or imported text: TSV, or CSV with ';' or ',' as its
// first line uses, both with RFC 4180 quotes. Our own small reader, shared by
// the window and the page.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace frontends {

using TextRow = std::array<std::string, 6>;

// The rows of `text` (cleaned: LF line ends, no control characters but TAB).
// Fields split at TABs when the first line holds a TAB outside quotes; else
// at ';' when it holds one outside quotes, else at ','. A field that starts
// with '"' is quoted: "" in it is one '"', a separator or a line end in it
// is kept (the line end, and any TAB, as a space) and what follows the
// closing quote up to the separator is kept as it stands. A first row equal
// to the heading (any case) is skipped; missing fields are empty, extra
// fields are dropped, and so are empty lines.
std::vector<TextRow> read_rows(std::string_view text);

}  // namespace frontends
