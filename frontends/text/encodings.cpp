#include "frontends/text/encodings.hpp"

#include "frontends/text/code_page_tables.hpp"
#include "frontends/text/unicode_tables.hpp"
#include "frontends/text/unicode_text.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstddef>
#include <cstdint>

namespace frontends {
namespace {

// ---- Names ---------------------------------------------------------------

struct Named {
    Encoding encoding;
    std::string_view option;   // as --import-encoding takes it
    std::string_view message;  // as a message says it
};
constexpr std::array<Named, 9> names = {{
    {Encoding::utf8, "utf-8", "UTF-8"},
    {Encoding::utf16le, "utf-16le", "UTF-16LE"},
    {Encoding::utf16be, "utf-16be", "UTF-16BE"},
    {Encoding::utf32le, "", "UTF-32LE"},
    {Encoding::utf32be, "", "UTF-32BE"},
    {Encoding::cp1251, "cp1251", "Windows-1251"},
    {Encoding::koi8r, "koi8-r", "KOI8-R"},
    {Encoding::cp866, "cp866", "code page 866"},
    {Encoding::cp1252, "cp1252", "Windows-1252"},
}};

bool same_ignoring_case(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// ---- UTF-16 without a byte-order mark, UTF-8 -------------------------------

constexpr std::size_t looked_at_bytes = 64 * 1024;

// ASCII in UTF-16 is every other byte 0; Cyrillic is 0x04 there. A text
// whose bytes at one parity are mostly 0 and at the other almost never is
// taken for UTF-16 of that byte order.
std::optional<Encoding> utf16_by_zero_bytes(std::string_view bytes)
{
    const std::size_t pairs = bytes.size() / 2;
    if (pairs == 0)
        return std::nullopt;
    std::size_t zero_even = 0, zero_odd = 0;
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        zero_even += bytes[i] == '\0';
        zero_odd += bytes[i + 1] == '\0';
    }
    const auto mostly = [pairs](std::size_t zeros) { return zeros * 10 >= pairs * 3; };
    const auto hardly = [pairs](std::size_t zeros) { return zeros * 20 <= pairs; };
    if (mostly(zero_odd) && hardly(zero_even))
        return Encoding::utf16le;
    if (mostly(zero_even) && hardly(zero_odd))
        return Encoding::utf16be;
    return std::nullopt;
}

// Whether `bytes` is UTF-8 through and through; a sequence cut at the end
// (the 64 KiB looked at may end inside one) counts as whole.
bool valid_utf8(std::string_view bytes)
{
    const auto* at = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* end = at + bytes.size();
    while (at < end) {
        if (*at < 0x80) {
            ++at;
            continue;
        }
        const std::size_t most = std::min<std::size_t>(static_cast<std::size_t>(end - at), 4);
        int state = 0;
        for (std::size_t n = 1; state == 0 && n <= most; ++n)
            state = utf8_state(at, n);
        if (state < 0)
            return false;
        if (state == 0)
            return true;  // cut at the end
        at += state;
    }
    return true;
}

// ---- How Russian a reading looks -------------------------------------------

// What a character of a reading is, for scoring it.
enum class Kind { other, latin, russian, foreign_cyrillic, typographic, junk };

struct Letter {
    Kind kind = Kind::other;
    int place = 0;  // russian: а 0 ... я 31, ё as е
    bool upper = false;
};

Letter classify(char32_t c)
{
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))
        return {Kind::latin, 0, c <= 'Z'};
    if (c < 0x80)
        return {};
    if (c >= 0x0410 && c <= 0x042F)
        return {Kind::russian, static_cast<int>(c - 0x0410), true};
    if (c >= 0x0430 && c <= 0x044F)
        return {Kind::russian, static_cast<int>(c - 0x0430), false};
    if (c == 0x0401)
        return {Kind::russian, 5, true};
    if (c == 0x0451)
        return {Kind::russian, 5, false};
    if (c >= 0x0400 && c <= 0x04FF)
        return {Kind::foreign_cyrillic};
    if (c >= 0x00C0 && c <= 0x024F && c != 0x00D7 && c != 0x00F7)
        return {Kind::latin, 0, false};
    switch (c) {
    case 0x00A0: case 0x00AB: case 0x00BB: case 0x2013: case 0x2014: case 0x201C: case 0x201D:
    case 0x201E: case 0x2018: case 0x2019: case 0x2026: case 0x2116: case 0x00B0: case 0x00B1:
        return {Kind::typographic};
    default:
        return {Kind::junk};
    }
}

