// Ctrl with a letter key, and typed text as code page 866 bytes: by the
// program's own table (glibc's iconv the oracle), into a prompt the bytes a
// paste gives, at the menu no command from a character the code page lacks.
#include "frontends/keys/key_codes.hpp"
#include "frontends/keys/key_queue.hpp"

#include <gtest/gtest.h>

#include <iconv.h>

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

// Typed text as codes, each with whether it stands for a character the code
// page lacks.
struct Typed {
    std::string codes;
    std::vector<bool> stand_in;
};

Typed typed(std::string_view utf8, std::size_t capacity = 32)
{
    std::uint8_t out[32];
    bool stand_in[32];
    const std::size_t count = frontends::text_to_cp866(utf8, out, capacity, stand_in);
    return {std::string(out, out + count), std::vector<bool>(stand_in, stand_in + count)};
}

// Each character code page 866 has, as glibc's iconv decodes its bytes,
// is typed as that byte and stands for nothing else.
TEST(TypedText, EveryCharacterOfTheCodePageIsItsByteAsIconvHasIt)
{
    const iconv_t cd = iconv_open("UTF-8", "CP866");
    if (cd == reinterpret_cast<iconv_t>(-1))
        GTEST_SKIP() << "iconv has no CP866: " << std::strerror(errno);
    for (int byte = 0x20; byte < 0x100; ++byte) {
        if (byte == 0x7F)
            continue;
        char in = static_cast<char>(byte);
        char utf8[8];
        char* in_at = &in;
        char* out_at = utf8;
        std::size_t in_left = 1, out_left = sizeof utf8;
        ASSERT_NE(iconv(cd, &in_at, &in_left, &out_at, &out_left), static_cast<std::size_t>(-1)) << byte;
        const Typed got = typed(std::string_view(utf8, static_cast<std::size_t>(out_at - utf8)));
        EXPECT_EQ(got.codes, std::string(1, static_cast<char>(byte))) << byte;
        EXPECT_EQ(got.stand_in, std::vector<bool>{false}) << byte;
    }
    iconv_close(cd);
}

TEST(TypedText, ACharacterTheCodePageLacksIsItsBaseLetterOrAQuestionMark)
{
    const struct {
        const char* what;
        std::string utf8, codes;
        std::vector<bool> stand_in;
    } cases[] = {
        {"é is e", "é", "e", {true}},
        {"e and a combining acute are one character", "e\xCC\x81", "e", {true}},
        {"Cyrillic around a character without a byte", "а€б", "\xA0?\xA1", {false, true, false}},
        {"a CJK character", "中", "?", {true}},
        {"malformed input", "a\xFFz", "a?z", {false, true, false}},
        {"ASCII as it is", "Ab 1", "Ab 1", {false, false, false, false}},
    };
    for (const auto& c : cases) {
        const Typed got = typed(c.utf8);
        EXPECT_EQ(got.codes, c.codes) << c.what;
        EXPECT_EQ(got.stand_in, c.stand_in) << c.what;
    }
    EXPECT_EQ(typed("abc", 2).codes, "ab");
    EXPECT_EQ(typed("abc", 0).codes, "");
}

// What the program reads for text typed with the keyboard, each character a
// key press of its own as the window gives them, with a place letter.
std::string typed_keys(std::string_view utf8, char place, bool prompt_waiting)
{
    frontends::KeyQueue queue;
    queue.prompt_shown(prompt_waiting);
    std::uint8_t out[32];
    bool stand_in[32];
    const std::size_t count = frontends::text_to_cp866(utf8, out, sizeof out, stand_in);
    for (std::size_t i = 0; i < count; ++i)
        queue.push_key(out[i], count == 1 ? place : 0, stand_in[i]);
    std::string keys;
    while (const auto next = queue.pop())
        keys.push_back(static_cast<char>(next->value));
    return keys;
}

std::string pasted_into_prompt(const std::string& utf8)
{
    frontends::KeyQueue queue;
    queue.prompt_shown(true);
    queue.push_paste(utf8);
    std::string keys;
    while (const auto next = queue.pop())
        if (next->kind == frontends::KeyQueue::Next::Kind::key)
            keys.push_back(static_cast<char>(next->value));
    return keys;
}

// Typed into a prompt, a character gives the bytes a paste of it gives; at
// the menu a character the code page lacks gives nothing (no command from
// its base letter), unless its key's place is a command's.
TEST(TypedText, TypedIntoAPromptAsPastedAndNoCommandAtTheMenu)
{
    const struct {
        const char* what;
        std::string utf8;
        char place;
        std::string in_prompt, at_menu;
    } cases[] = {
        {"é", "é", 0, "e", ""},
        {"ё", "ё", 0, "\xF1", "\xF1"},
        {"№", "№", 0, "\xFC", "\xFC"},
        {"«", "«", 0, "?", ""},
        {"€", "€", 0, "?", ""},
        {"a CJK character", "中", 0, "?", ""},
        {"š is no S", "š", 0, "s", ""},
        {"ś on the S key is S at the menu", "ś", 's', "s", "s"},
        {"т on the N key", "т", 'n', "\xE2", "n"},
        {"ф on the A key, no command", "ф", 'a', "\xE4", "\xE4"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(typed_keys(c.utf8, c.place, true), c.in_prompt) << c.what;
        EXPECT_EQ(pasted_into_prompt(c.utf8), c.in_prompt) << c.what << ", pasted";
        EXPECT_EQ(typed_keys(c.utf8, c.place, false), c.at_menu) << c.what << ", at the menu";
    }
}

}  // namespace
