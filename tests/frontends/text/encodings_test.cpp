// Recognising what a text file is in: the shop's own files, as a Russian,
// an older or a Western computer saves them, each held to the encoding it
// was written in; the code pages' tables against glibc's iconv.
#include "frontends/text/encodings.hpp"

#include <gtest/gtest.h>

#include <iconv.h>

#include <cerrno>
#include <string>
#include <vector>

namespace {

using frontends::Encoding;

// `utf8` in `charset`, by glibc's iconv (the tests' oracle; the program has
// its own tables).
std::string encoded(const std::string& utf8, const char* charset)
{
    // iconv_open takes the target first and the source second, so this descriptor turns UTF-8 into
    // `charset`.
    iconv_t cd = iconv_open(charset, "UTF-8");
    // EXPECT and not ASSERT, since an ASSERT returns without a value and cannot stand in a
    // function that returns a string.
    EXPECT_NE(cd, reinterpret_cast<iconv_t>(-1)) << charset;
    // Four bytes out for each byte in, and 8 to spare, is ample: an ASCII byte becomes two in
    // UTF-16. iconv wants a writable pointer to its input, hence the copy.
    std::string in = utf8, out(utf8.size() * 4 + 8, '\0');
    char* from = in.data();
    char* to = out.data();
    std::size_t from_left = in.size(), to_left = out.size();
    const std::size_t done = iconv(cd, &from, &from_left, &to, &to_left);
    iconv_close(cd);
    EXPECT_NE(done, static_cast<std::size_t>(-1)) << utf8 << " in " << charset;
    // iconv lowers `to_left` by what it writes, so the difference is the length of the result.
    // "Сыр" is 6 bytes of UTF-8 and gets a buffer of 32; in CP1251 it fills 3 and leaves 29, and
    // the string shrinks to 3.
    out.resize(out.size() - to_left);
    return out;
}

// A shop's table as a spreadsheet saves it, `count` rows of it.
std::string shop_rows(std::size_t count)
{
    // There are 35 rows and the loop below indexes them unchecked, so `count` may be no more than
    // that. Every letter used must exist in each charset of `written_in`, or iconv refuses the
    // text.
    static const std::vector<std::string> rows = {
        "1;Молоко;10д;2н;Ромашка;+4",          "2;Сыр российский;30д;1м;Сырзавод;+6",
        "3;Хлеб бородинский;3д;нет;Хлебозавод;20",  "4;Масло сливочное;20д;1м;Вологда;+4",
        "5;Кефир;7д;1н;Простоквашино;+4",      "6;Сметана;14д;2н;Ромашка;+2",
        "7;Творог;5д;нет;Ферма;+4",            "8;Яйца куриные;25д;нет;Птицефабрика;10",
        "9;Колбаса докторская;15д;1м;Мясокомбинат;+2", "0;Сосиски молочные;10д;нет;Черкизово;+4",
        "1;Пельмени;90д;3м;Сибирские;-18",     "2;Мороженое пломбир;180д;6м;Айсберг;-18",
        "3;Сок яблочный;365д;1г;Сады;20",      "4;Чай чёрный;730д;2г;Беседа;25",
        "5;Кофе молотый;365д;1г;Жокей;25",     "6;Сахар;без срока;нет;Сахарный;25",
        "7;Соль поваренная;без срока;нет;Руссоль;25", "8;Мука пшеничная;365д;нет;Мелькомбинат;20",
        "9;Гречка;540д;нет;Мистраль;20",       "0;Рис круглый;540д;нет;Агро;20",
        "1;Макароны;730д;нет;Шебекинские;20",  "2;Подсолнечное масло;365д;нет;Кубань;20",
        "3;Шоколад молочный;365д;нет;Красный Октябрь;18", "4;Печенье овсяное;180д;нет;Юбилейное;18",
        "5;Конфеты;270д;нет;Бабаевский;18",    "6;Вода минеральная;730д;2г;Ессентуки;20",
        "7;Пиво светлое;180д;нет;Балтика;+6",  "8;Квас хлебный;30д;нет;Очаковский;+6",
        "9;Огурцы солёные;365д;1г;Дядя Ваня;+8", "0;Капуста квашеная;60д;нет;Огород;+4",
        "1;Рыба копчёная;20д;нет;Рыбный двор;+2", "2;Икра красная;180д;нет;Камчатка;-4",
        "3;Курица охлаждённая;5д;нет;Петелинка;+2", "4;Говядина;3д;нет;Мираторг;+2",
        "5;Йогурт клубничный;21д;нет;Эрманн;+4",
    };
    std::string text;
    for (std::size_t i = 0; i < count; ++i)
        text += rows[i] + "\r\n";
    return text;
}

// How each sample was written, and what it must be read as.
struct Written {
    const char* charset;  // iconv's name
    Encoding read_as;
};
// The UTF-16 names that give a byte order make iconv write no byte-order mark, so those tables
// have to be recognised from their text alone.
const Written written_in[] = {
    {"UTF-8", Encoding::utf8},          {"UTF-16LE", Encoding::utf16le},
    {"UTF-16BE", Encoding::utf16be},    {"CP1251", Encoding::cp1251},
    {"KOI8-R", Encoding::koi8r},        {"CP866", Encoding::cp866},
};

TEST(RecognisingEncodings, ShopTablesOfEverySizeInEveryEncoding)
{
    // One row gives the least to go on; 35 is the whole sample.
    for (const std::size_t rows : {1u, 3u, 10u, 35u})
        for (const Written& w : written_in)
            EXPECT_EQ(frontends::recognise_encoding(encoded(shop_rows(rows), w.charset)), w.read_as)
                << rows << " rows written in " << w.charset;
}

// Short texts, where a few bytes decide. МОЛОКО in CP1251 is CC CE CB CE CA CE, and the same bytes
// in KOI8-R spell лнкнйн, so it is not enough that the bytes are Cyrillic letters in a code page.
TEST(RecognisingEncodings, SingleCellsAndWesternText)
{
    const struct {
        const char* text;
        const char* charset;
        Encoding read_as;
    } cases[] = {
        {"Сыр", "CP1251", Encoding::cp1251},       {"Сыр", "KOI8-R", Encoding::koi8r},
        {"МОЛОКО", "CP1251", Encoding::cp1251},    {"МОЛОКО", "KOI8-R", Encoding::koi8r},
        {"Ёж", "CP1251", Encoding::cp1251},        {"Käse", "CP1252", Encoding::cp1252},
        {"1;Crème brûlée;3d;-;Bäckerei Müller;+4", "CP1252", Encoding::cp1252},
        {"Молоко 3,2%", "CP866", Encoding::cp866}, {"«Ромашка» — молоко", "CP1251", Encoding::cp1251},
    };
    // The message is evaluated only when the check fails, so the text is recognised a second time
    // only then.
    for (const auto& c : cases)
        EXPECT_EQ(frontends::recognise_encoding(encoded(c.text, c.charset)), c.read_as)
            << c.text << " written in " << c.charset << " read as "
            << frontends::encoding_name(frontends::recognise_encoding(encoded(c.text, c.charset)));
}

// The UTF-32 little-endian mark, FF FE 00 00, begins with the whole of the UTF-16 one, FF FE, so
// the longer has to be ruled out before the shorter is accepted.
TEST(RecognisingEncodings, ByteOrderMarksSayTheirEncoding)
{
    const struct {
        // Samples that hold NULs are built with an explicit length, since a plain literal would
        // end at the first NUL.
        std::string bytes;
        Encoding encoding;
        std::size_t length;
    } marks[] = {
        {"\xEF\xBB\xBFx", Encoding::utf8, 3},
        {std::string("\xFF\xFEx\0", 4), Encoding::utf16le, 2},
        {std::string("\xFE\xFF\0x", 4), Encoding::utf16be, 2},
        {std::string("\xFF\xFE\0\0x\0\0\0", 8), Encoding::utf32le, 4},
        {std::string("\0\0\xFE\xFF\0\0\0x", 8), Encoding::utf32be, 4},
    };
    for (const auto& m : marks) {
        const auto mark = frontends::byte_order_mark(m.bytes);
        // Fatal, because the next lines dereference the optional.
        ASSERT_TRUE(mark) << frontends::encoding_name(m.encoding);
        EXPECT_EQ(mark->encoding, m.encoding);
        EXPECT_EQ(mark->length, m.length);
    }
    EXPECT_FALSE(frontends::byte_order_mark("Num\tName"));
}

// Upper and lower case are the same name; an unknown name and an empty one both give nullopt, not
// a default encoding.
TEST(RecognisingEncodings, NamesTheUserMayGive)
{
    const struct {
        const char* name;
        std::optional<Encoding> encoding;
    } cases[] = {
        {"utf-8", Encoding::utf8},     {"UTF-16LE", Encoding::utf16le}, {"utf-16be", Encoding::utf16be},
        {"cp1251", Encoding::cp1251},  {"CP1252", Encoding::cp1252},    {"koi8-r", Encoding::koi8r},
        {"cp866", Encoding::cp866},    {"latin1", std::nullopt},        {"", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(frontends::encoding_named(c.name), c.encoding) << c.name;
}

// Every byte of each code page as glibc reads it; a byte glibc refuses is
// one the code page leaves undefined.
TEST(RecognisingEncodings, CodePagesReadAsGlibcReadsThem)
{
    const struct {
        Encoding code_page;
        const char* charset;
    } pages[] = {
        {Encoding::cp1251, "CP1251"}, {Encoding::koi8r, "KOI8-R"},
        {Encoding::cp866, "CP866"},   {Encoding::cp1252, "CP1252"},
    };
    for (const auto& page : pages) {
        // The opposite direction to encoded(): from the code page to UTF-32LE, which holds one
        // character in exactly four bytes and puts no mark before it.
        iconv_t cd = iconv_open("UTF-32LE", page.charset);
        ASSERT_NE(cd, reinterpret_cast<iconv_t>(-1)) << page.charset;
        // An int, since an unsigned char never reaches 256 and the loop would not end.
        for (int byte = 0; byte < 256; ++byte) {
            char in = static_cast<char>(byte);
            unsigned char out[4] = {};
            char* from = &in;
            char* to = reinterpret_cast<char*>(out);
            // iconv moves the pointers and lowers the counts, so all four are set anew for each
            // byte.
            std::size_t from_left = 1, to_left = sizeof out;
            const bool read = iconv(cd, &from, &from_left, &to, &to_left) != static_cast<std::size_t>(-1);
            // Joins the four bytes, lowest first: 0xCC in CP1251 comes out as 1C 04 00 00, which
            // is U+041C, М. For a byte glibc refuses, such as 0x98 in CP1251, the program's table
            // must give U+FFFD.
            const char32_t glibc = read ? out[0] | out[1] << 8 | out[2] << 16 | out[3] << 24 : 0xFFFD;
            EXPECT_EQ(frontends::code_page_char(page.code_page, static_cast<unsigned char>(byte)), glibc)
                << page.charset << " byte " << byte;
        }
        iconv_close(cd);
    }
}

}  // namespace
