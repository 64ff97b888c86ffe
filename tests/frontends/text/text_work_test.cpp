// The work a hostile text costs grows linearly with it: a run of hundreds of
// thousands of combining marks is normalised, and a storm of them pasted,
// in well under a second. CTest gives this test a timeout (30 s) that a
// quadratic ordering of the marks (minutes here) cannot meet; no time is
// measured or asserted by the test itself (bench/ has the figures).
#include "frontends/text/paste.hpp"
#include "frontends/text/unicode_text.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr std::size_t run = 300000;

TEST(TextWork, ALongRunOfMarksIsOrderedAsNfcOrdersIt)
{
    // e, then acutes (class 230), then graves below (class 220): the graves
    // go before the acutes, and the first acute joins the e.
    std::u32string text = U"e";
    text.append(run, U'\u0301');
    text.append(run, U'\u0316');
    text += U"x";
    frontends::nfc_in_place(text);
    ASSERT_EQ(text.size(), 2 * run + 1);
    EXPECT_EQ(text[0], U'\u00E9');
    EXPECT_EQ(text.find_first_not_of(U'\u0316', 1), run + 1);
    EXPECT_EQ(text.find_first_not_of(U'\u0301', run + 1), 2 * run);
    EXPECT_EQ(text.back(), U'x');
}

TEST(TextWork, AStormOfMarksPastesAsItsFirstCharacters)
{
    // 256 KiB of marks on one letter in each of two rows.
    std::string storm;
    for (int row = 0; row < 2; ++row) {
        storm += "1\te";
        for (std::size_t i = 0; i < 64 * 1024; ++i)
            storm += i < 32 * 1024 ? "\xCC\x81" : "\xCC\x96";
        storm += "\n";
    }
    const frontends::PasteOutcome out = frontends::type_paste(storm, false, 0);
    EXPECT_EQ(out.entries, 2u);
    EXPECT_EQ(out.codes.substr(0, 3 + 30), "n1\re" + std::string(29, '?'));
}

}  // namespace
