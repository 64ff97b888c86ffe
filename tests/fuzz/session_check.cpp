#include "tests/fuzz/session_check.hpp"

#include "catalogue/commands.hpp"
#include "record/record.hpp"
#include "seam/frontend.hpp"
#include "graphics/graphics.hpp"
#include "graphics/test_hook.hpp"
#include "screen/screen.hpp"
#include "tests/fuzz/save_faults.hpp"
#include "tests/support/reference.hpp"
#include "tests/support/scratch_dir.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <iterator>
#include <optional>
#include <span>
#include <string_view>

namespace session_check {
namespace {

constexpr std::string_view table_full = "The table is full.";
constexpr std::string_view cannot_open = "Cannot open output file.";
constexpr std::string_view cannot_write = "Cannot write output file.";

// Serves the keys from memory and counts the messages the program gives.
class Keys final : public gfx::Frontend {
public:
    Keys(const std::uint8_t* keys, std::size_t size) : keys_(keys), size_(size) {}

    std::optional<std::uint8_t> wait_key(const gfx::Surface&) override
    {
        if (next_ == size_)
            return std::nullopt;
        return keys_[next_++];
    }
    void show_message(std::string_view text, std::string_view /*reason*/) override
    {
        if (text == table_full) {
            ++full_messages;
        } else {
            ++other_messages;
            last_message = text;
        }
    }

    std::size_t next() const { return next_; }

    int full_messages = 0, other_messages = 0;
    std::string last_message;

private:
    const std::uint8_t* keys_;
    std::size_t size_;
    std::size_t next_ = 0;
};

std::string scratch_directory;
int scratch_fd = -1;  // the scratch directory, and the one each run returns to
int home_fd = -1;

void remove_scratch_directory() { testing_support::remove_tree(scratch_directory); }

bool terminated(const char* field, std::size_t size) { return std::memchr(field, 0, size) != nullptr; }

template <std::size_t size>
bool terminated(const char (&field)[size])
{
    return terminated(field, size);
}

bool all_zero(const void* bytes, std::size_t size)
{
    static const unsigned char zeros[sizeof(ONE) > str_size ? sizeof(ONE) : str_size] = {};
    return size <= sizeof zeros && std::memcmp(bytes, zeros, size) == 0;
}

// Whole screen rows compared and scanned word by word, left unchecked by the
// sanitizers (the rows are the screen's, in bounds): memcmp through their
// interceptor, or each load checked, would cost more than the work itself.
__attribute__((no_sanitize("address"), no_sanitize("undefined")))
std::uint64_t bits_of(const std::uint8_t* a, std::size_t size)
{
    std::uint64_t bits = 0;
    std::size_t at = 0;
    for (; at + 8 <= size; at += 8) {
        std::uint64_t x;
        std::memcpy(&x, a + at, sizeof x);
        bits |= x;
    }
    for (; at < size; ++at)
        bits |= a[at];
    return bits;
}

__attribute__((no_sanitize("address"), no_sanitize("undefined")))
bool same_bytes(const std::uint8_t* a, const std::uint8_t* b, std::size_t size)
{
    std::uint64_t differ = 0;
    std::size_t at = 0;
    for (; at + 8 <= size; at += 8) {
        std::uint64_t x, y;
        std::memcpy(&x, a + at, sizeof x);
        std::memcpy(&y, b + at, sizeof y);
        differ |= x ^ y;
    }
    for (; at < size; ++at)
        differ |= a[at] ^ b[at];
    return differ == 0;
}

bool all_bytes_zero(const std::uint8_t* a, std::size_t size) { return bits_of(a, size) == 0; }

bool same_entries(const ONE* a, const ONE* b, int count)
{
    return count <= 0 || std::memcmp(a, b, sizeof(ONE) * static_cast<std::size_t>(count)) == 0;
}

// What the table must hold at any moment between two commands.
std::string table_invariants()
{
    if (number < 0 || number > table_size)
        return "number is " + std::to_string(number);
    for (int i = 0; i < number; ++i) {
        const ONE& e = list[i];
        if (!terminated(e.num) || !terminated(e.name) || !terminated(e.godn) ||
            !terminated(e.garant) || !terminated(e.proiz) || !terminated(e.temper))
            return "a field of slot " + std::to_string(i) + " is not terminated within its size";
    }
    for (int i = number; i < table_size; ++i)
        if (!all_zero(&list[i], sizeof list[i]))
            return "slot " + std::to_string(i) + " is not in use but not all zero";
    if (!terminated(str, str_longest + 1))
        return "str is not terminated within 31 bytes";
    if (!all_zero(str + str_longest, str_size - str_longest))
        return "str has bytes from position 30 on";
    return {};
}

std::string expected_file()
{
    std::string out;
    for (int i = 0; i < number; ++i) {
        const ONE& e = list[i];
        out += e.num;
        out += ' ';
        out += e.name;
        out += e.godn;
        out += ' ';
        out += e.garant;
        out += e.proiz;
        out += ' ';
        out += e.temper;
        out += "\r\n";
    }
    return out;
}

// What data.dat held before the command: nothing at the start of a session.
std::optional<std::string> on_disk;

std::optional<std::string> read_saved_file()
{
    std::FILE* f = std::fopen("data.dat", "rb");
    if (!f)
        return std::nullopt;
    std::string bytes;
    char buffer[4096];
    std::size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, f)) > 0)
        bytes.append(buffer, got);
    std::fclose(f);
    return bytes;
}

