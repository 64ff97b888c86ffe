// A selection's text as it comes in, whole or in pieces, within its limit;
// and what a request for the window's own selection gets.
#include "frontends/sdl/window_selection.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using frontends::IncomingText;
using Step = IncomingText::Step;

// This is 1,048,576 bytes. The refusals expected below spell it out as 1 MiB, so check those texts
// when it changes.
constexpr std::size_t limit = 1u << 20;

TEST(IncomingTextTest, WholeAnswerIsTheText)
{
    IncomingText in(limit);
    EXPECT_EQ(in.whole(8, "1\tMilk\n"), Step::done);
    EXPECT_EQ(in.text(), "1\tMilk\n");
    IncomingText empty(limit);
    EXPECT_EQ(empty.whole(8, ""), Step::done);
    EXPECT_EQ(empty.text(), "");
}

TEST(IncomingTextTest, PiecesAddUpToTheEmptyOne)
{
    IncomingText in(limit);
    // The announced size of 0 is within the limit and is not taken as the length: 13 bytes follow
    // and are all kept.
    EXPECT_EQ(in.incremental(0), Step::more);
    // The cuts fall inside a word and inside a line, so the pieces have to be joined with nothing
    // added between them.
    for (const char* piece : {"1\tMi", "lk\n2", "\tTea\n"})
        EXPECT_EQ(in.piece(8, piece), Step::more);
    EXPECT_EQ(in.piece(8, ""), Step::done);
    EXPECT_EQ(in.text(), "1\tMilk\n2\tTea\n");
    EXPECT_FALSE(in.failed());
}

// The limit holds however the text comes; a failed text in pieces keeps
// taking (and dropping) them to their end, so that its owner finishes.
TEST(IncomingTextTest, MoreThanTheLimitFailsAndSaysSo)
{
    const std::string exact(limit, 'a');
    IncomingText at_limit(limit);
    EXPECT_EQ(at_limit.whole(8, exact), Step::done);
    EXPECT_EQ(at_limit.text().size(), limit);

    IncomingText whole(limit);
    // One byte over, 1,048,577, is refused, while exactly the limit passed above: the bound is
    // inclusive. A whole answer fails at once, as there are no pieces left to take.
    EXPECT_EQ(whole.whole(8, exact + "a"), Step::failed);
    EXPECT_EQ(whole.reason(), "larger than 1 MiB");
    EXPECT_EQ(whole.text(), "");

    IncomingText announced(limit);
    // The announced size alone fails the text, yet the step stays at more; failed() tells early,
    // and Step::failed comes only with the empty piece.
    EXPECT_EQ(announced.incremental(limit + 1), Step::more);
    EXPECT_TRUE(announced.failed());
    EXPECT_EQ(announced.piece(8, exact), Step::more);
    EXPECT_EQ(announced.text(), "") << "pieces of a failed text are dropped";
    EXPECT_EQ(announced.piece(8, ""), Step::failed);
    EXPECT_EQ(announced.reason(), "larger than 1 MiB");

    IncomingText pieces(limit);
    EXPECT_EQ(pieces.incremental(0), Step::more);
    EXPECT_EQ(pieces.piece(8, exact), Step::more);
    EXPECT_FALSE(pieces.failed());
    // The sum counts, not each piece: 1,048,576 bytes are still accepted, and this single byte
    // tips them over.
    EXPECT_EQ(pieces.piece(8, "a"), Step::more);
    EXPECT_TRUE(pieces.failed());
    EXPECT_EQ(pieces.piece(8, "more"), Step::more);
    EXPECT_EQ(pieces.piece(8, ""), Step::failed);
    EXPECT_EQ(pieces.reason(), "larger than 1 MiB");
    EXPECT_EQ(pieces.text(), "");
}

TEST(IncomingTextTest, UnitsOtherThanBytesAreNoText)
{
    IncomingText whole(limit);
    EXPECT_EQ(whole.whole(32, std::string(8, '\1')), Step::failed);
    EXPECT_EQ(whole.reason(), "its owner sent no text");
    IncomingText pieces(limit);
    pieces.incremental(0);
    EXPECT_EQ(pieces.piece(8, "ab"), Step::more);
    // One 16-bit piece spoils the text for good: the 8-bit piece before it does not save it, and
    // the empty piece reports the failure.
    EXPECT_EQ(pieces.piece(16, "cd"), Step::more);
    EXPECT_EQ(pieces.piece(8, ""), Step::failed);
    EXPECT_EQ(pieces.reason(), "its owner sent no text");
}

TEST(SelectionAnswerTest, OnlyItsOwnTargetsWhileItOwnsTheSelection)
{
    using frontends::SelectionAnswer;
    using frontends::SelectionTarget;
    // Holds no answer for the unowned case, because that is refused for each target in the table.
    struct Case {
        SelectionTarget target;
        SelectionAnswer owned;
    };
    for (const Case& c : {Case{SelectionTarget::targets, SelectionAnswer::target_list},
                          Case{SelectionTarget::utf8_text, SelectionAnswer::text},
                          Case{SelectionTarget::multiple, SelectionAnswer::each_pair},
                          Case{SelectionTarget::other, SelectionAnswer::refused}}) {
        EXPECT_EQ(frontends::answer_for(c.target, true), c.owned) << int(c.target);
        EXPECT_EQ(frontends::answer_for(c.target, false), SelectionAnswer::refused) << int(c.target);
    }
}

}  // namespace
