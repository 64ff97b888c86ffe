/*
 * Paints expected text straight into a surface, one plot for each set font bit inside the screen,
 * and converts table entries to and from six C strings.
 */
#include "tests/support/reference.hpp"

#include <cstring>
#include <stdexcept>
#include <string>

namespace testing_support {

void stamp(gfx::Surface& s, int x, int y, std::string_view text, std::uint8_t colour)
{
    for_each_glyph_pixel(text, x, y, gfx::screen_rect,
                         [&](int px, int py) { s.plot(px, py, colour); });
}

// The result points into `entry` itself, so it is valid only while that entry lives and shows
// later changes to it.
EntryFields fields_of(const ONE& entry)
{
    return {entry.num, entry.name, entry.godn, entry.garant, entry.proiz, entry.temper};
}

ONE entry_with(const EntryFields& fields)
{
    ONE entry{};
    char* const places[] = {entry.num, entry.name, entry.godn, entry.garant, entry.proiz, entry.temper};
    const std::size_t sizes[] = {sizeof entry.num,    sizeof entry.name,  sizeof entry.godn,
                                 sizeof entry.garant, sizeof entry.proiz, sizeof entry.temper};
    for (std::size_t f = 0; f < fields.size(); ++f) {
        const std::size_t length = std::strlen(fields[f]);
        // Equality is refused too, since the terminating zero needs a byte: a 4-byte field takes
        // at most 3 characters.
        if (length >= sizes[f])
            throw std::length_error(std::string("no room in the entry for \"") + fields[f] + "\"");
        // The zero itself is not copied; it comes from the zero-initialised entry.
        std::memcpy(places[f], fields[f], length);
    }
    return entry;
}

void stamp_entry(gfx::Surface& s, int index, const EntryFields& fields, std::uint8_t colour)
{
    for (std::size_t f = 0; f < fields.size(); ++f)
        stamp(s, field_left[f], entry_top(index), fields[f], colour);
}

}  // namespace testing_support