// The table as it stood before a command, and what the command may have done.
struct Before {
    ONE list[table_size];
    int number;
};

template <std::size_t size>
std::string sorted_by(char (ONE::*field)[size], const Before& before)
{
    if (number != before.number)
        return "a sort changed number";
    ONE expected[table_size];
    std::copy(before.list, before.list + before.number, expected);
    std::stable_sort(expected, expected + before.number, [field](const ONE& a, const ONE& b) {
        return std::strcmp(a.*field, b.*field) < 0;
    });
    if (!same_entries(expected, list, number))
        return "a sort did not give the stable ascending order";
    return {};
}

// A save: done and data.dat the table, or one message of the stage that
// failed and data.dat as it was or the new table. Where it failed after it
// began overwriting the file where it stands, the message is that the write
// failed, and the file may be neither only where the writing back of its old
// bytes met a failure too (a file whose old bytes cannot be kept, one the
// user may write but not read, is never written over). No failure without a
// call that failed.
std::string save_effect(const Keys& keys, int other)
{
    const SaveCalls& calls = save_calls();
    const std::optional<std::string> old = on_disk;
    on_disk = read_saved_file();
    const std::string table = expected_file();
    if (other == 0) {
        if (!on_disk)
            return "S left no data.dat";
        return *on_disk == table ? std::string() : "data.dat does not hold the table";
    }
    if (other != 1)
        return "S gave more than one message";
    if (calls.struck == 0)
        return "S failed (" + keys.last_message + ") with no system call failing";
    const std::string_view said = keys.last_message;
    if (said == cannot_open) {
        if (calls.overwriting)
            return "S said Cannot open after it began writing over data.dat";
        if (!calls.struck_opening)
            return "S said Cannot open where only writing calls failed";
    } else if (said == cannot_write) {
        if (!calls.struck_writing)
            return "S said Cannot write where only opening calls failed";
    } else {
        return "S failed with the message " + keys.last_message;
    }
    const bool lost_old_bytes = calls.overwriting && calls.struck_overwriting > 1;
    if (on_disk == old || on_disk == table || lost_old_bytes)
        return {};
    return on_disk ? "a failed S left data.dat neither the old nor the new table"
                   : "a failed S removed data.dat";
}

