// The three sorts: the order they leave for each of their fields, whole
// entries moving together, and the redraw in the colour that was current.
#include "record/record.hpp"
#include "graphics/graphics.hpp"
#include "graphics/test_hook.hpp"
#include "screen/screen.hpp"
#include "editing/editing.hpp"
#include "tests/support/program_fixture.hpp"
#include "tests/support/reference.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

using testing_support::fields_of;
using testing_support::stamp_entry;

template <std::size_t size>
void put(char (&field)[size], const std::string& text)
{
    ASSERT_LT(text.size(), size) << text;
    std::memcpy(field, text.c_str(), text.size() + 1);
}

struct Command {
    const char* name;
    void (*run)();
    void (*set_key)(ONE&, const std::string&);
};

const Command commands[] = {
    {"sortings (name)", sortings, [](ONE& e, const std::string& t) { put(e.name, t); }},
    {"sortings1 (godn)", sortings1, [](ONE& e, const std::string& t) { put(e.godn, t); }},
    {"sortings2 (garant)", sortings2, [](ONE& e, const std::string& t) { put(e.garant, t); }},
};

// Entry `id` of a case: every field names it, and the two fields not sorted on
// fall as the id rises, so a sort on the wrong field reverses the table.
ONE entry(int id, const Command& c, const std::string& key)
{
    ONE e{};
    const std::string falling = {static_cast<char>('z' - id / 10), static_cast<char>('9' - id % 10)};
    put(e.num, std::string(1, static_cast<char>('A' + id)));
    put(e.name, "n" + falling);
    put(e.godn, falling);
    put(e.garant, "g" + falling);
    put(e.proiz, "p" + std::to_string(id));
    put(e.temper, std::to_string(id));
    c.set_key(e, key);
    return e;
}

struct Case {
    const char* what;
    std::vector<std::string> keys;  // the sorted field, entry by entry
    std::vector<int> order;         // the ids as the sort leaves them
};

std::vector<Case> cases()
{
    std::vector<Case> out = {
        {"ties keep their order", {"m", "k", "m", "k", "m"}, {1, 3, 0, 2, 4}},
        {"upper case before lower case", {"b", "B", "a", "A"}, {3, 1, 2, 0}},
        {"bytes from 128 up after ASCII", {"\xa0", "z", "\x80", "~", "A", "\xff"}, {4, 1, 3, 2, 0, 5}},
        {"text, not numbers", {"9", "12", "100", "10"}, {3, 2, 1, 0}},
        {"the empty field first, a beginning before the whole", {"ab", "", "a", "", "b"}, {1, 3, 2, 0, 4}},
        {"already sorted", {"a", "b", "b", "c"}, {0, 1, 2, 3}},
        {"no entries", {}, {}},
        {"one entry", {"z"}, {0}},
    };
    // A full table in falling order with pairs of equal fields.
    Case full{"a full table, falling, in pairs", {}, {}};
    for (int i = 0; i < table_size; ++i)
        full.keys.push_back(std::string(1, static_cast<char>('r' - i / 2)));
    // Pairs (0, 1), (2, 3) ... share a key; 34 is alone with the smallest.
    full.order.push_back(34);
    for (int i = 32; i >= 0; i -= 2) {
        full.order.push_back(i);
        full.order.push_back(i + 1);
    }
    out.push_back(full);
    return out;
}

class SortTest : public testing_support::ProgramTest {};

TEST_F(SortTest, EachSortLeavesItsFieldInAscendingByteOrder)
{
    for (const Command& c : commands) {
        for (const Case& k : cases()) {
            reset_record_table();
            for (size_t i = 0; i < k.keys.size(); ++i)
                list[i] = entry(static_cast<int>(i), c, k.keys[i]);
            number = static_cast<std::int16_t>(k.keys.size());

            c.run();

            ONE expected[table_size] = {};
            for (size_t i = 0; i < k.order.size(); ++i)
                expected[i] = entry(k.order[i], c, k.keys[static_cast<size_t>(k.order[i])]);
            std::string got;
            for (int i = 0; i < number; ++i)
                got += std::string(list[i].proiz) + " ";
            EXPECT_EQ(number, static_cast<int>(k.keys.size())) << c.name << ", " << k.what;
            EXPECT_EQ(std::memcmp(expected, list, sizeof list), 0)
                << c.name << ", " << k.what << ": order " << got;
        }
    }
}

TEST_F(SortTest, RedrawsTheTableInTheColourThatWasCurrent)
{
    const std::vector<std::string> keys = {"Pear", "Fig", "Apl"};
    for (const Command& c : commands) {
        for (const int colour : {15, 3}) {
            reset_record_table();
            initgr();
            for (size_t i = 0; i < keys.size(); ++i)
                list[i] = entry(static_cast<int>(i), c, keys[i]);
            number = 3;
            // Something on every row of the screen, so that what is cleared
            // and what is kept both show.
            setviewport(0, 0, 639, 479, 1);
            setcolor(5);
            for (int y = 0; y < 480; y += 4)
                outtextxy(0, y, "################################################################################");
            setcolor(colour);

            gfx::Surface expected = screen();
            for (int y = 40; y <= 430; ++y)
                for (int x = 0; x < 640; ++x)
                    expected.plot(x, y, 0);
            for (int row = 0; row < 3; ++row) {
                const ONE e = entry(2 - row, c, keys[static_cast<size_t>(2 - row)]);
                stamp_entry(expected, row, fields_of(e), static_cast<std::uint8_t>(colour));
            }

            c.run();

            EXPECT_EQ(gfx::drawing_state().colour, colour) << c.name;
            bool same = true;
            for (int y = 0; y < 480 && same; ++y)
                for (int x = 0; x < 640 && same; ++x)
                    if (screen().at(x, y) != expected.at(x, y)) {
                        same = false;
                        const int top = std::max(0, y - 1), bottom = std::min(479, y + 9);
                        ADD_FAILURE() << c.name << ", colour " << colour << ": first difference at " << x
                                      << "," << y << ":\n"
                                      << picture(0, top, 639, bottom) << "expected\n"
                                      << picture(expected, 0, top, 639, bottom);
                    }
        }
    }
}

}  // namespace
