// Saving: the table goes to a new file beside "data.dat", which replaces the
// old one only once every byte is on the disk, so a save that fails half way
// (a full disk) leaves the last good save as it was (see files/write_file.hpp).
#include "storage/save.hpp"

#include "files/write_file.hpp"
#include "seam/messages.hpp"
#include "record/record.hpp"

#include <cstring>

namespace {

constexpr char file_name[] = "data.dat";
constexpr char cannot_open[] = "Cannot open output file.";
constexpr char cannot_write[] = "Cannot write output file.";

// The longest text a field holds: its bytes less the NUL.
constexpr std::size_t longest(std::size_t field_bytes) { return field_bytes - 1; }

// The longest line: the six longest texts, three spaces, CR LF.
constexpr std::size_t line_longest = longest(sizeof ONE::num) + 1 + longest(sizeof ONE::name) +
                                     longest(sizeof ONE::godn) + 1 + longest(sizeof ONE::garant) +
                                     longest(sizeof ONE::proiz) + 1 + longest(sizeof ONE::temper) +
                                     2;
// The sum names every field: a line at its longest holds all of an entry's
// bytes but its six NULs, and the spaces and CR LF besides.
static_assert(line_longest == sizeof(ONE) - 6 + 3 + 2, "the longest line leaves out a field");

// The file's contents, built before anything is opened.
struct Contents {
    char bytes[table_size * line_longest];
    std::size_t size = 0;

    void add(const char* text)
    {
        const std::size_t length = std::strlen(text);
        std::memcpy(bytes + size, text, length);
        size += length;
    }
};

// One line per entry: num, space, name and godn run together, space, garant
// and proiz run together, space, temper, CR LF.
void format_table(Contents& out)
{
    for (int i = 0; i < number; ++i) {
        const ONE& e = list[i];
        out.add(e.num);
        out.add(" ");
        out.add(e.name);
        out.add(e.godn);
        out.add(" ");
        out.add(e.garant);
        out.add(e.proiz);
        out.add(" ");
        out.add(e.temper);
        out.add("\r\n");
    }
}

}  // namespace

// Writes the table to data.dat; false when it could not (the user was told).
static bool write_table()
{
    static Contents contents;
    contents.size = 0;
    format_table(contents);

    constexpr files::Rules rules{.in_place_fallback = true, .into_non_regular = false, .remove_dead_saves = true};
    const files::Outcome saved = files::replace_file(file_name, {contents.bytes, contents.size}, rules);
    if (!saved.ok)
        gfx::show_message(saved.stage == files::Stage::opening ? cannot_open : cannot_write, saved.reason());
    return saved.ok;
}

void savelist()
{
    // An earlier session given again: its saves were made then, and today's
    // data.dat is not to be overwritten by them.
    if (gfx::keys_replayed())
        return;
    if (!write_table())
        return;
    mark_table_saved();
    gfx::show_unsaved(false);
    gfx::show_saved(file_name);
}