std::string command_effect(int key, const Before& before, const Keys& keys, int full_before,
                           int other_before)
{
    const bool unchanged = number == before.number && same_entries(before.list, list, number);
    const int full = keys.full_messages - full_before, other = keys.other_messages - other_before;
    switch (key) {
    case 'n':
    case 'N':
        if (before.number == table_size)
            return unchanged && full == 1 && other == 0
                       ? std::string()
                       : "N on a full table changed it or did not say it is full";
        if (number != before.number + 1 || !same_entries(before.list, list, before.number))
            return "N did not append exactly one entry";
        return full == 0 && other == 0 ? std::string() : "N gave a message";
    case 'd':
    case 'D':
        if (full != 0 || other != 0)
            return "D gave a message";
        if (unchanged)
            return {};
        if (number != before.number - 1)
            return "D changed number by other than one";
        for (int p = 0; p < before.number; ++p)
            if (same_entries(before.list, list, p) &&
                same_entries(before.list + p + 1, list + p, number - p))
                return {};
        return "D did other than remove one entry";
    case 's':
    case 'S': {
        if (!unchanged)
            return "S changed the table";
        if (full != 0)
            return "S said the table is full";
        return save_effect(keys, other);
    }
    case 'q':
    case 'Q':
        return sorted_by(&ONE::name, before);
    case 'y':
    case 'Y':
        return sorted_by(&ONE::godn, before);
    case 'f':
    case 'F':
        return sorted_by(&ONE::garant, before);
    default:  // X, an extended key, any other code
        if (full != 0 || other != 0)
            return "a key that is no command gave a message";
        return unchanged ? std::string() : "a key that is no command changed the table";
    }
}

// The table as the list viewport must show it right after a redraw: rows 40
// to 430 cleared, then each entry's six fields in its row, in the drawing
// colour, painted glyph by glyph from the font. An entry's row is painted
// once for each content and colour it comes in and kept: a session redraws
// the same entries many times. The rows are kept in a fixed table, one place
// for each hash, so that a run allocates nothing it does not give back (which
// libFuzzer would take for a leak and run again to look for it).
constexpr int list_top = 40, list_bottom = 430, row_width = gfx::screen_width;
constexpr std::size_t row_bytes = gfx::glyph_height * row_width;

struct PaintedEntry {
    bool used = false;
    std::uint8_t colour = 0;
    unsigned char entry[sizeof(ONE)];
    std::uint8_t rows[row_bytes];  // glyph_height rows of the screen
};

const std::uint8_t* rows_of(const ONE& entry, std::uint8_t colour)
{
    static PaintedEntry painted[1024];
    static gfx::Surface scratch;
    const auto* bytes = reinterpret_cast<const unsigned char*>(&entry);
    std::uint64_t hash = 14695981039346656037u ^ colour;  // FNV-1a
    for (std::size_t i = 0; i < sizeof entry; ++i)
        hash = (hash ^ bytes[i]) * 1099511628211u;
    PaintedEntry& place = painted[hash % std::size(painted)];
    if (place.used && place.colour == colour && std::memcmp(place.entry, bytes, sizeof entry) == 0)
        return place.rows;
    const int top = testing_support::entry_top(0);
    scratch.fill({0, top, row_width - 1, top + gfx::glyph_height - 1}, 0);
    testing_support::stamp_entry(scratch, 0, testing_support::fields_of(entry), colour);
    place.used = true;
    place.colour = colour;
    std::memcpy(place.entry, bytes, sizeof entry);
    std::memcpy(place.rows, scratch.pixels().data() + top * row_width, row_bytes);
    return place.rows;
}

std::string list_view_shows_table()
{
    const auto colour = static_cast<std::uint8_t>(gfx::drawing_state().colour);
    const std::uint8_t* shown = gfx::screen().pixels().data();
    int y = list_top;
    const auto wrong_row = [&](int at) {
        return "the list viewport does not show the table at screen row " + std::to_string(at);
    };
    for (int i = 0; i < number; ++i) {
        const int top = testing_support::entry_top(i);
        if (!all_bytes_zero(shown + y * row_width, static_cast<std::size_t>((top - y) * row_width)))
            return wrong_row(y);
        const std::uint8_t* rows = rows_of(list[i], colour);
        for (int r = 0; r < gfx::glyph_height; ++r)
            if (!same_bytes(shown + (top + r) * row_width, rows + r * row_width, row_width))
                return wrong_row(top + r);
        y = top + gfx::glyph_height;
    }
    for (; y <= list_bottom; ++y)
        if (!all_bytes_zero(shown + y * row_width, row_width))
            return wrong_row(y);
    return {};
}

