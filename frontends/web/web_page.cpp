// The web page front end: in the browser build this is the program's window.
// The screen is painted on the page's canvas and the keys come from its
// keyboard and input events, which the page (page.js) hands to the functions
// exported below, one call an event: they translate the event (with the
// window's translation of keys to codes) and queue its codes in the one key
// queue the program reads. Typed text arrives as UTF-8 and becomes code page
// 866 here, by the program's own table (unicode_text), as a paste does in
// the window and the page; the screen's texts go back to the page as UTF-8,
// by the same table.
//
// Waiting for a key suspends the program (the build links with ASYNCIFY):
// wait_key awaits a promise that the next key resolves, so the page does
// nothing at all while the program waits. The canvas is painted only then,
// and only the rectangle of rows and columns that changed since the last
// time; and when many keys wait (a long paste),
// the program reads them in slices of a few tens of milliseconds, the
// picture painted and a frame of the browser's let through after each.
//
// The keys the program read go to the page after each batch (when it waits
// with none left, and as it ends), which keeps them as the session's journal;
// an earlier session's keys given back are read as a replay (saves write
// nothing), with no picture painted until they are all read.
//
// For screen readers the page also mirrors, as text, what the screen shows:
// the prompt, the line typed after it, the table and the messages.
#include "frontends/interactive.hpp"
#include "frontends/keys/key_queue.hpp"
#include "frontends/text/text_form.hpp"
#include "frontends/text/unicode_text.hpp"
#include "frontends/web/web_keys.hpp"

#include <emscripten/em_js.h>
#include <emscripten/emscripten.h>

#include <sys/stat.h>  // umask

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <vector>

// The page's side: functions it sets on Module (see page.js).
// The picture as the canvas takes it: RGBA bytes, 640 x 480 of them, of
// which the rectangle at (`left`, `top`), `width` x `height`, changed.
EM_JS(void, page_present, (const std::uint32_t* rgba, int left, int top, int width, int height), {
    Module.cataloguePresent(new ImageData(new Uint8ClampedArray(HEAPU8.buffer, rgba, 640 * 480 * 4),
                                          640, 480), left, top, width, height);
});
EM_JS(void, page_message, (const char* text), { Module.catalogueMessage(UTF8ToString(text)); });
// Texts of the screen, as UTF-8.
EM_JS(void, page_prompt, (const char* text, int length), {
    Module.catalogueShowPrompt(UTF8ToString(text, length));
});
EM_JS(void, page_typed, (const char* text, int length), {
    Module.catalogueShowTyped(UTF8ToString(text, length));
});
EM_JS(void, page_table, (const char* fields, int count), {
    Module.catalogueShowTable(HEAPU8.subarray(fields, fields + count));
});
EM_JS(void, page_unsaved, (int unsaved), { Module.catalogueShowUnsaved(unsaved !== 0); });
EM_JS(void, page_file_saved, (const char* name, int length), {
    const path = UTF8ToString(name, length);
    Module.catalogueFileSaved(path, FS.readFile(path));
});
// The codes the program read since the last call, the table's entries now,
// and whether the program has ended (its last code the X that ended it).
EM_JS(void, page_journal, (const std::uint8_t* codes, int count, int entries, int ended), {
    Module.catalogueJournal(HEAPU8.subarray(codes, codes + count), entries, ended !== 0);
});
EM_JS(void, page_ended, (), { Module.catalogueEnded(); });
// The table in the text form (UTF-8), for the clipboard or a download.
EM_JS(void, page_table_text, (const char* text, int length), {
    Module.catalogueTableText = UTF8ToString(text, length);
});
// The bytes the page hands over with the call it is making (typed text, a
// session's keys), copied to `to`.
EM_JS(void, page_handed, (std::uint8_t* to), { HEAPU8.set(Module.catalogueHanded, to); });
// The program waits until the page has a key for it: the page resolves the
// promise when page_key_ready says so.
EM_JS(void, page_key_ready, (), { Module.catalogueKeyReady(); });
EM_ASYNC_JS(void, page_next_key, (), { await Module.catalogueNextKey(); });
// Resolves once the browser has shown a frame (and run what waited).
EM_ASYNC_JS(void, page_next_frame, (), { await Module.catalogueNextFrame(); });

