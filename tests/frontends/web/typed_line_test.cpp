// The page's text view of the entry line follows the keys the program reads
// as the program's own line entry does: after each line, it holds exactly
// what line entry left in the entry buffer.
#include "frontends/web/typed_line.hpp"
#include "record/record.hpp"
#include "screen/line_entry.hpp"
#include "tests/support/program_fixture.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>

namespace {

class TypedLineTest : public testing_support::ProgramTest {
protected:
    // Runs line entry on `codes`; returns what the view made of the keys it
    // read, after a prompt.
    std::string entered(const std::string& codes)
    {
        ScriptedKeys& script = keys(codes);
        enter();
        frontends::TypedLine line;
        line.start(true);
        const std::size_t read = codes.size() - script.keys_left();
        for (std::size_t i = 0; i < read; ++i)
            line.read(static_cast<std::uint8_t>(codes[i]));
        return line.text();
    }
};

TEST_F(TypedLineTest, HoldsWhatLineEntryStored)
{
    const std::string cases[] = {
        "abc\r",
        "\r",
        "\b\bx\r",
        "ab\b\bcd\r",
        std::string("a\0;b\0Hc\r", 8),   // extended keys: F1, Up
        "a\x01\x1b\x7f\tb\r",           // control codes
        "\x8f\xe0\xf1\xff\r",           // code page 866 letters
        std::string(30, 'x'),             // the thirtieth character ends the line
        std::string(29, 'y') + "\bzz",
    };
    for (const std::string& codes : cases) {
        const std::string view = entered(codes);
        EXPECT_EQ(view, std::string(str)) << "keys " << testing::PrintToString(codes);
    }
}

TEST_F(TypedLineTest, HoldsWhatLineEntryStoredForRandomKeys)
{
    const std::uint8_t alphabet[] = {'a', 'Z', ' ', 0x80, 0xff, 8, 8, 8, 0, 1, 27, 127};
    std::mt19937 random(866);
    for (int round = 0; round < 500; ++round) {
        std::string codes;
        const int length = static_cast<int>(random() % 45);
        for (int i = 0; i < length; ++i) {
            const std::uint8_t code = alphabet[random() % sizeof alphabet];
            codes.push_back(static_cast<char>(code));
            if (code == 0)
                codes.push_back(static_cast<char>(59 + random() % 30));
        }
        codes.push_back('\r');
        const std::string view = entered(codes);
        ASSERT_EQ(view, std::string(str)) << "keys " << testing::PrintToString(codes);
    }
}

TEST_F(TypedLineTest, EmptyWithoutAPromptAndAtEachNewOne)
{
    frontends::TypedLine line;
    EXPECT_FALSE(line.read('n'));
    EXPECT_EQ(line.text(), "");
    line.start(true);
    EXPECT_TRUE(line.read('7'));
    EXPECT_EQ(line.text(), "7");
    line.start(true);
    EXPECT_EQ(line.text(), "");
    EXPECT_TRUE(line.read('8'));
    line.start(false);
    EXPECT_FALSE(line.read('9'));
    EXPECT_EQ(line.text(), "");
}

}  // namespace