// The commands that end by redrawing the table: N (the command loop redraws
// after it, also on a full table), D on a table with entries, and the sorts.
bool redraws(int key, int number_before)
{
    switch (key) {
    case 'n': case 'N': case 'q': case 'Q': case 'y': case 'Y': case 'f': case 'F':
        return true;
    case 'd': case 'D':
        return number_before > 0;
    default:
        return false;
    }
}

// Nothing but colour numbers on the screen, and no file left behind but data.dat.
std::string final_checks()
{
    // Colour numbers have none of the upper four bits of a byte set.
    const std::span<const std::uint8_t> pixels = gfx::screen().pixels();
    const std::uint64_t bits = bits_of(pixels.data(), pixels.size());
    if (bits & 0xF0F0F0F0F0F0F0F0u)
        return "a pixel holds a colour number above 15";
    if (!any_save())
        return {};
    std::string stray;
    if (DIR* dir = opendir(".")) {
        while (const dirent* e = readdir(dir))
            if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0 &&
                std::strcmp(e->d_name, "data.dat") != 0)
                stray = e->d_name;
        closedir(dir);
    }
    return stray.empty() ? std::string() : "a save left " + stray + " behind";
}

}  // namespace

void use_scratch_directory()
{
    try {
        scratch_directory =
            testing_support::make_scratch_dir(testing_support::ScratchPlace::memory, "catalogue-fuzz");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "catalogue session check: %s\n", e.what());
        std::abort();
    }
    std::atexit(remove_scratch_directory);
    if ((scratch_fd = open(scratch_directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) < 0 ||
        (home_fd = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)) < 0) {
        std::perror("catalogue session check: scratch directory");
        std::abort();
    }
}

std::string run(const std::uint8_t* input, std::size_t input_size)
{
    const std::size_t plan_size = read_fault_plan(input, input_size);
    const std::uint8_t* const data = input + plan_size;
    const std::size_t size = input_size - plan_size;
    if (scratch_fd < 0 || fchdir(scratch_fd) != 0) {
        std::fputs("catalogue session check: no scratch directory\n", stderr);
        std::abort();
    }
    on_disk.reset();
    arm_faults();
    reset_record_table();
    gfx::on_closegraph(nullptr);
    Keys keys(data, size);
    gfx::attach_frontend(&keys);

    std::string broken;
    static Before before;
    std::size_t at = 0;
    try {
        // The command loop of the program, with the checks between commands.
        initgr();
        setscr();
        broken = table_invariants();
        for (bool more = true; more && broken.empty();) {
            at = keys.next();
            std::copy(list, list + table_size, before.list);
            before.number = number;
            const int full_before = keys.full_messages, other_before = keys.other_messages;
            const int key = getch();
            if (key == 's' || key == 'S')
                begin_save();
            more = command(key);
            broken = table_invariants();
            if (broken.empty())
                broken = command_effect(key, before, keys, full_before, other_before);
            if (broken.empty() && redraws(key, before.number))
                broken = list_view_shows_table();
        }
        if (!broken.empty())
            broken += " (after the command at key " + std::to_string(at) + ")";
    } catch (const gfx::InputClosed&) {
        // The keys ended inside a command: nothing to check of that command.
    }
    if (broken.empty())
        broken = final_checks();
    closegraph();
    gfx::attach_frontend(nullptr);
    if (any_save())  // the next session starts with no data.dat
        unlink("data.dat");
    disarm_faults();
    on_disk.reset();
    if (fchdir(home_fd) != 0)
        std::abort();
    return broken;
}

}  // namespace session_check
