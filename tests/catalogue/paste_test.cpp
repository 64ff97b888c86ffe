// A paste reaches the program as the converted text typed by hand would:
// the same screen and table, decided when the program takes it.
#include "catalogue/commands.hpp"
#include "frontends/keys/key_queue.hpp"
#include "frontends/text/text_form.hpp"
#include "graphics/graphics.hpp"
#include "graphics/test_hook.hpp"
#include "tests/support/program_fixture.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using frontends::KeyQueue;

// A front end of the key queue alone, as the window and the page use it.
class QueuedKeys final : public gfx::Frontend {
public:
    std::optional<std::uint8_t> wait_key(const gfx::Surface&) override
    {
        while (const std::optional<KeyQueue::Next> next = queue.pop()) {
            if (next->kind == KeyQueue::Next::Kind::key)
                return next->value;
            if (next->kind == KeyQueue::Next::Kind::message)
                pasted.emplace_back(queue.message());
        }
        return std::nullopt;
    }
    void show_message(std::string_view text, std::string_view) override
    {
        program_messages.emplace_back(text);
    }
    void show_prompt(std::string_view prompt) override { queue.prompt_shown(!prompt.empty()); }
    void show_typed(std::string_view line) override { queue.typed_shown(line.size()); }
    void show_table(std::span<const gfx::RowText> rows) override
    {
        queue.table_shown(rows);
        table.keep(rows);
    }

    KeyQueue queue;
    frontends::KeptTable table;
    std::vector<std::string> pasted, program_messages;
};

class Paste : public testing_support::ProgramTest {
protected:
    // Runs the program on what was queued; the last picture is kept.
    void run(QueuedKeys& keys)
    {
        gfx::attach_frontend(&keys);
        gfx::Surface last;
        // The picture is copied as graphics close and put back at the end of run, so that screen()
        // still shows it after the program has returned.
        gfx::on_closegraph([&last](const gfx::Surface& s) { last = s; });
        catalogue_main();
        // Both hooks refer to locals, this function's and the caller's, and must be gone before
        // those are.
        gfx::on_closegraph(nullptr);
        gfx::attach_frontend(nullptr);
        gfx::replace_screen_for_test(last);
    }

    // The table's text and the screen after typing `codes` by hand.
    std::string typed_by_hand(const std::string& codes, gfx::Surface& screen_after)
    {
        // A second SetUp in the same test, so that the typed session does not start from what the
        // pasted one left.
        SetUp();
        QueuedKeys keys;
        // Where char is signed, a code such as \x97 is negative; the cast makes it the key 151.
        for (const char c : codes)
            keys.queue.push_key(static_cast<std::uint8_t>(c));
        run(keys);
        screen_after = screen();
        return keys.table.text();
    }

    void queue_text(QueuedKeys& keys, const std::string& codes)
    {
        for (const char c : codes)
            keys.queue.push_key(static_cast<std::uint8_t>(c));
    }
};

// The keys that add one entry: {"1", "Jam", "", "", "", ""} gives n, 1, Enter, Jam and five
// Enters. All six fields must be given, even empty ones, or the keys that follow would answer the
// prompts still open.
std::string entry(const std::vector<std::string>& fields)
{
    std::string keys = "n";
    for (const std::string& f : fields)
        keys += f + "\r";
    return keys;
}

TEST_F(Paste, RowsGiveTheScreenAndTableOfTheConvertedKeysTypedByHand)
{
    QueuedKeys keys;
    queue_text(keys, entry({"1", "Jam", "", "", "", ""}));
    // The heading row makes no entry, the row of bare semicolons makes an empty one, and the short
    // last row gets empty fields for the rest. A doubled quote stands for one, and the line break
    // inside quotes becomes a space.
    keys.queue.push_paste("num;name;godn;garant;proiz;temperature\r\n"
                          "2;\"Чай \"\"Ёлка\"\", 100 г\";1y;6m;Crème Co;+5\r\n"
                          ";;;;;\r\n"
                          "3;\"two\nlines\";€\r\n");
    // Queued behind the paste, this Q must find all the pasted rows entered, or the table would
    // not come out sorted.
    queue_text(keys, "q");
    run(keys);
    // Taken now, because typed_by_hand runs another session and replaces the screen.
    const gfx::Surface pasted_screen = screen();
    // Only the euro sign counts as lost: the accented e in the third field from the end of its row
    // turns into a plain e and is not reported.
    EXPECT_EQ(keys.pasted,
              std::vector<std::string>{"Pasted 3 entries; 1 character not in code page 866 became ?"});
    EXPECT_TRUE(keys.program_messages.empty());

    gfx::Surface typed_screen;
    const std::string typed = typed_by_hand(
        entry({"1", "Jam", "", "", "", ""}) +
            entry({"2", "\x97\xA0\xA9 \"\xF0\xAB\xAA\xA0\", 100 \xA3", "1y", "6m", "Creme Co", "+5"}) +
            entry({"", "", "", "", "", ""}) + entry({"3", "two lines", "?", "", "", ""}) + "q",
        typed_screen);
    EXPECT_EQ(keys.table.text(), typed);
    EXPECT_TRUE(same(pasted_screen, typed_screen));
    EXPECT_EQ(typed,
              "Num\tName\tGodn\tGarant\tProiz\tTemperature\n"
              "\t\t\t\t\t\n"
              "1\tJam\t\t\t\t\n"
              "3\ttwo lines\t?\t\t\t\n"
              "2\tЧай \"Ёлка\", 100 г\t1y\t6m\tCreme Co\t+5\n");  // by byte: Ч is 0x97
}

