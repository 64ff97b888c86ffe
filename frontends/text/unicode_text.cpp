#include "frontends/text/unicode_text.hpp"

#include "frontends/text/unicode_tables.hpp"

#include <algorithm>
#include <array>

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
    const auto* bytes = reinterpret_cast<const unsigned char*>(s.data());
    for (std::size_t n = 1; n <= std::min<std::size_t>(s.size(), 4); ++n)
        if (const int state = utf8_state(bytes, n); state != 0)
            return state > 0 ? static_cast<std::size_t>(state) : 0;
    return 0;
}

}  // namespace

// What the bytes `s[0..n)` are in UTF-8: a whole character (its length, n),
// the start of one still to come (0), or no part of one (-1).
int utf8_state(const unsigned char* s, std::size_t n)
{
    const unsigned char lead = s[0];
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
        return -1;
    }
    if (n > 1 && (s[1] < low || s[1] > high))
        return -1;
    for (std::size_t i = 2; i < n; ++i)
        if ((s[i] & 0xC0) != 0x80)
            return -1;
    return n < length ? 0 : static_cast<int>(length);
}

bool is_control(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

bool begins_a_character(char32_t c)
{
    return c < first_mark || (combining_class(c) == 0 && !may_compose_onto(c, 0));
}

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

namespace {

// Runs shorter than this are ordered by insertion (text has a mark or two on
// a letter); longer ones by counting their classes, so that a run of
// thousands of marks costs no more than as many letters.
constexpr std::size_t short_run = 8;

// One run of marks (none of class 0) put in canonical order: by class,
// stably. `classes` holds their classes and is ordered with them.
void order_run(char32_t* run, std::uint8_t* classes, std::size_t length, std::u32string& scratch)
{
    if (length < short_run) {
        for (std::size_t i = 1; i < length; ++i) {
            const char32_t c = run[i];
            const std::uint8_t cls = classes[i];
            std::size_t at = i;
            for (; at > 0 && classes[at - 1] > cls; --at) {
                run[at] = run[at - 1];
                classes[at] = classes[at - 1];
            }
            run[at] = c;
            classes[at] = cls;
        }
        return;
    }
    std::size_t counts[256] = {}, starts[256];
    for (std::size_t i = 0; i < length; ++i)
        ++counts[classes[i]];
    for (std::size_t cls = 0, start = 0; cls < 256; ++cls) {
        starts[cls] = start;
        start += counts[cls];
    }
    scratch.resize(length);
    for (std::size_t i = 0; i < length; ++i)
        scratch[starts[classes[i]]++] = run[i];
    std::copy(scratch.begin(), scratch.end(), run);
    for (std::size_t cls = 0, at = 0; cls < 256; ++cls)
        for (std::size_t n = 0; n < counts[cls]; ++n)
            classes[at++] = static_cast<std::uint8_t>(cls);
}

}  // namespace

namespace {

// Characters NFC leaves as they are wherever they stand: below the first
// mark, and the Cyrillic letters (none decomposes into more than it
// composes back to, none is the second of a pair). Most fields are only
// these.
bool stays_in_nfc(char32_t c) { return c < first_mark || (c >= 0x400 && c < 0x483); }

}  // namespace

void nfc_in_place(std::u32string& text)
{
    if (std::all_of(text.begin(), text.end(), stays_in_nfc))
        return;
    std::u32string chars;
    chars.reserve(text.size());
    for (const char32_t c : text)
        decompose(c, chars);
    // A byte a class, in a string's storage (the page has std::string's
    // code already, not a vector of bytes').
    std::string class_bytes(chars.size(), '\0');
    auto* classes = reinterpret_cast<std::uint8_t*>(class_bytes.data());
    for (std::size_t i = 0; i < chars.size(); ++i)
        classes[i] = combining_class(chars[i]);
    // Canonical order: each run of combining marks sorted by class, stably.
    std::u32string scratch;
    for (std::size_t i = 0; i < chars.size();) {
        if (classes[i] == 0) {
            ++i;
            continue;
        }
        std::size_t end = i + 1;
        while (end < chars.size() && classes[end] != 0)
            ++end;
        order_run(&chars[i], &classes[i], end - i, scratch);
        i = end;
    }
    // Canonical composition: a character joins the last starter unless a
    // mark of the same or a higher class stands between them (256: the text
    // starts with a mark, which nothing joins).
    text.clear();
    if (chars.empty())
        return;
    std::size_t starter = 0, kept = 1;
    int last_class = classes[0] == 0 ? 0 : 256;
    for (std::size_t i = 1; i < chars.size(); ++i) {
        const char32_t c = chars[i];
        const std::uint8_t cls = classes[i];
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
    chars.resize(kept);
    text.swap(chars);
}

std::string nfc(std::string_view utf8)
{
    std::u32string chars;
    bool stays = true;
    std::size_t at = 0;
    while (at < utf8.size()) {
        chars.push_back(next_character(utf8, at));
        stays = stays && stays_in_nfc(chars.back());
    }
    if (stays)
        return std::string(utf8);
    nfc_in_place(chars);
    std::string out;
    for (const char32_t c : chars)
        append_utf8(c, out);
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