// Costs, in the pair scores' units (log2 of how much likelier).
constexpr int junk_cost = 8;              // box drawing, control codes, stray symbols
constexpr int foreign_letter_cost = 4;    // Cyrillic, but not Russian (Њ, Є)
constexpr int mixed_word_cost = 8;        // Latin and Cyrillic in one word
constexpr int capital_inside_cost = 6;    // a capital after a small letter
// How much better another reading must be to be taken over Windows-1251.
constexpr int margin_over_cp1251 = 3;

struct Score {
    long long points = 0;
    std::size_t russian_words = 0;  // words of Russian letters alone
};

Score score_reading(std::string_view bytes, Encoding code_page)
{
    Score score;
    int previous = -1;  // the Russian letter before, in this word
    bool previous_small = false, latin = false, cyrillic = false, russian = false;
    const auto end_word = [&] {
        if (latin && cyrillic)
            score.points -= mixed_word_cost;
        else if (russian && !latin)
            ++score.russian_words;
        previous = -1;
        previous_small = latin = cyrillic = russian = false;
    };
    for (const char byte : bytes) {
        const Letter letter = classify(code_page_char(code_page, static_cast<unsigned char>(byte)));
        switch (letter.kind) {
        case Kind::russian:
            if (previous >= 0)
                score.points += unicode::russian_pair_scores[previous][letter.place];
            if (previous_small && letter.upper)
                score.points -= capital_inside_cost;
            previous = letter.place;
            previous_small = !letter.upper;
            cyrillic = russian = true;
            break;
        case Kind::foreign_cyrillic:
            score.points -= foreign_letter_cost;
            previous = -1;
            cyrillic = true;
            break;
        case Kind::latin:
            if (previous_small && letter.upper)
                score.points -= capital_inside_cost;
            previous = -1;
            previous_small = !letter.upper;
            latin = true;
            break;
        case Kind::junk:
            score.points -= junk_cost;
            end_word();
            break;
        case Kind::typographic:
        case Kind::other:
            end_word();
            break;
        }
    }
    end_word();
    return score;
}

}  // namespace

std::string_view encoding_name(Encoding encoding)
{
    for (const Named& named : names)
        if (named.encoding == encoding)
            return named.message;
    return "?";
}

std::optional<Encoding> encoding_named(std::string_view name)
{
    for (const Named& named : names)
        if (!named.option.empty() && same_ignoring_case(named.option, name))
            return named.encoding;
    return std::nullopt;
}

std::optional<ByteOrderMark> byte_order_mark(std::string_view bytes)
{
    // UTF-32LE's mark starts as UTF-16LE's does: the longer first.
    if (bytes.substr(0, 4) == std::string_view("\xFF\xFE\0\0", 4))
        return ByteOrderMark{Encoding::utf32le, 4};
    if (bytes.substr(0, 4) == std::string_view("\0\0\xFE\xFF", 4))
        return ByteOrderMark{Encoding::utf32be, 4};
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF")
        return ByteOrderMark{Encoding::utf8, 3};
    if (bytes.substr(0, 2) == "\xFF\xFE")
        return ByteOrderMark{Encoding::utf16le, 2};
    if (bytes.substr(0, 2) == "\xFE\xFF")
        return ByteOrderMark{Encoding::utf16be, 2};
    return std::nullopt;
}

Encoding recognise_encoding(std::string_view bytes)
{
    const std::string_view start = bytes.substr(0, looked_at_bytes);
    if (const std::optional<Encoding> utf16 = utf16_by_zero_bytes(start))
        return *utf16;
    if (valid_utf8(start))
        return Encoding::utf8;
    return recognise_code_page(start);
}

Encoding recognise_code_page(std::string_view bytes)
{
    bytes = bytes.substr(0, looked_at_bytes);
    const Score cp1251 = score_reading(bytes, Encoding::cp1251);
    Encoding best = Encoding::cp1251;
    Score best_score = cp1251;
    std::size_t russian_words = cp1251.russian_words;
    for (const Encoding other : {Encoding::koi8r, Encoding::cp866}) {
        const Score score = score_reading(bytes, other);
        russian_words += score.russian_words;
        if (score.points > cp1251.points + margin_over_cp1251 && score.points > best_score.points)
            best = other, best_score = score;
    }
    // Western text gives no word of Russian letters alone in any reading:
    // its accented letters become Cyrillic ones inside Latin words.
    return russian_words == 0 ? Encoding::cp1252 : best;
}

char32_t code_page_char(Encoding code_page, unsigned char byte)
{
    if (byte < 0x80)
        return byte;
    switch (code_page) {
    case Encoding::cp1251: return unicode::cp1251_high[byte - 0x80];
    case Encoding::koi8r: return unicode::koi8r_high[byte - 0x80];
    case Encoding::cp866: return unicode::cp866_high[byte - 0x80];
    case Encoding::cp1252: return unicode::cp1252_high[byte - 0x80];
    default: return 0xFFFD;
    }
}

}  // namespace frontends
