// Heading lines as shops' spreadsheets have them, and first lines that are
// entries however much they look like one.
#include "frontends/text/heading.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The samples set the threshold between two heading words and three. The words may stand in any
// order and beside cells that are none: "5", "Срок", "Товар", "Номер" is a heading. Spaces around
// a word do not count, and a line with no cells is an entry.
TEST(Headings, FirstLinesTakenForHeadingsOrEntries)
{
    const struct {
        std::vector<std::string> cells;
        bool heading;
    } cases[] = {
        {{"Num", "Name", "Godn", "Garant", "Proiz", "Temperature"}, true},
        {{"NUM", "name", "GODN", "garant", "PROIZ", "temperature"}, true},
        {{"№", "Наименование", "Срок", "Гарантия", "Производитель", "Темп."}, true},
        {{"№", "НАИМЕНОВАНИЕ", "Срок годности", "", "", ""}, true},
        {{" Номер ", "Товар", "Срок", "Гарантия"}, true},
        {{"No.", "Name", "Shelf life", "Warranty", "Producer", "Temp."}, true},
        {{"1", "Название", "Срок"}, false},  // two words only
        {{"1", "Молоко", "10д", "2н", "Ромашка", "+4"}, false},
        {{"5", "Срок", "Товар", "Номер", "", ""}, true},
        {{"Товары", "Сроки", "Гарантии"}, false},  // not the words themselves
        {{}, false},
    };
    for (const auto& c : cases) {
        // Brackets show empty cells and outer spaces in a failure's message.
        std::string shown;
        for (const std::string& cell : c.cells)
            shown += "[" + cell + "]";
        EXPECT_EQ(frontends::is_heading(c.cells), c.heading) << shown;
    }
}

// One list serves both outcomes: each word must be recognised except "Ёмкость". Cyrillic case must
// be folded too, and a stop at the end is optional.
TEST(Headings, EachWordInAnyCaseWithOrWithoutItsStop)
{
    for (const char* word : {"Температура", "ТЕМП.", "темп", "Срок Годности", "Изготовитель.",
                             "Ёмкость" /* not one */})
        EXPECT_EQ(frontends::is_heading_word(word), std::string(word) != "Ёмкость") << word;
}

}  // namespace
