// Ctrl with a letter key, and typed text as code page 866 bytes when the C
// library has no conversion to code page 866: ASCII still comes through, and
// the user is told once.
#include "frontends/keys/key_codes.hpp"
#include "seam/frontend.hpp"
#include "tests/support/program_fixture.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

namespace {

TEST(CtrlLetter, TheKeysOwnLatinLetterElseTheLetterOfItsPlace)
{
    const struct {
        char32_t key_character;
        char place_letter;
        std::vector<int> expected;
        const char* what;
    } table[] = {
        {U'a', 0, {1}, "a"},
        {U'A', 0, {1}, "A, shifted"},
        {U'z', 0, {26}, "z"},
        {U'Z', 0, {26}, "Z"},
        {U'q', 'a', {17}, "a Latin layout's own letter wins over the place"},
        {U'ф', 'a', {1}, "a Russian layout: the place, as given in lower case"},
        {U'с', 'C', {3}, "a Russian layout: the place, as given in upper case"},
        {U'1', 'a', {1}, "a digit at a letter's place"},
        {0, 'z', {26}, "no character"},
        {U'1', 0, {}, "a digit key"},
        {U'ж', 0, {}, "a Russian letter at a place without a Latin letter"},
        {0, 0, {}, "nothing"},
        {U'@', '[', {}, "just below A"},
        {U'[', '@', {}, "just above Z"},
        {U'`', '{', {}, "just below a, just above z"},
        {U'a' + 0x10000, 0, {}, "a character far above ASCII"},
    };
    for (const auto& row : table) {
        const frontends::KeyCodes codes = frontends::ctrl_letter(row.key_character, row.place_letter);
        EXPECT_EQ(std::vector<int>(codes.code, codes.code + codes.count), row.expected) << row.what;
    }
}

iconv_t no_cp866(const char*, const char*)
{
    errno = EINVAL;
    return reinterpret_cast<iconv_t>(-1);
}

std::string converted(frontends::Cp866Text& text, std::string_view utf8, std::size_t capacity = 32)
{
    std::uint8_t out[32];
    return std::string(out, out + text.convert(utf8, out, capacity));
}

class WithoutConversion : public ::testing::Test {
protected:
    void SetUp() override { gfx::attach_frontend(&window_); }
    void TearDown() override { gfx::attach_frontend(nullptr); }

    testing_support::ScriptedKeys window_{""};
};

TEST_F(WithoutConversion, AsciiComesThroughAndTheFirstLossIsToldOnce)
{
    frontends::Cp866Text text(no_cp866);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(converted(text, "Ab 1"), "Ab 1");
    EXPECT_TRUE(window_.messages.empty()) << "nothing was lost yet";
    EXPECT_EQ(converted(text, "Иван ж.7"), " .7");
    EXPECT_EQ(converted(text, "ёlka"), "lka");
    const std::string err = ::testing::internal::GetCapturedStderr();

    const std::string expected = std::string("Only ASCII can be typed: no conversion from UTF-8 "
                                             "to code page 866 (") + std::strerror(EINVAL) + ")";
    EXPECT_EQ(err, expected + "\n");
    ASSERT_EQ(window_.messages.size(), 1u);
    EXPECT_EQ(window_.messages[0], expected);
    EXPECT_EQ(window_.reasons[0], "") << "the reason is part of the one line";
}

TEST_F(WithoutConversion, KeepsToTheRoomAndDropsMalformedInput)
{
    frontends::Cp866Text text(no_cp866);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(converted(text, "abc", 2), "ab");
    EXPECT_EQ(converted(text, "abc", 0), "");
    // A cut-off sequence ends the text; a stray continuation byte is lost.
    EXPECT_EQ(converted(text, "a\xD0"), "a");
    EXPECT_EQ(converted(text, "a\x80z"), "az");
    ::testing::internal::GetCapturedStderr();
}

TEST_F(WithoutConversion, AConversionThatOpensTellsNothing)
{
    // A character code page 866 has no byte for is dropped without a word.
    frontends::Cp866Text text;
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(converted(text, "a€ж"), "a\xA6");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_TRUE(window_.messages.empty());
}

}  // namespace
