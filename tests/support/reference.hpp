// Expected pictures, painted straight from the font's bits without the
// drawing calls: what a text in a colour at a screen position must look like,
// and where the list shows the table's entries.
#pragma once

#include "graphics/font.hpp"
#include "graphics/surface.hpp"
#include "record/record.hpp"

#include <array>
#include <cstdint>
#include <string_view>

namespace testing_support {

// Calls paint(x, y) for each set pixel of the glyphs of `text` drawn with its
// top-left at (x, y), 8 pixels a character, that lies inside `cut`.
template <class Paint>
void for_each_glyph_pixel(std::string_view text, int x, int y, const gfx::Rect& cut, Paint&& paint)
{
    for (std::size_t k = 0; k < text.size(); ++k) {
        const gfx::Glyph& glyph = gfx::font8x8[static_cast<unsigned char>(text[k])];
        const int left = x + gfx::glyph_width * static_cast<int>(k);
        for (int row = 0; row < gfx::glyph_height; ++row)
            for (int col = 0; col < gfx::glyph_width; ++col)
                if ((glyph[row] & (0x80 >> col)) && cut.contains(left + col, y + row))
                    paint(left + col, y + row);
    }
}

// Paints the set pixels of each glyph of `text` at screen (x, y) over what
// `s` holds.
void stamp(gfx::Surface& s, int x, int y, std::string_view text, std::uint8_t colour);

// Where the list shows a table entry: the left edge of each of its six fields,
// and the top of the row of entry `index` (from 0).
constexpr std::array<int, 6> field_left = {0, 70, 200, 320, 420, 520};
constexpr int entry_top(int index) { return 40 + 10 * index; }

// The six fields of an entry in column order: num, name, godn, garant,
// proiz, temper.
using EntryFields = std::array<const char*, 6>;
EntryFields fields_of(const ONE& entry);
// An entry holding `fields`; throws std::length_error for a field that does
// not fit with its terminating zero.
ONE entry_with(const EntryFields& fields);

// Paints the six fields of the entry shown at row `index` over what `s` holds.
void stamp_entry(gfx::Surface& s, int index, const EntryFields& fields, std::uint8_t colour);

}  // namespace testing_support
