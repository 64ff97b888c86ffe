#include "frontends/sdl/accessible/screen_places.hpp"

#include <array>

namespace frontends::accessible {
namespace {

// As screen/ draws them: the columns' x, the headings' y, the first row's y
// and the rows' spacing, the prompt's and the typed line's y.
constexpr std::array<int, 7> column_x = {0, 70, 200, 320, 420, 520, 640};
constexpr int headings_y = 25;
constexpr int first_row_y = 40;
constexpr int row_spacing = 10;
constexpr int prompt_y = 420;
constexpr int typed_y = 460;
constexpr int typed_cell_width = 10;  // character k at x = 10 * (k + 1)

}  // namespace

Place cell_place(int row, std::size_t column)
{
    const int y = row < 0 ? headings_y : first_row_y + row_spacing * row;
    return {column_x[column], y, column_x[column + 1] - column_x[column], glyph_size};
}

Place prompt_place(std::size_t characters)
{
    return {0, prompt_y, glyph_size * static_cast<int>(characters), glyph_size};
}

Place typed_character_place(std::size_t index)
{
    return {typed_cell_width * (static_cast<int>(index) + 1), typed_y, glyph_size, glyph_size};
}

Place table_place(std::size_t rows)
{
    const int bottom = first_row_y + row_spacing * static_cast<int>(rows);
    return {0, headings_y, column_x.back(), bottom - headings_y};
}

}  // namespace frontends::accessible
