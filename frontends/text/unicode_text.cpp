#include "frontends/text/unicode_text.hpp"

#include "frontends/text/unicode_tables.hpp"

#include <algorithm>
#include <array>
#include <vector>

namespace frontends {
namespace {

constexpr char32_t replacement = 0xFFFD;

// Hangul syllables decompose and compose by arithmetic, not by table.
constexpr char32_t hangul_base = 0xAC00, jamo_l = 0x1100, jamo_v = 0x1161, jamo_t = 0x11A7;
constexpr char32_t jamo_l_count = 19, jamo_v_count = 21, jamo_t_count = 28;
constexpr char32_t hangul_count = jamo_l_count * jamo_v_count * jamo_t_count;

// Below U+0300 no character is a combining mark, and none is the second of
// a pair NFC composes; below U+00C0 none decomposes.
constexpr char32_t first_mark = 0x300, first_decomposed = 0xC0;

std::uint8_t combining_class(char32_t c)
{
    if (c < first_mark)
        return 0;
    const std::uint32_t* begin = unicode::combining_class_starts;
    const std::uint32_t* end = begin + unicode::combining_class_count;
    // The last run that starts at or before c.
    const std::uint32_t* found =
        std::upper_bound(begin, end, c, [](char32_t value, std::uint32_t start) { return value < start >> 8; });
    if (found == begin)
        return 0;
    --found;
    const char32_t first = *found >> 8;
    return c - first <= unicode::combining_class_lengths[found - begin] ? *found & 0xFF : 0;
}

// The canonical decomposition of c, when it has one (and the tables keep it).
struct Decomposed {
    char32_t first = 0, second = 0;
};

template <typename Entry>
bool find_decomposition(const Entry* begin, std::size_t count, char32_t c, Decomposed& out)
{
    const Entry* end = begin + count;
    const Entry* found =
        std::lower_bound(begin, end, c, [](const Entry& d, char32_t value) { return d.code < value; });
    if (found == end || found->code != c)
        return false;
    out = {found->first, found->second};
    return true;
}

bool decomposition(char32_t c, Decomposed& out)
{
    if (c < first_decomposed)
        return false;
    return (c < 0x10000 &&
            find_decomposition(unicode::decompositions, unicode::decomposition_count, c, out)) ||
           find_decomposition(unicode::wide_decompositions, unicode::wide_decomposition_count, c, out);
}

// The character a pair composes into: `places` index `decompositions` in the
// order of their pairs.
template <typename Entry>
char32_t composed_in(const std::uint16_t* places, std::size_t count, const Entry* decompositions,
                     char32_t first, char32_t second)
{
    const std::uint16_t* end = places + count;
    const std::uint16_t* found =
        std::lower_bound(places, end, std::pair{first, second},
                         [&](std::uint16_t place, std::pair<char32_t, char32_t> v) {
                             const Entry& d = decompositions[place];
                             return d.first < v.first || (d.first == v.first && d.second < v.second);
                         });
    if (found == end)
        return 0;
    const Entry& d = decompositions[*found];
    return d.first == first && d.second == second ? d.code : 0;
}

// The character NFC makes of the two, or 0.
char32_t composed(char32_t first, char32_t second)
{
    if (second < first_mark)
        return 0;
    if (first >= jamo_l && first < jamo_l + jamo_l_count && second >= jamo_v &&
        second < jamo_v + jamo_v_count)
        return hangul_base + ((first - jamo_l) * jamo_v_count + (second - jamo_v)) * jamo_t_count;
    if (first >= hangul_base && first < hangul_base + hangul_count &&
        (first - hangul_base) % jamo_t_count == 0 && second > jamo_t &&
        second < jamo_t + jamo_t_count)
        return first + (second - jamo_t);
    if (const char32_t c = composed_in(unicode::compositions, unicode::composition_count,
                                       unicode::decompositions, first, second))
        return c;
    return composed_in(unicode::wide_compositions, unicode::wide_composition_count,
                       unicode::wide_decompositions, first, second);
}

// Whether a character of class `cls` can be the second of a pair NFC composes.
bool may_compose_onto(char32_t c, std::uint8_t cls)
{
    if (cls != 0)
        return true;
    if ((c >= jamo_v && c < jamo_v + jamo_v_count) || (c > jamo_t && c < jamo_t + jamo_t_count))
        return true;
    return c >= first_mark && std::binary_search(unicode::composing_starters,
                                                 unicode::composing_starters + unicode::composing_starter_count,
                                                 std::uint32_t{c});
}

void decompose(char32_t c, std::u32string& out)
{
    if (c >= hangul_base && c < hangul_base + hangul_count) {
        const char32_t index = c - hangul_base;
        out.push_back(jamo_l + index / (jamo_v_count * jamo_t_count));
        out.push_back(jamo_v + index % (jamo_v_count * jamo_t_count) / jamo_t_count);
        if (index % jamo_t_count != 0)
            out.push_back(jamo_t + index % jamo_t_count);
        return;
    }
    if (Decomposed d; decomposition(c, d)) {
        decompose(d.first, out);
        if (d.second != 0)
            decompose(d.second, out);
        return;
    }
    out.push_back(c);
}

// The length of a valid UTF-8 sequence at the start of `s`, 0 when invalid.
std::size_t valid_sequence(std::string_view s)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80)
        return 1;
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;  // the second byte's range
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0)
            low = 0xA0;
        else if (lead == 0xED)
            high = 0x9F;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            low = 0x90;
        else if (lead == 0xF4)
            high = 0x8F;
    } else {
        return 0;
    }
    if (s.size() < length || byte(1) < low || byte(1) > high)
        return 0;
    for (std::size_t i = 2; i < length; ++i)
        if ((byte(i) & 0xC0) != 0x80)
            return 0;
    return length;
}