TEST_F(Paste, FortyRowsOntoThirtyEntriesFillTheTableAndNoMore)
{
    QueuedKeys keys;
    for (int i = 0; i < 30; ++i)
        queue_text(keys, entry({"a", "Typed " + std::to_string(i), "", "", "", ""}));
    std::string forty;
    for (int i = 0; i < 40; ++i)
        forty += "b\tPasted " + std::to_string(i) + "\n";
    keys.queue.push_paste(forty);
    run(keys);
    EXPECT_EQ(keys.table.entries(), 35u);
    // Two different 35s meet here: the table holds 30 + 5 = 35 entries, and 40 - 5 = 35 rows are
    // left out.
    EXPECT_EQ(keys.pasted,
              std::vector<std::string>{"Pasted 5 entries; 35 rows left out: the table is full"});
    // Never typed past the table's end, so the program never had to say so.
    EXPECT_TRUE(keys.program_messages.empty());
    // Pasted rows are numbered from 0, so the fifth and last to fit is "Pasted 4".
    EXPECT_NE(keys.table.text().find("\nb\tPasted 4\t"), std::string::npos);
    EXPECT_EQ(keys.table.text().find("Pasted 5"), std::string::npos);
}

// What the table kept is what the program showed, counted against what the
// paste typed, on rows after entries typed by hand (whose own long fields
// count for nothing).
TEST_F(Paste, FieldsTheTableKeepsShorterAreCountedWithTheFirstNamed)
{
    QueuedKeys keys;
    queue_text(keys, entry({"12", "Typed by hand", "", "", "", "-18"}));
    keys.queue.push_paste("1\tMilk\t10d\t2w\tDairy\t+4\n"
                          "22\tCheese\t30days\t1m\tООО Ромашка-Юг\t-18\n"
                          "3\tJam\n");
    run(keys);
    EXPECT_EQ(keys.table.entries(), 4u);
    EXPECT_EQ(keys.pasted, std::vector<std::string>{
                               "Pasted 3 entries; 4 fields cut to fit (row 2, Num \"22\" to \"2\")"});
    EXPECT_EQ(keys.queue.last_paste().losses(), "cut 4 fields");
}

TEST_F(Paste, KeysTypedAheadOfAPasteGoFirstAndDecideWhereItGoes)
{
    // N and 5 typed ahead: the paste finds "Enter num:" waiting with "5"
    // typed, so its first line joins that line (num keeps its first
    // character) and the next keys answer the other prompts.
    QueuedKeys keys;
    queue_text(keys, "n5");
    keys.queue.push_paste("Tea\tblack\nsecond\trow\n");
    // The first Enter ends the num line, "Name" answers the second prompt, and four bare Enters
    // leave the other fields empty.
    queue_text(keys, "\rName\r\r\r\r\r");
    run(keys);
    // Nine is the length of "Tea black", its tab turned into a space; the paste's second line is
    // not typed.
    EXPECT_EQ(keys.pasted, std::vector<std::string>{"Pasted 9 characters"});

    gfx::Surface typed_screen;
    const std::string typed = typed_by_hand("n5Tea black\rName\r\r\r\r\r", typed_screen);
    EXPECT_EQ(keys.table.text(), typed);
    EXPECT_EQ(typed, "Num\tName\tGodn\tGarant\tProiz\tTemperature\n5\tName\t\t\t\t\n");
}

TEST_F(Paste, IntoAPromptNoMoreThanItsLineHasRoomFor)
{
    QueuedKeys keys;
    queue_text(keys, "n1\r" + std::string(25, 'a'));
    keys.queue.push_paste("bcdefgh");
    queue_text(keys, "\r\r\r\r\r");
    run(keys);
    // With 25 characters typed, 30 - 25 = 5 fit: b to f go in, g and h are left out. The name
    // field then drops the f, having room for 29 characters and the NUL.
    EXPECT_EQ(keys.pasted,
              std::vector<std::string>{"Pasted 5 characters; 2 characters left out: a line takes 30"});
    EXPECT_NE(keys.table.text().find("\t" + std::string(25, 'a') + "bcde\t"), std::string::npos)
        << "the name keeps 29 of the line's 30";
}

TEST_F(Paste, IntoTheDeletePromptTheFirstLineOnly)
{
    QueuedKeys keys;
    queue_text(keys, entry({"1", "A", "", "", "", ""}) + entry({"2", "B", "", "", "", ""}) + "d");
    // The prompt gets "1 ignored", whose number picks slot 1. Slots count from 0, so B goes, and A
    // stays although its num is 1.
    keys.queue.push_paste("1\tignored\n0\n");
    queue_text(keys, "\r");
    run(keys);
    EXPECT_EQ(keys.table.text(), "Num\tName\tGodn\tGarant\tProiz\tTemperature\n1\tA\t\t\t\t\n");
}

}  // namespace
