// The table as text, for the clipboard and for files: UTF-8, a heading line,
// then one line a row, fields separated by TABs, LF line ends, a final LF.
#pragma once

#include "seam/messages.hpp"

#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace frontends {

inline constexpr std::array<std::string_view, 6> heading_fields = {
    "Num", "Name", "Godn", "Garant", "Proiz", "Temperature"};

// The rows (code page 866 fields) in the text form; an empty table gives the
// heading line alone.
std::string table_as_text(std::span<const gfx::RowText> rows);

// What a front end says after a copy: "Copied 12 entries", "Copied 1
// entry", "Copied no entries".
std::string copied_message(std::size_t entries);

// The table's rows as the program last showed them, kept for a copy or an
// export after the call that gave them has returned. Keeping them again
// reuses the storage, so a redraw allocates only when the table grew.
class KeptTable {
public:
    void keep(std::span<const gfx::RowText> rows);
    std::size_t entries() const { return count_; }
    std::string text() const;

private:
    std::vector<std::array<std::string, 6>> rows_;
    std::size_t count_ = 0;
};

}  // namespace frontends