namespace frontends {
namespace {

// How long the program reads keys before the browser gets a frame: well
// under the tenth of a second after which a page feels stuck, with a frame's
// painting and the page's own events fitting in beside it.
constexpr double slice_ms = 40;
// The clock is read every so many keys, not at each one.
constexpr unsigned keys_between_clock_reads = 64;
// Keys that took the page a while to hand over (a long paste, a session
// brought back) get a frame of the browser's before the program starts on
// them, as the event that brought them had the browser's time already.
constexpr std::size_t keys_for_a_frame_first = 4096;

class WebPage;
// The page's events go to the program's front end, while it has one.
WebPage* the_page = nullptr;

class WebPage final : public gfx::Frontend {
public:
    WebPage() = default;
    WebPage(const WebPage&) = delete;
    WebPage& operator=(const WebPage&) = delete;
    // The program lets go of its front end as it ends.
    ~WebPage() override
    {
        the_page = nullptr;
        table_text();  // the table's last state stays on offer
        keep_journal(true);
        page_ended();
    }

    std::optional<std::uint8_t> wait_key(const gfx::Surface& screen) override
    {
        for (;;) {
            if (++keys_this_read_ == keys_between_clock_reads) {
                keys_this_read_ = 0;
                if (emscripten_get_now() - slice_started_ >= slice_ms) {
                    // Keys may be left (never dropped): the browser gets a frame.
                    present(screen);
                    page_next_frame();
                    start_slice();
                }
            }
            replaying_ = replay_left_ > 0;
            const std::optional<KeyQueue::Next> next = keys_.pop();
            if (!next) {
                keep_journal(false);
                present(screen);
                while (keys_.empty())
                    page_next_key();
                if (keys_.size() >= keys_for_a_frame_first)
                    page_next_frame();
                start_slice();
                continue;
            }
            if (next->kind == KeyQueue::Next::Kind::message) {
                show_message(keys_.message(), {});  // what a paste did
                continue;
            }
            if (next->kind != KeyQueue::Next::Kind::key)
                continue;
            if (message_shown_) {
                page_message("");
                message_shown_ = false;
            }
            if (replaying_)
                --replay_left_;
            journal_.push_back(next->value);
            ++codes_read_;
            return next->value;
        }
    }

    bool replaying() const override { return replaying_; }

    void show_message(std::string_view text, std::string_view reason) override
    {
        message_.assign(text);
        if (!reason.empty())
            message_.append(" (").append(reason).append(")");
        page_message(message_.c_str());
        message_shown_ = true;
    }

    void show_prompt(std::string_view prompt) override
    {
        keys_.prompt_shown(!prompt.empty());
        const std::string& text = as_utf8(prompt);
        page_prompt(text.data(), static_cast<int>(text.size()));
        if (prompt.empty())
            page_typed("", 0);
    }

    void show_typed(std::string_view line) override
    {
        const std::string& text = as_utf8(line);
        page_typed(text.data(), static_cast<int>(text.size()));
    }

    // Each field in UTF-8, its length in one byte first: the page needs no
    // separator that a field could hold.
    void show_table(std::span<const gfx::RowText> rows) override
    {
        entries_ = static_cast<int>(rows.size());
        keys_.table_shown(rows);
        kept_table_.keep(rows);
        table_.clear();
        for (const gfx::RowText& row : rows)
            for (std::string_view field : row.fields) {
                const std::string& text = as_utf8(field);
                const std::size_t length = std::min<std::size_t>(text.size(), 255);
                table_.push_back(static_cast<char>(length));
                table_.append(text, 0, length);
            }
        page_table(table_.data(), static_cast<int>(table_.size()));
    }

