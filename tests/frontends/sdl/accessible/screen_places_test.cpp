// The places the accessible tree gives its cells, prompt and typed
// characters, read off a screen the program drew: each text's glyphs begin
// in its place's first cell and lie within its rows, so a screen reader's
// review points where the text is seen.
#include "frontends/sdl/accessible/accessible_texts.hpp"
#include "frontends/sdl/accessible/screen_places.hpp"
#include "tests/support/program_fixture.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

using namespace frontends::accessible;
using testing_support::ProgramTest;

constexpr std::uint8_t text_colour = 14;  // yellow: headings, rows, prompts, typed text

class ScreenPlaces : public ProgramTest {
protected:
    // Whether any pixel of [left, right) x [top, bottom) is of the text's colour.
    bool inked(int left, int top, int right, int bottom) const
    {
        for (int y = std::max(top, 0); y < std::min(bottom, 480); ++y)
            for (int x = std::max(left, 0); x < std::min(right, 640); ++x)
                if (screen().at(x, y) == text_colour)
                    return true;
        return false;
    }

    // A text of `characters` characters drawn at `place`: ink in its first
    // character's cell, none in the rows just above and below it, none just
    // before it, none past its last character.
    void expect_drawn_at(const Place& place, int characters, const std::string& what) const
    {
        EXPECT_TRUE(inked(place.x, place.y, place.x + glyph_size, place.y + glyph_size))
            << what << ": nothing drawn in its first cell";
        const int right = place.x + glyph_size * characters;
        EXPECT_FALSE(inked(place.x, place.y - 2, right, place.y)) << what << ": drawn above its place";
        EXPECT_FALSE(inked(place.x, place.y + glyph_size, right, place.y + glyph_size + 2))
            << what << ": drawn below its place";
        EXPECT_FALSE(inked(place.x - 3, place.y, place.x, place.y + glyph_size))
            << what << ": drawn left of its place";
        EXPECT_FALSE(inked(right, place.y, right + 3, place.y + glyph_size))
            << what << ": drawn right of its place";
        EXPECT_LE(right, place.x + place.width) << what << ": longer than its place";
    }
};

// Fields as wide as a column leaves room for, in every row.
const char* const fields[2][columns] = {{"7", "Milk", "10d", "2w", "Dairy", "+4"},
                                        {"8", "Rye bread", "5d", "1w", "Mill", "18"}};

TEST_F(ScreenPlaces, CellsAndHeadingsLieWhereTheScreenDrawsThem)
{
    std::string keys;
    for (const auto& entry : fields) {
        keys += "n";
        for (const char* field : entry)
            keys += std::string(field) + "\r";
    }
    run_session(keys);
    const char* const headings[columns] = {"Num", "Name", "Godn", "Garant", "Proiz", "Temperature"};
    for (std::size_t c = 0; c < columns; ++c) {
        expect_drawn_at(cell_place(-1, c), static_cast<int>(std::string(headings[c]).size()),
                        std::string("heading ") + headings[c]);
        for (int r = 0; r < 2; ++r)
            expect_drawn_at(cell_place(r, c), static_cast<int>(std::string(fields[r][c]).size()),
                            "row " + std::to_string(r) + " " + fields[r][c]);
    }
    const Place table = table_place(2);
    const Place last = cell_place(1, columns - 1);
    EXPECT_EQ(table.y, cell_place(-1, 0).y);
    EXPECT_EQ(table.y + table.height, last.y + 10) << "the table ends a row below its last";
}

TEST_F(ScreenPlaces, ThePromptAndTheTypedCharactersLieWhereTheyAreDrawn)
{
    const std::string typed = "Tea";
    run_session("n" + typed);  // the keys run out while "Enter num:" waits
    expect_drawn_at(prompt_place(10), 10, "Enter num:");
    for (std::size_t k = 0; k < typed.size(); ++k)
        EXPECT_TRUE(inked(typed_character_place(k).x, typed_character_place(k).y,
                          typed_character_place(k).x + glyph_size,
                          typed_character_place(k).y + glyph_size))
            << "typed character " << k;
}

}  // namespace
