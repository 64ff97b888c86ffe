// The web page front end: in the browser build this is the program's window.
// The screen is painted on the page's canvas and the keys come from its
// keyboard and input events, which the page (page.js) hands to the functions
// exported below, one call an event: they translate the event (with the
// window's translation of keys to codes) and queue its codes in the one key
// queue the program reads. Typed text arrives already in code page 866,
// converted by the page with the browser's own table (so the C library's
// converter, and its tables, stay out of the page).
//
// Waiting for a key suspends the program (the build links with ASYNCIFY):
// wait_key awaits a promise that the next key resolves, so the page does
// nothing at all while the program waits. The canvas is painted only then,
// and only when the picture changed; and when many keys wait (a long paste),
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
#include "frontends/web/web_keys.hpp"

#include <emscripten/em_js.h>
#include <emscripten/emscripten.h>

#include <sys/stat.h>  // umask

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

// The page's side: functions it sets on Module (see page.js).
// The picture as the canvas takes it: RGBA bytes, `width` x `height`.
EM_JS(void, page_present, (const std::uint32_t* rgba, int width, int height), {
    Module.cataloguePresent(new ImageData(new Uint8ClampedArray(HEAPU8.buffer, rgba,
                                                                width * height * 4),
                                          width, height));
});
EM_JS(void, page_message, (const char* text), { Module.catalogueMessage(UTF8ToString(text)); });
// Texts of the screen as code page 866 bytes, which the page decodes.
EM_JS(void, page_prompt, (const char* bytes, int count), {
    Module.catalogueShowPrompt(HEAPU8.subarray(bytes, bytes + count));
});
EM_JS(void, page_typed, (const char* bytes, int count), {
    Module.catalogueShowTyped(HEAPU8.subarray(bytes, bytes + count));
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
        page_prompt(prompt.data(), static_cast<int>(prompt.size()));
        if (prompt.empty())
            page_typed("", 0);
    }

    void show_typed(std::string_view line) override
    {
        page_typed(line.data(), static_cast<int>(line.size()));
    }

    // Each field as its length in one byte, then its bytes: the page needs
    // no separator that a field could hold.
    void show_table(std::span<const gfx::RowText> rows) override
    {
        entries_ = static_cast<int>(rows.size());
        keys_.table_shown(rows.size());
        kept_table_.keep(rows);
        table_.clear();
        for (const gfx::RowText& row : rows)
            for (std::string_view field : row.fields) {
                table_.push_back(static_cast<char>(field.size() < 255 ? field.size() : 255));
                table_.append(field.substr(0, 255));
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

    // `backspaces` Backspaces, then the `count` bytes of text the page hands
    // over; one byte that is the latest keydown's own text carries the place
    // of its key.
    void give_text(int backspaces, int count, bool keys_text)
    {
        for (int i = 0; i < backspaces; ++i)
            keys_.push_key(8);
        const std::span<const std::uint8_t> bytes = handed(count);
        const char place = keys_text && bytes.size() == 1 ? key_place_ : 0;
        for (std::uint8_t byte : bytes)
            keys_.push_key(byte, place);
        if (backspaces > 0 || count > 0)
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

    // Colour numbers through the palette into RGBA words (little-endian:
    // red in the lowest byte), here rather than in the page's script, which
    // runs slower while it starts. Only a changed picture, and none while a
    // replay's keys are still to be read. The screen's version is never 0
    // (the surface starts cleared), so the first wait presents too.
    void present(const gfx::Surface& screen)
    {
        if (screen.version() == presented_ || replay_left_ > 0)
            return;
        presented_ = screen.version();
        std::array<std::uint32_t, gfx::colour_count> words;
        for (std::size_t i = 0; i < words.size(); ++i) {
            const gfx::Rgb colour = screen.palette()[i];
            words[i] = 0xff000000u | std::uint32_t{colour.b} << 16 | std::uint32_t{colour.g} << 8 |
                       colour.r;
        }
        const auto pixels = screen.pixels();
        for (std::size_t i = 0; i < pixels.size(); ++i)
            rgba_[i] = words[pixels[i] & (gfx::colour_count - 1)];
        page_present(rgba_.get(), gfx::screen_width, gfx::screen_height);
    }

    // Written whole before each present: left unset, not cleared (a megabyte
    // on the way to the first frame).
    std::unique_ptr<std::uint32_t[]> rgba_{new std::uint32_t[gfx::screen_width * gfx::screen_height]};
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
// `backspaces` characters taken back from the field, then `count` code page
// 866 bytes, which the page hands over. The text is left out where the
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