    void show_unsaved(bool unsaved) override { page_unsaved(unsaved ? 1 : 0); }

    // The page offers the file for download.
    void show_saved(std::string_view file) override
    {
        page_file_saved(file.data(), static_cast<int>(file.size()));
    }

    // What the page gives: codes, queued in order behind those not yet read.
    void give(KeyCodes codes)
    {
        for (std::uint8_t i = 0; i < codes.count; ++i)
            keys_.push_key(codes.code[i]);
        if (codes.count > 0)
            page_key_ready();
    }

    // `backspaces` Backspaces, then the `count` bytes of UTF-8 text the page
    // hands over, in code page 866 by the table a paste goes through (é
    // becomes e, what has no letter "?"); control characters are keys, not
    // text. A character of the code page's own is a key as typed; one that
    // became another only inside a prompt, so that no letter taken from an
    // accented one works a command (š is no S). One character that is the
    // latest keydown's own text carries the place of its key.
    void give_text(int backspaces, int count, bool keys_text)
    {
        for (int i = 0; i < backspaces; ++i)
            keys_.push_key(8);
        const std::span<const std::uint8_t> bytes = handed(count);
        std::string text = clean_utf8({reinterpret_cast<const char*>(bytes.data()), bytes.size()});
        if (!in_nfc_already(text))
            text = nfc(text);
        typed_.clear();
        for (std::size_t at = 0; at < text.size();) {
            const char32_t character = next_character(text, at);
            const std::uint8_t own = own_byte(character);
            bool replaced = false;
            if (own != 0)
                typed_.push_back(own);
            else if (character >= 0x20 && keys_.prompt_waiting())
                typed_.push_back(cp866_byte(character, replaced));
        }
        const char place = keys_text && typed_.size() == 1 ? key_place_ : 0;
        for (std::uint8_t byte : typed_)
            keys_.push_key(byte, place);
        if (backspaces > 0 || !typed_.empty())
            page_key_ready();
    }

    // The letter at the place of the latest keydown's key, for its text.
    void key_pressed(char place) { key_place_ = place; }

    // A text pasted or dropped: the `count` bytes of UTF-8 the page hands
    // over, typed when the program gets to them.
    void paste(int count)
    {
        const std::span<const std::uint8_t> bytes = handed(count);
        keys_.push_paste(std::string(bytes.begin(), bytes.end()));
        page_key_ready();
    }

    // A spreadsheet opened: pasted, unless a prompt waits for its line.
    bool import(int count)
    {
        if (keys_.prompt_waiting()) {
            show_message("Finish the entry first", {});
            return false;
        }
        paste(count);
        return true;
    }

    // The table as the program last showed it, in the text form, to the
    // page; how many entries it holds.
    std::size_t table_text()
    {
        const std::string text = kept_table_.text();
        page_table_text(text.data(), static_cast<int>(text.size()));
        return kept_table_.entries();
    }

    // The page put the table in the clipboard, or could not.
    void copied(bool done)
    {
        if (!done)
            show_message("Cannot copy the table", "the browser refused the clipboard");
        else
            show_message(copied_message(kept_table_.entries()), {});
    }

    // An earlier session's `count` codes, which the page hands over, read
    // as a replay; only before the program has read any key of its own.
    bool bring_back(int count)
    {
        if (codes_read_ > 0 || !keys_.empty())
            return false;
        for (std::uint8_t code : handed(count))
            keys_.push_key(code);
        replay_left_ = keys_.size();
        if (count > 0)
            page_key_ready();
        return true;
    }

