// The one queue between a front end and the program: typing order kept
// around a ring that grows, and what a key of another layout gives decided
// when the program reads it.
#include "frontends/keys/key_queue.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using frontends::KeyQueue;
using Kind = KeyQueue::Next::Kind;

// Each entry read as "k<code>" or "a<action>".
std::vector<std::string> drain(KeyQueue& queue)
{
    std::vector<std::string> out;
    while (const auto next = queue.pop())
        out.push_back((next->kind == Kind::key ? "k" : "a") + std::to_string(next->value));
    return out;
}

TEST(KeyQueue, KeepsTypingOrderAroundTheRingAndAsItGrows)
{
    KeyQueue queue;
    std::vector<std::string> expected;
    // Half the ring read, so that the entries wrap, then three times its size.
    for (std::size_t i = 0; i < KeyQueue::soft_capacity / 2; ++i)
        queue.push_key(static_cast<std::uint8_t>(i));
    for (std::size_t i = 0; i < KeyQueue::soft_capacity / 2; ++i)
        ASSERT_EQ(queue.pop()->value, static_cast<std::uint8_t>(i));
    for (std::size_t i = 0; i < 3 * KeyQueue::soft_capacity; ++i) {
        if (i % 100 == 7) {
            queue.push_action(static_cast<std::uint8_t>(i % 5));
            expected.push_back("a" + std::to_string(i % 5));
        } else {
            queue.push_key(static_cast<std::uint8_t>(i % 256));
            expected.push_back("k" + std::to_string(i % 256));
        }
    }
    EXPECT_EQ(queue.size(), expected.size());
    EXPECT_EQ(queue.room(), 0u);
    EXPECT_EQ(drain(queue), expected);
    EXPECT_TRUE(queue.empty());
    EXPECT_EQ(queue.room(), KeyQueue::soft_capacity);
}

TEST(KeyQueue, RoomCountsDownToTheSoftCapacity)
{
    KeyQueue queue;
    EXPECT_EQ(queue.room(), KeyQueue::soft_capacity);
    queue.push_key('a');
    queue.push_action(0);
    EXPECT_EQ(queue.room(), KeyQueue::soft_capacity - 2);
}

struct LayoutCase {
    const char* what;
    std::uint8_t code;
    char place_letter;
    bool prompt_waiting;
    std::uint8_t read;
};

// т (code page 866 0xE2) on the N key, ы (0xEB) on S, and so on.
const LayoutCase layout_cases[] = {
    {"a Russian letter on a command key is the command", 0xE2, 'n', false, 'n'},
    {"every command letter", 0xEB, 's', false, 's'},
    {"x leaves", 0xE7, 'x', false, 'x'},
    {"inside a prompt the layout's text is typed", 0xE2, 'n', true, 0xE2},
    {"a key that is no command gives its text", 0xE4, 'l', false, 0xE4},
    {"an ASCII key has no place letter and gives itself", 'm', 0, false, 'm'},
};

TEST(KeyQueue, AKeyOfAnotherLayoutIsACommandOnlyWhileNoPromptWaits)
{
    for (const LayoutCase& c : layout_cases) {
        KeyQueue queue;
        queue.prompt_shown(c.prompt_waiting);
        queue.push_key(c.code, c.place_letter);
        EXPECT_EQ(queue.pop()->value, c.read) << c.what;
    }
}

TEST(KeyQueue, DecidesWhenReadNotWhenTyped)
{
    // N, then т typed ahead: the N's prompt is up by the time т is read.
    KeyQueue queue;
    queue.push_key('n');
    queue.push_key(0xE2, 'n');
    queue.push_key(0xE2, 'n');
    EXPECT_EQ(queue.pop()->value, 'n');
    queue.prompt_shown(true);
    EXPECT_EQ(queue.pop()->value, 0xE2);
    queue.prompt_shown(false);
    EXPECT_EQ(queue.pop()->value, 'n');
}

}  // namespace

namespace {

// Each entry read as its key code's character, or "[message text]".
std::string read_all(KeyQueue& queue)
{
    std::string out;
    while (const auto next = queue.pop()) {
        if (next->kind == Kind::message)
            out += "[" + std::string(queue.message()) + "]";
        else
            out.push_back(static_cast<char>(next->value));
    }
    return out;
}

TEST(KeyQueuePaste, RowsAsEntriesThenTheMessageThenTheKeysTypedAfter)
{
    KeyQueue queue;
    queue.push_key('q');
    queue.push_paste("1\tMilk\n2\tTea\n");
    queue.push_key('s');
    EXPECT_EQ(read_all(queue),
              "qn1\rMilk\r\r\r\r\rn2\rTea\r\r\r\r\r[Pasted 2 entries]s");
    EXPECT_TRUE(queue.empty());
}

TEST(KeyQueuePaste, DecidedWhenReadByThePromptAndTheTableThen)
{
    // N typed ahead of the paste: by the time the paste is read, "Enter
    // num:" waits, so its first line goes into that prompt alone.
    KeyQueue queue;
    queue.push_key('n');
    queue.push_paste("7\tJam\n8\tHoney\n");
    queue.push_key('\r');
    EXPECT_EQ(queue.pop()->value, 'n');
    queue.prompt_shown(true);
    EXPECT_EQ(read_all(queue), "7 Jam[Pasted 5 characters]\r");

    // The table filled up while the paste waited in the queue.
    KeyQueue full;
    full.push_paste("1\tA\n2\tB\n");
    const std::vector<gfx::RowText> thirty_four(34);
    full.table_shown(thirty_four);
    EXPECT_EQ(read_all(full),
              "n1\rA\r\r\r\r\r[Pasted 1 entry; 1 row left out: the table is full]");
}

TEST(KeyQueuePaste, NotEmptyUntilThePastesCodesAndMessageAreRead)
{
    KeyQueue queue;
    queue.push_paste("ab");
    queue.prompt_shown(true);
    EXPECT_FALSE(queue.empty());
    EXPECT_EQ(queue.pop()->value, 'a');
    EXPECT_FALSE(queue.empty()) << "a code of the paste waits";
    EXPECT_EQ(queue.pop()->value, 'b');
    EXPECT_FALSE(queue.empty()) << "its message waits";
    EXPECT_EQ(queue.pop()->kind, Kind::message);
    EXPECT_TRUE(queue.empty());
    EXPECT_FALSE(queue.pop());
}

TEST(KeyQueuePaste, TwoPastesEachWithItsMessage)
{
    KeyQueue queue;
    queue.push_paste("1;A\n");
    queue.push_paste("");
    EXPECT_EQ(read_all(queue), "n1\rA\r\r\r\r\r[Pasted 1 entry][Pasted no entries]");
}

TEST(KeyQueuePaste, AKeyOfAnotherLayoutAfterAPasteIsDecidedAfterIt)
{
    // т typed after a paste into a prompt: the paste leaves the prompt
    // waiting, so т is typed as text, not taken for N.
    KeyQueue queue;
    queue.prompt_shown(true);
    queue.push_paste("ab");
    queue.push_key(0xE2, 'n');
    EXPECT_EQ(read_all(queue), "ab[Pasted 2 characters]\xE2");
}

}  // namespace
