// Typed text as code page 866 bytes when the C library has no conversion to
// code page 866: ASCII still comes through, and the user is told once.
#include "frontends/key_codes.hpp"
#include "graphics/frontend.hpp"
#include "tests/support/program_fixture.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace {

iconv_t no_cp866(const char*, const char*)
{
    // Fails the way `iconv_open` does, with -1 and `errno` set; the expected message below is
    // built from this same `EINVAL`.
    errno = EINVAL;
    return reinterpret_cast<iconv_t>(-1);
}

std::string converted(gfx::Cp866Text& text, std::string_view utf8, std::size_t capacity = 32)
{
    std::uint8_t out[32];
    return std::string(out, out + text.convert(utf8, out, capacity));
}

class WithoutConversion : public ::testing::Test {
protected:
    void SetUp() override { gfx::attach_frontend(&window_); }
    // Detached here because `window_` is destroyed with the fixture, and a pointer left behind
    // would dangle.
    void TearDown() override { gfx::attach_frontend(nullptr); }

    testing_support::ScriptedKeys window_{""};
};

TEST_F(WithoutConversion, AsciiComesThroughAndTheFirstLossIsToldOnce)
{
    gfx::Cp866Text text(no_cp866);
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
}

TEST_F(WithoutConversion, KeepsToTheRoomAndDropsMalformedInput)
{
    gfx::Cp866Text text(no_cp866);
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
    gfx::Cp866Text text;
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(converted(text, "a€ж"), "a\xA6");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_TRUE(window_.messages.empty());
}

}  // namespace
