// The texts the window hands its accessible tree: each part marked changed
// only when it changed, a message new each time it is given, only the parts
// asked for copied, nothing allocated per key; and what the reader gets of
// them: UTF-8 through the program's code page 866 table, the locale, the
// change of the typed line.
#include "frontends/sdl/accessible/accessible_texts.hpp"
#include "frontends/sdl/accessible/speakable_text.hpp"
#include "tests/support/replaced_new.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace frontends::accessible;

// Only the number and the name vary; the other four cells are fixed, so two rows differ just where
// a test means them to. The number is column 0 and the name column 1, which is why table[0][1]
// further down reads "Milk".
gfx::RowText row(const char* num, const char* name)
{
    return {{num, name, "10d", "2w", "Dairy", "+4"}};
}

TEST(AccessibleTexts, APartIsChangedOnlyWhenItChanged)
{
    // Each setter compares with what the block holds, stores the new value and returns the part's
    // bit, or 0 if nothing differed. The bits can be joined into a mask for copy_parts.
    Texts texts;
    EXPECT_EQ(texts.set_prompt("Enter num:"), part_prompt);
    EXPECT_EQ(texts.set_prompt("Enter num:"), 0u);
    EXPECT_EQ(texts.set_typed("1"), part_typed);
    EXPECT_EQ(texts.set_typed("1"), 0u);
    const std::vector<gfx::RowText> rows = {row("1", "Milk"), row("2", "Tea")};
    EXPECT_EQ(texts.set_table(rows), part_table);
    EXPECT_EQ(texts.set_table(rows), 0u);
    // Rows are compared place by place, so a mere re-sort has to count as a change.
    const std::vector<gfx::RowText> sorted = {row("2", "Tea"), row("1", "Milk")};
    EXPECT_EQ(texts.set_table(sorted), part_table) << "the same rows in another order";
    // The one row left equals the first row already held, so only the row count tells the two
    // tables apart.
    EXPECT_EQ(texts.set_table({sorted.data(), 1}), part_table) << "a row fewer";
    EXPECT_EQ(texts.set_unsaved(true), part_unsaved);
    EXPECT_EQ(texts.set_unsaved(true), 0u);
    EXPECT_EQ(texts.set_focused(true), part_focus);
    EXPECT_EQ(texts.set_focused(true), 0u);
    Geometry at{10, 20, 960, 720, 10, 20, 960, 720};
    EXPECT_EQ(texts.set_geometry(at), part_geometry);
    EXPECT_EQ(texts.set_geometry(at), 0u);
    // One differing field is enough. The block keeps its own copy of the geometry: altering this
    // variable afterwards must still show up as a difference.
    at.picture_width = 640;
    EXPECT_EQ(texts.set_geometry(at), part_geometry);
}

TEST(AccessibleTexts, AMessageIsNewEachTimeItIsGiven)
{
    Texts texts;
    EXPECT_EQ(texts.show_message({}), 0u) << "no message goes when none stands";
    EXPECT_EQ(texts.show_message("The table is full."), part_message);
    // The text can't tell a repeated message from the one that stands, so the number has to move
    // with each message shown.
    const std::uint32_t first = texts.message_number;
    EXPECT_EQ(texts.show_message("The table is full."), part_message);
    EXPECT_NE(texts.message_number, first) << "the same words again are a new message";
    // Clearing is a change only while a message stands; the same call on the fresh block above
    // gave 0.
    EXPECT_EQ(texts.show_message({}), part_message);
    EXPECT_EQ(texts.message.view(), "");
}

TEST(AccessibleTexts, ALongTextIsCutToItsBlock)
{
    Texts texts;
    const std::string long_line(500, 'x');
    texts.set_prompt(long_line);
    texts.show_message(long_line);
    // One byte of each block is never text, so a block of n bytes shows at most n - 1. The line is
    // ASCII, so the cut can't fall inside a character here.
    EXPECT_EQ(texts.prompt.view(), long_line.substr(0, texts.prompt.bytes.size() - 1));
    EXPECT_EQ(texts.message.view(), long_line.substr(0, texts.message.bytes.size() - 1));
    const std::vector<gfx::RowText> rows(50, row("1", "Milk"));
    texts.set_table(rows);
    EXPECT_EQ(texts.rows, max_rows);
}

