/*
 * Converts code page 866 to UTF-8, picks a reading language and reduces two states of a line to
 * one cut and one insertion. Changes are found by bytes but reported in characters.
 */
#include "frontends/sdl/accessible/speakable_text.hpp"

#include "frontends/text/unicode_text.hpp"

#include <cstddef>

namespace frontends::accessible {
namespace {

// Counts every byte but the continuation ones (10xxxxxx), so D0 94 41 gives 2.
int characters(std::string_view utf8)
{
    int count = 0;
    for (const char byte : utf8)
        if ((static_cast<unsigned char>(byte) & 0xC0) != 0x80)
            ++count;
    return count;
}

}  // namespace

std::string cp866_to_utf8(std::string_view cp866)
{
    std::string utf8;
    // Box-drawing characters take three bytes in UTF-8, the most this code page needs.
    utf8.reserve(cp866.size() * 3);
    for (const char byte : cp866)
        append_cp866_as_utf8(static_cast<std::uint8_t>(byte), utf8);
    return utf8;
}

const char* locale_of(std::string_view utf8)
{
    // U+0400-U+04FF: a lead byte D0-D3 and one continuation byte.
    for (std::size_t i = 0; i + 1 < utf8.size(); ++i) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        const auto next = static_cast<unsigned char>(utf8[i + 1]);
        if (lead >= 0xD0 && lead <= 0xD3 && (next & 0xC0) == 0x80)
            return "ru";
    }
    return "en";
}

TextChange text_change(std::string_view before, std::string_view after)
{
    // The common start, on a character's first byte.
    std::size_t same = 0;
    while (same < before.size() && same < after.size() && before[same] == after[same])
        ++same;
    // Cyrillic letters can share a lead byte: D0 94 and D0 95 agree for one byte, so `same` goes
    // back from 1 to 0.
    while (same > 0 && same < before.size() &&
           (static_cast<unsigned char>(before[same]) & 0xC0) == 0x80)
        --same;
    TextChange change;
    change.at = characters(before.substr(0, same));
    // A common end is not looked for: "abc" to "bc" removes three characters and inserts two.
    change.removed = std::string(before.substr(same));
    change.inserted = std::string(after.substr(same));
    change.removed_characters = characters(change.removed);
    change.inserted_characters = characters(change.inserted);
    return change;
}

}  // namespace frontends::accessible