    // What the program read since the journal was last written goes to the
    // page; `ended` once the program has ended.
    void keep_journal(bool ended)
    {
        if (journal_.empty() && !ended)
            return;
        page_journal(journal_.data(), static_cast<int>(journal_.size()), entries_, ended ? 1 : 0);
        journal_.clear();
    }

private:
    // Whether text of ASCII, Latin-1, the Latin Extended letters and the
    // Cyrillic ones alone is in Unicode's normalization form C already: none
    // of them decomposes in NFC or combines with another (every combining
    // mark is U+0300 or above, the Cyrillic ones U+0483-U+0489). NFC of a
    // megabyte typed at once would hold the page up for a tenth of a second.
    static bool in_nfc_already(std::string_view utf8)
    {
        for (std::size_t at = 0; at < utf8.size();) {
            if (static_cast<unsigned char>(utf8[at]) < 0x80) {
                ++at;
                continue;
            }
            const char32_t c = next_character(utf8, at);
            if (!(c < 0x300 || (c >= 0x400 && c < 0x483) || (c >= 0x48A && c < 0x500)))
                return false;
        }
        return true;
    }

    // The code page's own byte of a printable character, 0 for none (its
    // base letter's or "?" is then cp866_byte's): the characters below
    // U+0500 looked up in a table made once from the code page's (a megabyte
    // typed at once asks this a million times), the others by cp866_byte.
    std::uint8_t own_byte(char32_t character)
    {
        if (character < 0x80)
            return character >= 0x20 ? static_cast<std::uint8_t>(character) : 0;
        if (own_below_0500_[0x20] == 0) {
            for (unsigned byte = 0x20; byte < 0x100; ++byte) {
                std::string utf8;
                append_cp866_as_utf8(static_cast<std::uint8_t>(byte), utf8);
                std::size_t at = 0;
                const char32_t own = next_character(utf8, at);
                if (own < own_below_0500_.size())
                    own_below_0500_[own] = static_cast<std::uint8_t>(byte);
            }
        }
        if (character < own_below_0500_.size())
            return own_below_0500_[character];
        bool replaced = false;
        const std::uint8_t byte = cp866_byte(character, replaced);
        std::string utf8;
        append_cp866_as_utf8(byte, utf8);
        std::size_t at = 0;
        return next_character(utf8, at) == character ? byte : 0;
    }

    // Code page 866 text of the screen as UTF-8, in one buffer reused.
    const std::string& as_utf8(std::string_view cp866)
    {
        utf8_.clear();
        for (char byte : cp866)
            append_cp866_as_utf8(static_cast<std::uint8_t>(byte), utf8_);
        return utf8_;
    }

    void start_slice()
    {
        slice_started_ = emscripten_get_now();
        keys_this_read_ = 0;
    }

    // The bytes the page hands over with this call.
    std::span<const std::uint8_t> handed(int count)
    {
        handed_.resize(count > 0 ? static_cast<std::size_t>(count) : 0);
        if (!handed_.empty())
            page_handed(handed_.data());
        return handed_;
    }

    // The rectangle of the picture that differs from what the page was
    // last given (all of it the first time and after a palette change),
    // through the palette into RGBA words (little-endian: red in the lowest
    // byte), here rather than in the page's script, which runs slower while
    // it starts: a key redraws a few letters, not 307,200 pixels. Only a
    // changed picture, and none while a replay's keys are still to be read.
    // The screen's version is never 0 (the surface starts cleared), so the
    // first wait presents too.
    void present(const gfx::Surface& screen)
    {
        if (screen.version() == presented_ || replay_left_ > 0)
            return;
        presented_ = screen.version();
        const bool all = !shown_valid_ || screen.palette() != shown_palette_;
        shown_valid_ = true;
        shown_palette_ = screen.palette();
        const std::uint8_t* from = screen.pixels().data();
        constexpr int width = gfx::screen_width;
        gfx::Rect changed{width, gfx::screen_height, -1, -1};
        for (int y = 0; y < gfx::screen_height; ++y) {
            const std::uint8_t* want = from + y * width;
            std::uint8_t* row = shown_.get() + y * width;
            if (all) {
                changed = {0, 0, width - 1, gfx::screen_height - 1};
                break;
            }
            int left = 0;
            while (left < width && row[left] == want[left])
                ++left;
            if (left == width)
                continue;
            int right = width - 1;
            while (row[right] == want[right])
                --right;
            changed = {left < changed.left ? left : changed.left, changed.top < y ? changed.top : y,
                       right > changed.right ? right : changed.right, y};
        }
        if (changed.empty())
            return;
        std::uint32_t words[gfx::colour_count];
        for (int i = 0; i < gfx::colour_count; ++i) {
            const gfx::Rgb colour = screen.palette()[i];
            words[i] = 0xff000000u | std::uint32_t{colour.b} << 16 | std::uint32_t{colour.g} << 8 |
                       colour.r;
        }
        const int across = changed.right - changed.left + 1;
        for (int y = changed.top; y <= changed.bottom; ++y) {
            const std::size_t at = std::size_t(y) * width + changed.left;
            std::memcpy(shown_.get() + at, from + at, across);
            convert(from + at, rgba_.get() + at, across, words);
        }
        page_present(rgba_.get(), changed.left, changed.top, across,
                     changed.bottom - changed.top + 1);
    }