TEST(AccessibleTexts, OnlyThePartsAskedForAreCopied)
{
    Texts from;
    from.set_prompt("Enter name:");
    from.set_typed("Mi");
    const std::vector<gfx::RowText> rows = {row("1", "Milk")};
    from.set_table(rows);
    from.show_message("Saved");
    Texts to;
    // The source has four parts filled and the mask names two; the prompt and the message must
    // stay empty in the target. The row count travels with the table.
    to.copy_parts(from, part_typed | part_table);
    EXPECT_EQ(to.typed.view(), "Mi");
    EXPECT_EQ(to.rows, 1u);
    EXPECT_EQ(to.table[0][1].view(), "Milk");
    EXPECT_EQ(to.prompt.view(), "");
    EXPECT_EQ(to.message.view(), "");
}

TEST(AccessibleTexts, NothingIsAllocatedPerKey)
{
    Texts texts;
    const std::vector<gfx::RowText> rows(35, row("1", "Milk"));
    std::string line;
    // The rows are built before counting starts, since making them allocates and isn't part of
    // handling a key.
    testing_support::allocations = 0;
    testing_support::counting_allocations = true;
    for (int key = 0; key < 30; ++key) {
        // Prompt and message alternate and the typed line grows by one letter a turn (key 3 gives
        // "abc"), so the storing paths run, not just the comparisons.
        texts.set_prompt(key % 2 ? "Enter num:" : "Enter name:");
        texts.set_typed(std::string_view("abcdefghijklmnopqrstuvwxyzABCD", key));
        texts.set_table(rows);
        texts.show_message(key % 2 ? "The table is full." : "");
        // Made anew each turn, so constructing a block and copying all its parts are counted too.
        Texts copy;
        copy.copy_parts(texts, all_parts);
    }
    // Switched off before the check, so that whatever the test framework allocates isn't counted.
    testing_support::counting_allocations = false;
    EXPECT_EQ(testing_support::allocations, 0);
}

TEST(SpeakableText, CodePage866IsReadAsUtf8)
{
    struct Case {
        std::string cp866, utf8;
    };
    // The result can be longer than the input: the six bytes of "Молоко" become twelve, and a
    // line-drawing byte becomes three.
    const Case cases[] = {
        {"Enter num:", "Enter num:"},
        {"\x8C\xAE\xAB\xAE\xAA\xAE", "Молоко"},
        {"\xF0\xF1", "Ёё"},
        {"\xC4\xB3", "─│"},
        {"+4\xF8", "+4°"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cp866_to_utf8(c.cp866), c.utf8) << c.utf8;
}

TEST(SpeakableText, CyrillicIsReadInRussian)
{
    struct Case {
        const char* utf8;
        const char* locale;
    };
    // One Cyrillic letter among digits or spaces is enough for "ru"; being outside ASCII is not,
    // as é and the degree sign show. Empty text falls to "en".
    const Case cases[] = {
        {"Milk", "en"}, {"Молоко", "ru"}, {"2 л молока", "ru"}, {"Ёлка", "ru"},
        {"Café", "en"}, {"+4°", "en"},    {"", "en"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(locale_of(c.utf8), c.locale) << c.utf8;
}

TEST(SpeakableText, TheTypedLineChangesAtItsEnd)
{
    struct Case {
        const char *before, *after;
        int at;
        const char *removed, *inserted;
        int removed_characters, inserted_characters;
    };
    // The common beginning is kept; the rest of the old line is removed and the rest of the new
    // one inserted. Positions and counts are in characters, not bytes: "Мо" to "Мол" changes at 2,
    // though four bytes precede it. In "Мо" to "Мп" three bytes agree, so the start must step back
    // to byte 2, character 1.
    const Case cases[] = {
        {"", "a", 0, "", "a", 0, 1},
        {"Mi", "Mil", 2, "", "l", 0, 1},
        {"Mil", "Mi", 2, "l", "", 1, 0},
        {"Мо", "Мол", 2, "", "л", 0, 1},
        {"Мол", "Мо", 2, "л", "", 1, 0},
        // Two letters of one lead byte: the change starts at the letter.
        {"Мо", "Мп", 1, "о", "п", 1, 1},
        {"abc", "", 0, "abc", "", 3, 0},
        {"same", "same", 4, "", "", 0, 0},
    };
    for (const Case& c : cases) {
        const TextChange change = text_change(c.before, c.after);
        EXPECT_EQ(change.at, c.at) << c.before << " -> " << c.after;
        EXPECT_EQ(change.removed, c.removed) << c.before << " -> " << c.after;
        EXPECT_EQ(change.inserted, c.inserted) << c.before << " -> " << c.after;
        EXPECT_EQ(change.removed_characters, c.removed_characters) << c.before << " -> " << c.after;
        EXPECT_EQ(change.inserted_characters, c.inserted_characters) << c.before << " -> " << c.after;
    }
}

}  // namespace
