// Where the screen draws what the accessible tree tells, in the screen's own
// 640 x 480 pixels, so that a screen reader's review finds each thing where
// it is seen. Kept in step with screen/ by tests/frontends/sdl's
// screen_places_test, which reads them off a drawn screen.
#pragma once

#include <cstddef>

namespace frontends::accessible {

struct Place {
    int x = 0, y = 0, width = 0, height = 0;
};

inline constexpr int glyph_size = 8;

// The table's headings (row -1) and rows: column `column` of row `row`.
Place cell_place(int row, std::size_t column);
// The prompt ("Enter num:") of `characters` characters.
Place prompt_place(std::size_t characters);
// Character `index` of the line being typed.
Place typed_character_place(std::size_t index);
// The table's rows area, headings included, for `rows` rows.
Place table_place(std::size_t rows);

}  // namespace frontends::accessible