    // Eight pixels a step, read as one word, through a plain array (at -Oz
    // std::array's operator[] stays a call): the first present, all of the
    // picture, runs before the browser has optimized the program's code,
    // where each instruction counts.
    static void convert(const std::uint8_t* from, std::uint32_t* to, int count,
                        const std::uint32_t* words)
    {
        constexpr std::uint64_t mask = gfx::colour_count - 1;
        int i = 0;
        for (; i + 8 <= count; i += 8) {
            std::uint64_t eight;
            std::memcpy(&eight, from + i, sizeof eight);
            for (int k = 0; k < 8; ++k)
                to[i + k] = words[(eight >> (8 * k)) & mask];
        }
        for (; i < count; ++i)
            to[i] = words[from[i] & mask];
    }

    // What the page was given: colour numbers and RGBA. Left unset, not
    // cleared (a megabyte on the way to the first frame): the first present
    // writes them whole.
    std::unique_ptr<std::uint8_t[]> shown_{new std::uint8_t[gfx::screen_width * gfx::screen_height]};
    std::unique_ptr<std::uint32_t[]> rgba_{new std::uint32_t[gfx::screen_width * gfx::screen_height]};
    gfx::Palette shown_palette_{};
    bool shown_valid_ = false;
    KeyQueue keys_;
    std::uint64_t presented_ = 0;
    double slice_started_ = 0;
    unsigned keys_this_read_ = 0;
    std::size_t replay_left_ = 0;  // the replay's codes still queued, at its front
    bool replaying_ = false;       // the code read last was the replay's
    std::size_t codes_read_ = 0;
    std::vector<std::uint8_t> journal_;  // read since the page last had them
    int entries_ = 0;
    std::vector<std::uint8_t> handed_;
    KeptTable kept_table_;  // for a copy or a download
    char key_place_ = 0;
    std::string message_;
    bool message_shown_ = false;
    std::string table_;
    std::array<std::uint8_t, 0x500> own_below_0500_{};  // own_byte's
    std::string utf8_;                 // as_utf8's
    std::vector<std::uint8_t> typed_;  // give_text's
};

DomModifiers modifiers(int bits)
{
    return {(bits & 1) != 0, (bits & 2) != 0, (bits & 4) != 0, (bits & 8) != 0};
}

}  // namespace

std::unique_ptr<gfx::Frontend> open_interactive(const WindowOptions& /*options*/,
                                                std::string& /*reason*/)
{
    // The browser's file system starts with a umask that takes every
    // permission from new files, so that data.dat could not even be read
    // back for the download; the usual one applies instead.
    umask(022);
    auto page = std::make_unique<WebPage>();
    the_page = page.get();
    return page;
}

}  // namespace frontends