// UTF-16 (as a spreadsheet's "Unicode text" is) as UTF-8; an unpaired
// surrogate or an odd last byte is U+FFFD.
std::string utf16_as_utf8(std::string_view bytes, bool little_endian)
{
    std::string out;
    out.reserve(bytes.size() * 3 / 2);
    const auto unit = [&](std::size_t i) -> char32_t {
        const auto a = static_cast<unsigned char>(bytes[i]), b = static_cast<unsigned char>(bytes[i + 1]);
        return little_endian ? char32_t(b) << 8 | a : char32_t(a) << 8 | b;
    };
    std::size_t at = 0;
    for (; at + 1 < bytes.size(); at += 2) {
        const char32_t u = unit(at);
        if (u >= 0xD800 && u < 0xDC00 && at + 3 < bytes.size()) {
            const char32_t low = unit(at + 2);
            if (low >= 0xDC00 && low < 0xE000) {
                append_utf8(0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00), out);
                at += 2;
                continue;
            }
        }
        append_utf8(u >= 0xD800 && u < 0xE000 ? replacement : u, out);
    }
    if (at < bytes.size())
        append_utf8(replacement, out);
    return out;
}

bool is_control(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

}  // namespace

char32_t next_character(std::string_view utf8, std::size_t& at)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(utf8[at + i]); };
    const std::size_t length = valid_sequence(utf8.substr(at));
    char32_t c = 0;
    switch (length) {
    case 1: c = byte(0); break;
    case 2: c = (char32_t(byte(0) & 0x1F) << 6) | (byte(1) & 0x3F); break;
    case 3: c = (char32_t(byte(0) & 0x0F) << 12) | (char32_t(byte(1) & 0x3F) << 6) | (byte(2) & 0x3F); break;
    case 4:
        c = (char32_t(byte(0) & 0x07) << 18) | (char32_t(byte(1) & 0x3F) << 12) |
            (char32_t(byte(2) & 0x3F) << 6) | (byte(3) & 0x3F);
        break;
    default:
        at += 1;
        return replacement;
    }
    at += length;
    return c;
}

