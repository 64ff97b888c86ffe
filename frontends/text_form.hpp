// The table as text, for the clipboard and for files: UTF-8, a heading line,
// then one line a row, fields separated by TABs, LF line ends, a final LF.
#pragma once

#include "graphics/messages.hpp"

#include <array>
#include <span>
#include <string>
#include <string_view>

namespace frontends {

inline constexpr std::array<std::string_view, 6> heading_fields = {
    "Num", "Name", "Godn", "Garant", "Proiz", "Temperature"};

// The rows (code page 866 fields) in the text form; an empty table gives the
// heading line alone.
std::string table_as_text(std::span<const gfx::RowText> rows);

}  // namespace frontends