// Called by the page, each for one event. `held` has bit 0 for Ctrl, 1 for
// Alt (not AltGr), 2 for Meta and 3 for AltGr. Once the program has ended
// they do nothing.
extern "C" {

namespace {
// Where the page writes a keydown event's KeyboardEvent.key and .code,
// NUL-terminated, before it calls catalogue_keydown.
constexpr std::size_t name_size = 64;
char key_names[2 * name_size];
}

EMSCRIPTEN_KEEPALIVE char* catalogue_key_names() { return key_names; }

// A keydown event, its names in key_names: queues its codes. Returns bit 0
// when the page is to prevent the browser's action, bit 1 when it is to put
// the screen alone on the display, or back.
EMSCRIPTEN_KEEPALIVE int catalogue_keydown(int held, int repeat)
{
    if (!frontends::the_page)
        return 0;
    key_names[name_size - 1] = key_names[2 * name_size - 1] = '\0';
    const char* key = key_names;
    const char* code = key_names + name_size;
    const frontends::KeydownCodes given =
        frontends::codes_for_keydown(key, code, frontends::modifiers(held), repeat != 0);
    frontends::the_page->key_pressed(frontends::place_letter_for_text(key, code));
    frontends::the_page->give(given.codes);
    return (given.prevent_default ? 1 : 0) | (given.toggle_fullscreen ? 2 : 0);
}

// Text typed while `held` (an input event, an input method's word): first
// `backspaces` characters taken back from the field, then `count` bytes of
// UTF-8, which the page hands over. The text is left out where the
// modifiers make it no text (Alt+letter). `keys_text`: the text is the
// latest keydown's key's own (so a command letter in any layout).
EMSCRIPTEN_KEEPALIVE void catalogue_text(int held, int backspaces, int count, int keys_text)
{
    if (!frontends::the_page)
        return;
    if (!frontends::text_reaches_program(frontends::modifiers(held)))
        count = 0;
    frontends::the_page->give_text(backspaces, count, keys_text != 0);
}

// A text pasted or dropped: `count` bytes of UTF-8, which the page hands over.
EMSCRIPTEN_KEEPALIVE void catalogue_paste(int count)
{
    if (frontends::the_page)
        frontends::the_page->paste(count);
}

// A spreadsheet file opened: `count` bytes, which the page hands over.
// Returns 1 if it is to be typed, 0 if not (a prompt waits: the program's
// message says to finish the entry first).
EMSCRIPTEN_KEEPALIVE int catalogue_import(int count)
{
    return frontends::the_page && frontends::the_page->import(count) ? 1 : 0;
}

// The table in the text form, on Module.catalogueTableText; returns its
// entries (-1 once the program has ended).
EMSCRIPTEN_KEEPALIVE int catalogue_table_text()
{
    return frontends::the_page ? static_cast<int>(frontends::the_page->table_text()) : -1;
}

// The table went to the clipboard (`done`), or the browser refused it: the
// program's message says which.
EMSCRIPTEN_KEEPALIVE void catalogue_copied(int done)
{
    if (frontends::the_page)
        frontends::the_page->copied(done != 0);
}

// One code as it is: a command button's letter, an on-screen keyboard's
// Enter or Backspace.
EMSCRIPTEN_KEEPALIVE void catalogue_key(int code)
{
    if (frontends::the_page && code >= 0 && code <= 255)
        frontends::the_page->give({1, {static_cast<std::uint8_t>(code), 0}});
}

// An earlier session's `count` codes, which the page hands over, given
// again as a replay. Returns 1 if they were taken, 0 once the program has
// read a key (or has ended).
EMSCRIPTEN_KEEPALIVE int catalogue_bring_back(int count)
{
    return frontends::the_page && frontends::the_page->bring_back(count) ? 1 : 0;
}

// The page is going away: what was read since the last batch goes to the
// journal now.
EMSCRIPTEN_KEEPALIVE void catalogue_keep_journal()
{
    if (frontends::the_page)
        frontends::the_page->keep_journal(false);
}

}  // extern "C"
