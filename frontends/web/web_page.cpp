// The web page front end: in the browser build this is the program's window.
// The screen is painted on the page's canvas and the keys come from its
// keyboard and input events, which the page (page.js) hands to the functions
// exported below; the translation of keys to codes is the one the window
// uses, and typed text arrives already in code page 866, converted by the
// page with the browser's own table (so the C library's converter, and its
// tables, stay out of the page).
//
// Waiting for a key suspends the program (the build links with ASYNCIFY):
// wait_key awaits a promise that the next key resolves, so the page does
// nothing at all while the program waits. The canvas is painted only then,
// and only when the picture changed.
//
// For screen readers the page also mirrors, as text, what the screen shows:
// the prompt, the line typed after it, the table and the messages.
#include "frontends/interactive.hpp"
#include "frontends/key_queue.hpp"
#include "frontends/web/web_keys.hpp"

#include <emscripten/em_js.h>
#include <emscripten/emscripten.h>

#include <sys/stat.h>  // umask

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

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
EM_JS(void, page_ended, (), { Module.catalogueEnded(); });
// The program waits until the page has a key for it: the page resolves the
// promise when page_key_ready says so.
EM_JS(void, page_key_ready, (), { Module.catalogueKeyReady(); });
EM_ASYNC_JS(void, page_next_key, (), { await Module.catalogueNextKey(); });

namespace frontends {
namespace {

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
        page_ended();
    }

    std::optional<std::uint8_t> wait_key(const gfx::Surface& screen) override
    {
        while (keys_.empty()) {
            // The screen's version is never 0 (the surface starts cleared), so
            // the first wait presents too.
            if (screen.version() != presented_) {
                present(screen);
                presented_ = screen.version();
            }
            page_next_key();
        }
        if (message_shown_) {
            page_message("");
            message_shown_ = false;
        }
        return keys_.pop()->value;
    }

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

    // Queues as many of the codes as there is room for; says how many.
    std::size_t give(const std::uint8_t* codes, std::size_t count)
    {
        std::size_t taken = 0;
        while (taken < count && keys_.room() > 0)
            keys_.push_key(codes[taken++]);
        if (taken > 0)
            page_key_ready();
        return taken;
    }

private:
    // Colour numbers through the palette into RGBA words (little-endian:
    // red in the lowest byte), here rather than in the page's script, which
    // runs slower while it starts.
    void present(const gfx::Surface& screen)
    {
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

// Called by the page. `held` has bit 0 for Ctrl, 1 for Alt (not AltGr), 2 for
// Meta and 3 for AltGr.
extern "C" {

namespace {
// Where the page writes what it hands over: the names of a key, or codes.
std::uint8_t page_buffer[1024];
}

EMSCRIPTEN_KEEPALIVE std::uint8_t* catalogue_buffer() { return page_buffer; }
EMSCRIPTEN_KEEPALIVE int catalogue_buffer_size() { return sizeof page_buffer; }

// The codes of a keydown event whose KeyboardEvent.key and .code the page
// wrote into the buffer, NUL-terminated, at 0 and at 512. Returns the count
// of codes in bits 16-17, the first code in bits 0-7, the second in 8-15,
// and in bit 18 whether the page is to prevent the browser's action.
EMSCRIPTEN_KEEPALIVE int catalogue_keydown(int held)
{
    const auto* names = reinterpret_cast<const char*>(page_buffer);
    const frontends::KeydownCodes given =
        frontends::codes_for_keydown(names, names + sizeof page_buffer / 2, frontends::modifiers(held));
    return given.codes.code[0] | given.codes.code[1] << 8 | given.codes.count << 16 |
           (given.prevent_default ? 1 << 18 : 0);
}

// Whether text typed while `held` reaches the program.
EMSCRIPTEN_KEEPALIVE int catalogue_takes_text(int held)
{
    return frontends::text_reaches_program(frontends::modifiers(held)) ? 1 : 0;
}

// Gives the program the first `count` codes in the buffer, in order, as far
// as its queue has room; returns how many it took (none once it has ended).
// The page keeps the rest until the program has read what it took.
EMSCRIPTEN_KEEPALIVE int catalogue_give(int count)
{
    if (!frontends::the_page || count < 0)
        return 0;
    const std::size_t wanted = static_cast<std::size_t>(count) < sizeof page_buffer
                                   ? static_cast<std::size_t>(count)
                                   : sizeof page_buffer;
    return static_cast<int>(frontends::the_page->give(page_buffer, wanted));
}

}  // extern "C"
