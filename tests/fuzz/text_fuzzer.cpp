// libFuzzer target: the window's typed text, arbitrary bytes as UTF-8, turned
// into code page 866 bytes. The first input byte is the room given for them.
// Checked: never more bytes than the room, and printable ASCII comes through
// as it is. The same bytes pasted, the first byte also saying whether a
// prompt waits and how full the table is: the keys typed are those of rows
// typed by hand, no control code in a field, never past the table's end; and
// the text read in two pieces, cut where the first byte says, reads as it
// does whole. Inputs go up to 64 KiB (fuzz.sh), storms of marks among them.
#include "frontends/keys/key_codes.hpp"
#include "frontends/text/paste.hpp"
#include "frontends/text/text_rows.hpp"
#include "frontends/text/unicode_text.hpp"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>

namespace {

[[noreturn]] void paste_fault(const char* what)
{
    std::fprintf(stderr, "paste check: %s\n", what);
    std::abort();
}

void check_paste(std::uint8_t settings, std::string_view text)
{
    const bool prompt = settings & 0x80;
    const std::size_t entries = (settings & 0x7F) % (frontends::table_capacity + 1);
    const frontends::PasteOutcome out = frontends::type_paste(text, prompt, entries);
    const auto control = [](unsigned char c) { return c < 0x20 || c == 0x7F; };
    if (prompt) {
        if (out.codes.size() > frontends::line_capacity || out.codes.size() != out.characters)
            paste_fault("a prompt was given more than a line");
        for (const char c : out.codes)
            if (control(static_cast<unsigned char>(c)))
                paste_fault("a control code typed into a prompt");
        return;
    }
    // Each entry: n, then six fields of at most a line each ended by Enter.
    std::size_t at = 0, typed = 0;
    while (at < out.codes.size()) {
        if (out.codes[at++] != 'n')
            paste_fault("an entry does not start with n");
        for (int field = 0; field < 6; ++field) {
            const std::size_t end = out.codes.find('\r', at);
            if (end == std::string::npos || end - at > frontends::line_capacity)
                paste_fault("a field without its Enter, or longer than a line");
            for (; at < end; ++at)
                if (control(static_cast<unsigned char>(out.codes[at])))
                    paste_fault("a control code in a field");
            ++at;
        }
        ++typed;
    }
    const frontends::ReadText read = frontends::read_text(text);
    const std::size_t rows = read.rows.size() + read.rows_not_kept;
    frontends::TextReader pieces;
    const std::size_t cut = text.size() * settings / 256;
    pieces.read(text.substr(0, cut));
    pieces.read(text.substr(cut));
    const frontends::ReadText in_pieces = pieces.finish();
    if (in_pieces.rows != read.rows || in_pieces.rows_not_kept != read.rows_not_kept ||
        in_pieces.first_line != read.first_line || in_pieces.first_line_dropped != read.first_line_dropped)
        paste_fault("the text read in two pieces differs from the whole");
    if (typed != out.entries || entries + typed > frontends::table_capacity ||
        typed + out.rows_left_out != rows ||
        (out.rows_left_out > 0 && entries + typed != frontends::table_capacity))
        paste_fault("the rows typed and left out do not add up");
    if (out.message().empty())
        paste_fault("no message");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::size_t capacity = data[0] % 64;
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    // Exactly the room, on the heap: one byte past it is an error the sanitizer sees.
    const std::unique_ptr<std::uint8_t[]> out(new std::uint8_t[capacity ? capacity : 1]);
    const std::size_t written = frontends::text_to_cp866(text, out.get(), capacity);
    if (written > capacity) {
        std::fprintf(stderr, "text_to_cp866 wrote %zu bytes into %zu\n", written, capacity);
        std::abort();
    }
    bool printable = true;
    for (char c : text)
        printable = printable && c >= 0x20 && c < 0x7F;
    const std::size_t expected = text.size() < capacity ? text.size() : capacity;
    if (printable && (written != expected || std::memcmp(out.get(), text.data(), written) != 0)) {
        std::fprintf(stderr, "printable ASCII did not come through as it is\n");
        std::abort();
    }
    check_paste(data[0], text);
    return 0;
}
