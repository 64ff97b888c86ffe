// The web page front end: in the browser build this is the program's window.
// The screen is painted on the page's canvas and the keys come from its
// keyboard events, which the page (web/page.js) hands to the functions
// exported below; the translation to codes is the one the window uses.
//
// Waiting for a key suspends the program (the build links with ASYNCIFY):
// wait_key awaits a promise that the next key resolves, so the page does
// nothing at all while the program waits. The canvas is painted only then,
// and only when the picture changed.
#include "frontends/key_codes.hpp"
#include "frontends/web/web_keys.hpp"
#include "frontends/interactive.hpp"

#include <emscripten/em_js.h>
#include <emscripten/emscripten.h>

#include <sys/stat.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

// The page's side: functions it sets on Module (see web/page.js).
EM_JS(void, page_present, (const std::uint8_t* pixels, int count, const std::uint8_t* palette), {
    Module.cataloguePresent(HEAPU8.subarray(pixels, pixels + count),
                            HEAPU8.subarray(palette, palette + 48));
});
EM_JS(void, page_message, (const char* text), { Module.catalogueMessage(UTF8ToString(text)); });
EM_JS(void, page_file_saved, (const char* name), {
    const path = UTF8ToString(name);
    Module.catalogueFileSaved(path, FS.readFile(path));
});
EM_JS(void, page_ended, (), { Module.catalogueEnded(); });
// The program waits until the page has a key for it: the page resolves the
// promise when page_key_ready says so.
EM_JS(void, page_key_ready, (), { Module.catalogueKeyReady(); });
EM_ASYNC_JS(void, page_next_key, (), { await Module.catalogueNextKey(); });

namespace frontends {
namespace {

static_assert(sizeof(gfx::Palette) == 3 * gfx::colour_count, "the page reads the palette as RGB bytes");

constexpr char saved_file[] = "data.dat";

class WebPage;
// The page's keyboard events go to the program's front end, while it has one.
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
        offer_saved_file();
        while (count_ == 0) {
            if (screen.version() != presented_ || !painted_) {
                page_present(screen.pixels().data(), static_cast<int>(screen.pixels().size()),
                             &screen.palette()[0].r);
                presented_ = screen.version();
                painted_ = true;
            }
            page_next_key();
        }
        if (message_shown_) {
            page_message("");
            message_shown_ = false;
        }
        const std::uint8_t code = queue_[first_];
        first_ = (first_ + 1) % queue_.size();
        --count_;
        return code;
    }

    void show_message(std::string_view text, std::string_view reason) override
    {
        message_.assign(text);
        if (!reason.empty())
            message_.append(" (").append(reason).append(")");
        page_message(message_.c_str());
        message_shown_ = true;
    }

    // Queues the codes; false when there was no room for them.
    bool push(const KeyCodes& codes)
    {
        if (count_ + codes.count > queue_.size())
            return false;
        for (std::uint8_t i = 0; i < codes.count; ++i)
            queue_[(first_ + count_++) % queue_.size()] = codes.code[i];
        page_key_ready();
        return true;
    }

private:
    // After a save the page gets the new file to offer for download. Every
    // save makes a new file that replaces the old one, so its identity (or
    // else its size and time) tells whether one happened since the last key.
    void offer_saved_file()
    {
        struct stat info;
        if (stat(saved_file, &info) != 0)
            return;
        const bool same = has_saved_ && info.st_ino == saved_.st_ino &&
                          info.st_size == saved_.st_size &&
                          info.st_mtim.tv_sec == saved_.st_mtim.tv_sec &&
                          info.st_mtim.tv_nsec == saved_.st_mtim.tv_nsec;
        if (same)
            return;
        saved_ = info;
        has_saved_ = true;
        page_file_saved(saved_file);
    }

    std::array<std::uint8_t, 1024> queue_{};
    std::size_t first_ = 0, count_ = 0;
    std::uint64_t presented_ = 0;
    bool painted_ = false;
    std::string message_;
    bool message_shown_ = false;
    struct stat saved_ {};
    bool has_saved_ = false;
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

// Called by the page, which writes the texts of the events into the buffer
// (UTF-8, NUL-terminated) first. `held` has bit 0 for Ctrl, 1 for Alt (not
// AltGr), 2 for Meta and 3 for AltGr.
extern "C" {

namespace {
char event_texts[1024];
}

EMSCRIPTEN_KEEPALIVE char* catalogue_event_texts() { return event_texts; }

// A keydown event. Returns 0 when it gave the program nothing, 1 when it gave
// codes and the browser's action for the key stays, 2 when it gave codes and
// the page is to prevent that action.
EMSCRIPTEN_KEEPALIVE int catalogue_keydown(const char* key, const char* code, int held)
{
    const frontends::KeydownCodes given = frontends::codes_for_keydown(key, code, frontends::modifiers(held));
    if (given.codes.count == 0 || !frontends::the_page || !frontends::the_page->push(given.codes))
        return 0;
    return given.prevent_default ? 2 : 1;
}

// Text from an input event, UTF-8; its characters become code page 866 codes.
EMSCRIPTEN_KEEPALIVE void catalogue_text(const char* utf8, int held)
{
    if (!frontends::the_page || !frontends::text_reaches_program(frontends::modifiers(held)))
        return;
    std::uint8_t bytes[64];
    const std::size_t count = frontends::text_to_cp866(utf8, bytes, sizeof bytes);
    for (std::size_t i = 0; i < count; ++i)
        frontends::the_page->push({1, {bytes[i], 0}});
}

}  // extern "C"