void append_utf8(char32_t c, std::string& out)
{
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

std::string clean_utf8(std::string_view text)
{
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3);
    std::string from_utf16;
    if (text.substr(0, 2) == "\xFF\xFE" || text.substr(0, 2) == "\xFE\xFF") {
        from_utf16 = utf16_as_utf8(text.substr(2), text[0] == '\xFF');
        text = from_utf16;
    }
    std::string out;
    out.reserve(text.size());
    std::size_t at = 0;
    while (at < text.size()) {
        if (text[at] == '\r') {
            out.push_back('\n');
            at += at + 1 < text.size() && text[at + 1] == '\n' ? 2 : 1;
            continue;
        }
        const char32_t c = next_character(text, at);
        if (c == '\t' || c == '\n' || !is_control(c))
            append_utf8(c, out);
    }
    return out;
}

std::string nfc(std::string_view utf8)
{
    std::u32string chars;
    std::size_t at = 0;
    while (at < utf8.size())
        decompose(next_character(utf8, at), chars);
    // Canonical order: each run of combining marks sorted by class, stably.
    // An insertion sort: the runs are a few marks long (and std::stable_sort
    // would cost the page 6 KB).
    for (std::size_t i = 1; i < chars.size(); ++i) {
        const std::uint8_t cls = combining_class(chars[i]);
        if (cls == 0)
            continue;
        const char32_t c = chars[i];
        std::size_t at = i;
        for (; at > 0; --at) {
            const std::uint8_t before = combining_class(chars[at - 1]);
            if (before == 0 || before <= cls)
                break;
            chars[at] = chars[at - 1];
        }
        chars[at] = c;
    }
    // Canonical composition: a character joins the last starter unless a
    // mark of the same or a higher class stands between them (256: the text
    // starts with a mark, which nothing joins).
    std::string out;
    if (chars.empty())
        return out;
    std::size_t starter = 0, kept = 1;
    int last_class = combining_class(chars[0]) == 0 ? 0 : 256;
    for (std::size_t i = 1; i < chars.size(); ++i) {
        const char32_t c = chars[i];
        const std::uint8_t cls = combining_class(c);
        const char32_t joined = may_compose_onto(c, cls) ? composed(chars[starter], c) : 0;
        if (joined != 0 && (last_class < cls || last_class == 0)) {
            chars[starter] = joined;
            continue;
        }
        if (cls == 0)
            starter = kept;
        last_class = cls;
        chars[kept++] = c;
    }
    for (std::size_t i = 0; i < kept; ++i)
        append_utf8(chars[i], out);
    return out;
}

namespace {

// The code page's byte of a character it has, else 0 (or NUL itself).
std::uint8_t own_byte(char32_t c)
{
    if (c < 0x80)
        return static_cast<std::uint8_t>(c);
    // А-п and р-я, most of what is typed beyond ASCII, are two runs.
    if (c >= 0x410 && c <= 0x43F)
        return static_cast<std::uint8_t>(0x80 + (c - 0x410));
    if (c >= 0x440 && c <= 0x44F)
        return static_cast<std::uint8_t>(0xE0 + (c - 0x440));
    for (std::size_t i = 0; i < 128; ++i)
        if (unicode::cp866_high[i] == c)
            return static_cast<std::uint8_t>(0x80 + i);
    return 0;
}

}  // namespace

std::uint8_t cp866_byte(char32_t c, bool& replaced)
{
    replaced = false;
    for (char32_t base = c;;) {
        if (const std::uint8_t byte = own_byte(base); byte != 0 || base == 0)
            return byte;
        Decomposed d;
        if (!decomposition(base, d))
            break;
        base = d.first;
    }
    replaced = true;
    return '?';
}

std::string to_cp866(std::string_view utf8, std::size_t max_characters, std::size_t& replaced)
{
    std::string out;
    std::size_t at = 0;
    while (at < utf8.size() && out.size() < max_characters) {
        bool lost = false;
        out.push_back(static_cast<char>(cp866_byte(next_character(utf8, at), lost)));
        replaced += lost ? 1 : 0;
    }
    return out;
}

void append_cp866_as_utf8(std::uint8_t byte, std::string& out)
{
    append_utf8(byte < 0x80 ? char32_t{byte} : char32_t{unicode::cp866_high[byte - 0x80]}, out);
}

}  // namespace frontends
