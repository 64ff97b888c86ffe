// Text in and out: the cleaning, the code page 866 conversion after NFC, the
// reader of TSV and CSV rows, the table's text form, and what a paste types.
#include "frontends/text/paste.hpp"
#include "frontends/text/text_decoder.hpp"
#include "frontends/text/text_form.hpp"
#include "frontends/text/text_rows.hpp"
#include "frontends/text/unicode_text.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace {

using frontends::TextRow;

// One text for clean_utf8 and what it must become. Strings, not C strings, as some inputs hold
// NULs and need their length given.
struct CleanCase {
    const char* what;
    std::string in, out;
};

// With no encoding named, clean_utf8 finds it out itself: from the mark if there is one, else from
// the bytes. Whatever came in, UTF-8 with LF line ends comes out.
TEST(CleanUtf8, RemovesWhatNoFieldMayHold)
{
    // Some literals are split because a hex escape takes every hex digit after it: "\xBF" followed
    // directly by "a" would be one escape. The surrogate pair D83D DE00 is 0x10000 + (0x3D << 10)
    // + 0x200, or U+1F600, which is F0 9F 98 80 in UTF-8; the odd byte after it becomes one
    // U+FFFD. In the big-endian UTF-32 sample 0x110000 is one past the last character and two
    // bytes are left over, so each gives a U+FFFD.
    const CleanCase cases[] = {
        {"a byte-order mark at the start", "\xEF\xBB\xBF" "a\tb\n", "a\tb\n"},
        {"a byte-order mark later stays", "a\xEF\xBB\xBF", "a\xEF\xBB\xBF"},
        {"CR LF and a lone CR are line ends", "a\r\nb\rc\n", "a\nb\nc\n"},
        {"NUL, ESC, DEL and C1 controls go, TAB stays", std::string("a\0b\x1b\x7f\t\xC2\x85z", 9),
         "ab\tz"},
        {"a sequence cut short at the end", "ab\xD0", "ab\xEF\xBF\xBD"},
        {"not UTF-8, no Russian: Windows-1252", "a\x80z", "a€z"},
        {"not UTF-8, Russian: the code page it reads as Russian in", "\xCC\xEE\xEB\xEE\xEA\xEE",
         "Молоко"},
        {"UTF-16 little-endian after its mark", std::string("\xFF\xFE" "1\0\t\0\x42\x04\r\0\n\0", 10),
         "1\tт\n"},
        {"UTF-16 big-endian, a surrogate pair, an odd byte", std::string("\xFE\xFF\xD8\x3D\xDE\x00\x00", 7),
         "\xF0\x9F\x98\x80\xEF\xBF\xBD"},
        {"an unpaired surrogate in UTF-16", std::string("\xFF\xFE\x00\xD8\x41\x00", 6), "\xEF\xBF\xBD" "A"},
        {"UTF-32 little-endian after its mark, not UTF-16",
         std::string("\xFF\xFE\0\0" "1\0\0\0\t\0\0\0\x42\x04\0\0\n\0\0\0", 20), "1\tт\n"},
        {"UTF-32 big-endian: beyond the BMP, beyond Unicode, a short last unit",
         std::string("\0\0\xFE\xFF\0\x01\xF6\0\0\x11\0\0\0\0", 14),
         "\xF0\x9F\x98\x80\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"a UTF-16 mark alone", "\xFF\xFE", ""},
        {"Cyrillic and a four-byte character stay", "т\xF0\x9F\x98\x80", "т\xF0\x9F\x98\x80"},
    };
    for (const CleanCase& c : cases)
        EXPECT_EQ(frontends::clean_utf8(c.in), c.out) << c.what;

    // Bytes that are no part of a character, in a text read as UTF-8 (so
    // named: unnamed, such a text is read in a code page).
    const CleanCase broken_utf8[] = {
        {"a stray continuation byte", "a\x80z", "a\xEF\xBF\xBDz"},
        {"an overlong form", "\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"a surrogate", "\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"a character past U+10FFFF", "\xF4\x90\x80\x80",
         "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"a mark of that encoding is skipped", "\xEF\xBB\xBFok", "ok"},
    };
    // The named encoding turns off the fall-back to a code page: "a\x80z" gave a€z above and gives
    // U+FFFD here. Each bad byte is replaced by itself, so the three bytes of a surrogate make
    // three marks, where the sequence cut short at the end made one.
    for (const CleanCase& c : broken_utf8)
        EXPECT_EQ(frontends::clean_utf8(c.in, frontends::Encoding::utf8), c.out) << c.what;
}

// A text before NFC, its bytes in code page 866, and how many characters had to become "?".
struct Cp866Case {
    const char* what;
    std::string utf8;
    std::string cp866;
    // Counted apart from the text, as a "?" in the result does not tell whether it was typed or
    // put there.
    std::size_t replaced;
};

// Each character takes the first that applies: its own byte in the code page, the byte of its base
// letter, or "?". Only the last counts as replaced; a lost accent does not.
TEST(ToCp866, TheCodePageItsBaseLettersOrAQuestionMark)
{
    // ѓ has г as its base and becomes A3, and Ѐ has Е and becomes 85, but ґ has no base letter in
    // Unicode, so it is the one replaced of the three. A mark that composes with nothing stays a
    // character of its own, which is why q and an acute give "q?" with a count of 1.
    const Cp866Case cases[] = {
        {"ASCII as it is", "Milk +4", "Milk +4", 0},
        {"Cyrillic, Ё and ё", "Тёплое Ё", "\x92\xF1\xAF\xAB\xAE\xA5 \xF0", 0},
        {"Ukrainian letters and signs of the code page", "Її Єє Ўў №°", "\xF4\xF5 \xF2\xF3 \xF6\xF7 \xFC\xF8", 0},
        {"box drawing and the no-break space", "║▓\xC2\xA0", "\xBA\xB2\xFF", 0},
        {"a Latin letter with a mark becomes its base", "Crème Öl ñ Å", "Creme Ol n A", 0},
        {"a letter with two marks", "ǻ ệ", "a e", 0},
        {"Cyrillic letters outside the code page", "ґ ѓ Ѐ", "? \xA3 \x85", 1},
        {"a letter with no base in the code page", "ß € 😀", "? ? ?", 3},
        {"e and a combining acute are é after NFC", "e\xCC\x81", "e", 0},
        {"И and a combining breve are Й after NFC", "\xD0\x98\xCC\x86", "\x89", 0},
        {"е and a combining diaeresis are ё", "\xD0\xB5\xCC\x88", "\xF1", 0},
        {"a mark nothing joins", "q\xCC\x81", "q?", 1},
        {"marks out of order still compose", "a\xCC\xA3\xCC\x82", "a", 0},
        {"a mark at the start", "\xCC\x81" "a", "?a", 1},
        {"a Hangul syllable from its jamo is one character", "\xE1\x84\x80\xE1\x85\xA1", "?", 1},
        {"the Ångström sign is Å", "\xE2\x84\xAB", "A", 0},
        {"the Greek question mark is ;", "\xCD\xBE", ";", 0},
        {"U+FFFD of invalid input", "\xEF\xBF\xBD", "?", 1},
    };
    for (const Cp866Case& c : cases) {
        // Set to zero for each case, so that the count compared is this case's alone.
        std::size_t replaced = 0;
        // NFC has to come first: it joins a letter and its mark into one character that has a byte
        // or a base. Unjoined, the mark would reach the code page alone, like the one after q. The
        // limit of 100 characters is above the length of each sample.
        EXPECT_EQ(frontends::to_cp866(frontends::nfc(c.utf8), 100, replaced), c.cp866) << c.what;
        EXPECT_EQ(replaced, c.replaced) << c.what;
    }
}

// Every case of Unicode's own normalization test (Debian's unicode-data):
// NFC text stays as it is, and the source and NFD columns give the code
// page the bytes NFC gives. (The tables leave out singletons that give "?"
// either way, so the source column is compared through the code page.)
TEST(Nfc, AgreesWithUnicodesNormalizationTest)
{
    const char* path = "/usr/share/unicode/NormalizationTest.txt.bz2";
    // popen starts a shell and succeeds even when the file is not there, so the file is tried
    // first. A missing file skips the test, while a failing bzcat is an error.
    std::FILE* probe = std::fopen(path, "rb");
    if (!probe)
        GTEST_SKIP() << path << " is missing (Debian's unicode-data)";
    std::fclose(probe);
    std::FILE* pipe = popen((std::string("bzcat ") + path).c_str(), "r");
    ASSERT_TRUE(pipe);
    std::string text;
    char buffer[1 << 16];
    // fread gives 0 at the end of the output; until then a short read is still appended at its
    // true length.
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        text.append(buffer, got);
    // The exit status is known only once the pipe is closed. It is checked before parsing, so a
    // file unpacked in part is not taken for the whole.
    ASSERT_EQ(pclose(pipe), 0) << "bzcat failed";

    // Turns a column of hex code points parted by spaces into UTF-8: "0044 0307" gives D and a
    // combining dot above, the bytes 44 CC 87.
    const auto column = [](const std::string& hex_codes) {
        std::istringstream in(hex_codes);
        std::string out, code;
        while (in >> code)
            frontends::append_utf8(static_cast<char32_t>(std::stoul(code, nullptr, 16)), out);
        return out;
    };
    // The limit of 1000 characters is far above what a column of the test holds, so nothing is cut
    // and whole results are compared.
    const auto code_page = [](const std::string& utf8, std::size_t& replaced) {
        return frontends::to_cp866(utf8, 1000, replaced);
    };
    std::istringstream lines(text);
    std::size_t checked = 0, failures = 0;
    // Ten failures are enough to show what is wrong; a broken table would otherwise print
    // thousands of lines.
    for (std::string line; std::getline(lines, line) && failures < 10;) {
        // "#" begins a comment and "@" the title of a part; neither holds a case.
        if (line.empty() || line[0] == '#' || line[0] == '@')
            continue;
        std::vector<std::string> columns;
        std::istringstream fields(line);
        // The first three columns are the source, its NFC and its NFD. The count is tested before
        // getline, so the compatibility forms after them are not read.
        for (std::string field; columns.size() < 3 && std::getline(fields, field, ';');)
            columns.push_back(column(field));
        ASSERT_EQ(columns.size(), 3u) << line;
        const std::string& source = columns[0];
        const std::string& composed = columns[1];
        const std::string& decomposed = columns[2];
        // One count for each conversion, since they are compared with one another below.
        std::size_t want_replaced = 0, got_replaced = 0, nfd_replaced = 0;
        const std::string want = code_page(composed, want_replaced);
        // The order matters: && goes from left to right, so both counts have been filled by the
        // conversions when the last line compares them. Comparing the counts also tells a "?" put
        // in for a character from one that was in the text.
        const bool ok = frontends::nfc(composed) == composed &&
                        code_page(frontends::nfc(source), got_replaced) == want &&
                        code_page(frontends::nfc(decomposed), nfd_replaced) == want &&
                        got_replaced == want_replaced && nfd_replaced == want_replaced;
        if (!ok) {
            ++failures;
            ADD_FAILURE() << line;
        }
        ++checked;
    }
    // Without this a file that is empty or in another format would pass with nothing checked.
    EXPECT_GT(checked, 19000u);
}

// The limit counts characters, not bytes: three of them are six bytes of UTF-8 here. The euro
// signs lie beyond it, so they are neither written nor counted as replaced.
TEST(ToCp866, StopsAtTheCharactersAsked)
{
    std::size_t replaced = 0;
    EXPECT_EQ(frontends::to_cp866("тёп€€", 3, replaced), "\xE2\xF1\xAF");
    EXPECT_EQ(replaced, 0u);
}

// Each byte must become a character that NFC leaves alone and that leads back to the same byte;
// two bytes sharing one character would fail here. Byte 0 is not among those tried.
TEST(TextForm, EveryByteOfTheCodePageGoesOutAndComesBack)
{
    for (int byte = 1; byte < 256; ++byte) {
        std::string utf8;
        frontends::append_cp866_as_utf8(static_cast<std::uint8_t>(byte), utf8);
        std::size_t replaced = 0;
        EXPECT_EQ(frontends::to_cp866(frontends::nfc(utf8), 1, replaced),
                  std::string(1, static_cast<char>(byte)))
            << byte;
        EXPECT_EQ(replaced, 0u);
    }
}

// A table with no rows still gives the heading line.
TEST(TextForm, HeadingThenOneLineARowInUtf8)
{
    EXPECT_EQ(frontends::table_as_text({}), "Num\tName\tGodn\tGarant\tProiz\tTemperature\n");
    // The cells hold code page 866 bytes; 8C AE AB AE AA AE is Молоко. Empty cells keep their
    // TABs, so the name stays in the second column when the number is missing.
    const gfx::RowText rows[] = {
        {{"1", "Milk", "10d", "2w", "Dairy", "+4"}},
        {{"", "\x8C\xAE\xAB\xAE\xAA\xAE", "", "", "", ""}},
    };
    EXPECT_EQ(frontends::table_as_text(rows),
              "Num\tName\tGodn\tGarant\tProiz\tTemperature\n"
              "1\tMilk\t10d\t2w\tDairy\t+4\n"
              "\tМолоко\t\t\t\t\n");
}

// A text and the rows it must be read as, each written out to six fields with the missing ones
// empty.
struct RowsCase {
    const char* what;
    std::string text;
    std::vector<TextRow> rows;
};

// The separator is chosen once, from the first line: TAB, ";" or ",", and only those outside
// quotes count. So "1;1,5 kg" parts at ";" and keeps its comma, while "\"a;b\",c" parts at ",".
TEST(ReadRows, TsvAndCsvWithQuotes)
{
    // A quote opens a quoted field only at the field's start; in 5" it is plain text. Inside
    // quotes a TAB or a line end becomes a space, since a field is typed on one line, and two
    // quotes stand for one. An empty line is no row, but a line of separators is a row of empty
    // fields, and a heading counts only as the first line.
    const RowsCase cases[] = {
        {"TAB-separated", "1\tMilk\t10d\t2w\tDairy\t+4\n2\tTea\n",
         {{"1", "Milk", "10d", "2w", "Dairy", "+4"}, {"2", "Tea", "", "", "", ""}}},
        {"no final line end", "1\tMilk", {{"1", "Milk", "", "", "", ""}}},
        {"extra fields dropped, empty lines too", "\n1\t2\t3\t4\t5\t6\t7\t8\n\n\n",
         {{"1", "2", "3", "4", "5", "6"}}},
        {"a line of separators is an entry of empty fields", "\t\t\n",
         {{"", "", "", "", "", ""}}},
        {"the heading skipped, in any case", "NUM\tname\tGodn\tGarant\tProiz\ttemperature\n1\tA\n",
         {{"1", "A", "", "", "", ""}}},
        {"a heading only as the first line", "1\tA\nNum\tName\tGodn\tGarant\tProiz\tTemperature\n",
         {{"1", "A", "", "", "", ""}, {"Num", "Name", "Godn", "Garant", "Proiz", "Temperature"}}},
        {"half a heading is a row", "Num\tName\n", {{"Num", "Name", "", "", "", ""}}},
        {"CSV with ';'", "1;Milk;10d\n2;\"Tea; black\";5y\n",
         {{"1", "Milk", "10d", "", "", ""}, {"2", "Tea; black", "5y", "", "", ""}}},
        {"CSV with ','", "1,\"Milk, fresh\",10d\n", {{"1", "Milk, fresh", "10d", "", "", ""}}},
        {"';' wins over ',' in the first line", "1;1,5 kg\n", {{"1", "1,5 kg", "", "", "", ""}}},
        {"a separator in quotes does not choose", "\"a;b\",c\n", {{"a;b", "c", "", "", "", ""}}},
        {"doubled quotes", "1;\"say \"\"hi\"\"\";x\n", {{"1", "say \"hi\"", "x", "", "", ""}}},
        {"a line end inside quotes is a space", "1;\"two\nlines\";x\n2;y\n",
         {{"1", "two lines", "x", "", "", ""}, {"2", "y", "", "", "", ""}}},
        {"quotes in TSV too", "\"a\tb\"\t\"c\nd\"\n", {{"a b", "c d", "", "", "", ""}}},
        {"a quote inside a field is a quote", "5\"\tx\"y\n", {{"5\"", "x\"y", "", "", "", ""}}},
        {"text after the closing quote is kept", "\"ab\"c;d\n", {{"abc", "d", "", "", "", ""}}},
        {"an unclosed quote runs to the end", "1;\"open\nrest", {{"1", "open rest", "", "", "", ""}}},
        {"a CSV heading", "num;name;godn;garant;proiz;temperature\n1;A\n", {{"1", "A", "", "", "", ""}}},
        {"one column", "Milk\nTea\n", {{"Milk", "", "", "", "", ""}, {"Tea", "", "", "", "", ""}}},
        {"nothing", "", {}},
    };
    for (const RowsCase& c : cases)
        EXPECT_EQ(frontends::read_text(c.text).rows, c.rows) << c.what;
}

// The keys type_paste must give for one entry: "n", then each field with Enter after it. An empty
// field still needs its Enter, or the later ones would land in the wrong places, so callers give
// all six. Fields are in code page 866, as typed.
std::string entry_keys(std::vector<std::string> fields)
{
    std::string keys = "n";
    for (const std::string& f : fields)
        keys += f + "\r";
    return keys;
}

// The whole way from clipboard to keys: the mark and the heading go, CR LF ends a row, and short
// rows are filled up to six fields. The last two arguments here say whether a prompt is waiting
// and how many entries the table holds already.
TEST(TypePaste, EachRowAnEntryAsTypedByHand)
{
    const frontends::PasteOutcome out = frontends::type_paste(
        "\xEF\xBB\xBFNum\tName\tGodn\tGarant\tProiz\tTemperature\r\n1\tМолоко\t10d\r\n2\tCafé € ß\r\n", false, 0);
    EXPECT_EQ(out.codes, entry_keys({"1", "\x8C\xAE\xAB\xAE\xAA\xAE", "10d", "", "", ""}) +
                             entry_keys({"2", "Cafe ? ?", "", "", "", ""}));
    EXPECT_EQ(out.entries, 2u);
    // é became e, which is not reported; € and ß became "?" and make the 2. changes() is the
    // message without what was pasted, and losses() tells only of what was left out.
    EXPECT_EQ(out.message(), "Pasted 2 entries; 2 characters not in code page 866 became ?");
    EXPECT_EQ(out.changes(), "2 characters not in code page 866 became ?");
    EXPECT_EQ(out.losses(), "") << "a character replaced is no row or field lost";
}

// The table takes 35 entries. With 30 in it, 5 of the 40 rows fit and 40 - 5 = 35 are left out;
// that this equals the capacity is chance.
TEST(TypePaste, NoRowPastTheTableFull)
{
    std::string forty;
    for (int i = 0; i < 40; ++i)
        forty += std::to_string(i % 10) + ";Item " + std::to_string(i) + "\n";
    const frontends::PasteOutcome out = frontends::type_paste(forty, false, 30);
    EXPECT_EQ(out.entries, 5u);
    EXPECT_EQ(out.rows_left_out, 35u);
    EXPECT_EQ(out.codes, entry_keys({"0", "Item 0", "", "", "", ""}) +
                             entry_keys({"1", "Item 1", "", "", "", ""}) +
                             entry_keys({"2", "Item 2", "", "", "", ""}) +
                             entry_keys({"3", "Item 3", "", "", "", ""}) +
                             entry_keys({"4", "Item 4", "", "", "", ""}));
    EXPECT_EQ(out.message(), "Pasted 5 entries; 35 rows left out: the table is full");
    EXPECT_EQ(out.losses(), "left 35 rows out");

    // A full table: no key is sent at all, not even the "n" that would begin an entry.
    const frontends::PasteOutcome none = frontends::type_paste("1\tA\n", false, 35);
    EXPECT_EQ(none.codes, "");
    EXPECT_EQ(none.message(), "Pasted no entries: the table is full");
    EXPECT_EQ(none.changes(), "1 row left out: the table is full");
    EXPECT_EQ(none.losses(), "left 1 row out");
    // The last free place can still be used, and nothing but the paste is reported.
    EXPECT_EQ(frontends::type_paste("1\tA\n", false, 34).message(), "Pasted 1 entry");
    // Empty lines are no rows, so nothing was left out and the message does not blame a full
    // table.
    EXPECT_EQ(frontends::type_paste("\n\n", false, 0).message(), "Pasted no entries");
}

// A line takes 30 characters, so 30 of the 40 letters are typed. The € after them is never reached
// and must not be counted as replaced.
TEST(TypePaste, AFieldIsTypedNoFurtherThanALineTakes)
{
    const std::string long_name(40, 'a');
    const frontends::PasteOutcome out = frontends::type_paste("1\t" + long_name + "€\n", false, 0);
    EXPECT_EQ(out.codes, entry_keys({"1", std::string(30, 'a'), "", "", "", ""}));
    EXPECT_EQ(out.replaced, 0u);
}

// At a prompt the text is one answer, not entries: there is no "n" and no Enter, so the user can
// still look it over, and the TAB becomes a space.
TEST(TypePaste, WhileAPromptWaitsTheFirstLineWithoutEnter)
{
    const frontends::PasteOutcome out =
        frontends::type_paste("Чай\tчёрный ß\nsecond line\n", true, 0);
    EXPECT_EQ(out.codes, "\x97\xA0\xA9 \xE7\xF1\xE0\xAD\xEB\xA9 ?");
    // Three letters, a space, six letters, a space and the "?" for ß make the 12.
    EXPECT_EQ(out.message(), "Pasted 12 characters; 1 character not in code page 866 became ?");

    // The 35 entries in the table do not matter here, since a prompt adds no row; only the line's
    // 30 characters limit it.
    const frontends::PasteOutcome cut = frontends::type_paste(std::string(35, 'x'), true, 35);
    EXPECT_EQ(cut.codes, std::string(30, 'x'));
    EXPECT_EQ(cut.message(), "Pasted 30 characters; 5 characters left out: a line takes 30");

    // The line holds 27 already: room for three.
    const frontends::PasteOutcome rest = frontends::type_paste("abcde", true, 0, 27);
    // 30 - 27 leaves room for "abc"; "d" and "e" are the two left out.
    EXPECT_EQ(rest.codes, "abc");
    EXPECT_EQ(rest.message(), "Pasted 3 characters; 2 characters left out: a line takes 30");
}

// `text` as UTF-32 with its mark, lowest byte first: т, U+0442, becomes 42 04 00 00.
std::string utf32le(std::u32string_view text)
{
    std::string out = "\xFF\xFE";
    // The mark's two NULs are appended by count, as a literal would end before them.
    out.append(2, '\0');
    for (const char32_t c : text)
        for (int shift = 0; shift < 32; shift += 8)
            out.push_back(static_cast<char>(c >> shift & 0xFF));
    return out;
}

// The same with the highest byte first: т becomes 00 00 04 42, and the mark is 00 00 FE FF.
std::string utf32be(std::u32string_view text)
{
    std::string out(2, '\0');
    out += "\xFE\xFF";
    for (const char32_t c : text)
        for (int shift = 24; shift >= 0; shift -= 8)
            out.push_back(static_cast<char>(c >> shift & 0xFF));
    return out;
}

// Little-endian UTF-32 begins like UTF-16; taken for that, each letter here would be followed by a
// NUL character. Both byte orders must give the same keys, with nothing replaced or left out.
TEST(TypePaste, AUtf32TextIsItsRowsAndNoOther)
{
    for (const std::string& text : {utf32le(U"1\tМолоко\r\n2\tTea\r\n"), utf32be(U"1\tМолоко\r\n2\tTea\r\n")}) {
        const frontends::PasteOutcome out = frontends::type_paste(text, false, 0);
        EXPECT_EQ(out.codes, entry_keys({"1", "\x8C\xAE\xAB\xAE\xAA\xAE", "", "", "", ""}) +
                                 entry_keys({"2", "Tea", "", "", "", ""}));
        EXPECT_EQ(out.message(), "Pasted 2 entries");
    }
}

// Compares all that these tests need of two readings: the rows, the count of those not kept, and
// the first line with what was dropped of it. A new field in ReadText goes unchecked by the pieces
// test until it is added here.
bool same(const frontends::ReadText& a, const frontends::ReadText& b)
{
    return a.rows == b.rows && a.rows_not_kept == b.rows_not_kept && a.first_line == b.first_line &&
           a.first_line_dropped == b.first_line_dropped;
}

// A file is read a piece at a time: wherever the pieces end (inside a
// character, a byte-order mark, a CR LF, a quoted field), the text reads as
// it does whole.
TEST(TextReader, PiecesOfAnySizeReadAsTheWhole)
{
    // Each text has something a cut can fall into: a heading, doubled quotes, a line end inside
    // quotes, CR CR LF, broken and four-byte UTF-8, marks out of order, a surrogate pair, an odd
    // last byte, and marks of two, three and four bytes.
    const std::string texts[] = {
        "Num;Name;Godn;Garant;Proiz;Temperature\r\n7;\"Crème \"\"fraîche\"\"\n2\";5d;;Ферма;+2\r\n"
        "8;Tea;1y\r\r\n\xF0\x9F\x98\x80;a\x80\xE2\x82;e\xCC\x81\xCC\x96\n",
        "\xEF\xBB\xBF\"a\tb\"\tc\nd\te\xD0",
        std::string("\xFF\xFE" "1\0\t\0\x42\x04\r\0\n\0\x3D\xD8\x00\xDE\x00\xD8\x41\x00\x41", 19),
        utf32be(U"x\ty\n\U0001F600\tz"),
    };
    for (const std::string& text : texts) {
        const frontends::ReadText whole = frontends::read_text(text);
        // Pieces of one byte cut everything that can be cut. Odd sizes such as 3 and 7 fall at a
        // different place in each UTF-16 or UTF-32 unit, where 2 and 4 keep to its edges.
        for (std::size_t piece = 1; piece <= 7; ++piece) {
            frontends::TextReader reader;
            // A new reader for each size, given the pieces in order and finished once. substr
            // shortens the last piece to what is left.
            for (std::size_t at = 0; at < text.size(); at += piece)
                reader.read(std::string_view(text).substr(at, piece));
            EXPECT_TRUE(same(reader.finish(), whole)) << "pieces of " << piece << " bytes of " << text;
        }
    }
}

// Of 1000 rows the first 35 are kept, numbers 0 to 34, and 965 only counted, so a huge text does
// not take memory for rows that can never be typed.
TEST(TextReader, KeepsTheRowsThatCanBeTypedAndCountsTheRest)
{
    std::string text = "Num\tName\tGodn\tGarant\tProiz\tTemperature\n";
    for (int i = 0; i < 1000; ++i)
        text += std::to_string(i) + "\tItem\n";
    const frontends::ReadText read = frontends::read_text(text);
    // Fatal, because front() and back() need rows to be there.
    ASSERT_EQ(read.rows.size(), frontends::table_capacity);
    EXPECT_EQ(read.rows.front()[0], "0") << "the heading is no row";
    EXPECT_EQ(read.rows.back()[0], "34");
    EXPECT_EQ(read.rows_not_kept, 965u);
    const frontends::PasteOutcome out = frontends::type_paste(read, false, 30);
    EXPECT_EQ(out.entries, 5u);
    // Both losses are added up: 30 kept rows that find no place and the 965 never kept.
    EXPECT_EQ(out.message(), "Pasted 5 entries; 995 rows left out: the table is full");
}

// Each field is kept only as far as it can matter once normalised: a field
// that fits a line after NFC is kept whole, so it types what it always did;
// one that does not fit types its first 30 characters, as far as it can be
// told what those were.
TEST(TextReader, AFieldThatFitsIsKeptWholeAndAStormIsCut)
{
    std::string thirty_accented, mark_storm = "e", long_ascii(100, 'x');
    // Thirty letters of three bytes each: 60 characters before NFC and 30 after, so a limit
    // counted before NFC would wrongly cut this field in half.
    for (int i = 0; i < 30; ++i)
        thirty_accented += "e\xCC\x81";
    // ậ written out and 29 acutes more: 31 marks on one letter, which NFC
    // makes 30 characters.
    std::string three_joined = "a\xCC\xA3\xCC\x82";
    for (int i = 0; i < 29; ++i)
        three_joined += "\xCC\x81";
    // The two marks belong to different combining classes, below and above the letter, so NFC has
    // to sort all twenty thousand of them.
    for (int i = 0; i < 20000; ++i)
        mark_storm += i % 2 ? "\xCC\x96" : "\xCC\x81";
    const struct {
        const char* what;
        std::string field;
        // The size of the field as the reader stores it, in bytes before NFC. The storm keeps its
        // letter and 33 marks of two bytes, 67 in all; plain letters stop at 30.
        std::size_t kept_bytes;
    } cases[] = {
        {"thirty letters with a mark each", thirty_accented, thirty_accented.size()},
        {"31 marks on one letter, 30 characters after NFC", three_joined, three_joined.size()},
        {"a letter and twenty thousand marks", mark_storm, 1 + 33 * 2},
        {"a hundred letters", long_ascii, 30},
    };
    for (const auto& c : cases) {
        const frontends::ReadText read = frontends::read_text("1\t" + c.field + "\n");
        ASSERT_EQ(read.rows.size(), 1u) << c.what;
        EXPECT_EQ(read.rows[0][1].size(), c.kept_bytes) << c.what;
        std::size_t replaced = 0;
        // For a field kept whole, the keys must be those of the full text normalised and cut at
        // 30, as if the reader had no limit.
        if (c.kept_bytes == c.field.size()) {
            EXPECT_EQ(frontends::type_paste("1\t" + c.field + "\n", false, 0).codes,
                      entry_keys({"1", frontends::to_cp866(frontends::nfc(c.field), 30, replaced), "", "", "", ""}))
                << c.what;
        }
    }
    // Into a prompt: the marks not kept are counted as left out, one
    // character each, as NFC leaves them.
    const frontends::PasteOutcome storm = frontends::type_paste(mark_storm, true, 0);
    // The first acute joins the e, whose base is typed; the next 29 characters are marks with
    // nothing to join, each a "?".
    EXPECT_EQ(storm.codes, "e" + std::string(29, '?'));
    std::size_t storm_characters = 0, replaced = 0;
    // With a limit of 1 << 20 nothing is cut, and each character gives one byte, so the size is
    // the number of characters. Here it is 20,000: the letter with one acute in it, and 19,999
    // marks.
    storm_characters = frontends::to_cp866(frontends::nfc(mark_storm), 1u << 20, replaced).size();
    // 19,970 left out, though the reader kept only 33 of the marks: it has to count the ones it
    // drops.
    EXPECT_EQ(storm.characters_left_out, storm_characters - 30);
}

}  // namespace
