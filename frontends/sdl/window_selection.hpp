// What the window does with X11 selections, apart from Xlib: a text coming
// in (in one property, or in pieces when it is large: INCR), and what a
// request for the text the window owns gets. Pure, so that the rules can be
// tested without a display.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace frontends {

// A selection's text as its owner sends it, up to `limit_bytes`.
class IncomingText {
public:
    explicit IncomingText(std::size_t limit_bytes) : limit_bytes_(limit_bytes) {}

    // more: the next piece is awaited. Once the text has failed in pieces,
    // the rest of them are still awaited and dropped, so that the owner
    // gets to its end and can serve others; the end then says failed.
    enum class Step : std::uint8_t { more, done, failed };

    // The owner's answer in one property of `format` (bits a unit) holding
    // `bytes` (not text unless format is 8).
    Step whole(int format, std::string_view bytes);
    // The owner's answer says the text comes in pieces, at least
    // `lower_bound_bytes` in all (0 when it does not say).
    Step incremental(std::uint64_t lower_bound_bytes);
    // One piece of those; an empty one is the end.
    Step piece(int format, std::string_view bytes);

    bool failed() const { return !reason_.empty(); }
    std::string& text() { return text_; }
    // Why it failed: "larger than 64 MiB", "its owner sent no text".
    const std::string& reason() const { return reason_; }

private:
    void add(int format, std::string_view bytes);
    void fail(std::string reason);

    std::size_t limit_bytes_;
    std::string text_;
    std::string reason_;
};

// The targets a request for the window's own selection names, as far as
// the window tells them apart.
enum class SelectionTarget : std::uint8_t {
    targets,       // TARGETS: which targets the owner gives
    utf8_text,     // UTF8_STRING, text/plain;charset=utf-8
    multiple,      // MULTIPLE: several target and property pairs at once
    other,
};

enum class SelectionAnswer : std::uint8_t {
    target_list,  // the atoms of the targets it gives
    text,         // the text, 8-bit units of the target's type
    each_pair,    // each pair answered as its own request, refused ones set to None
    refused,
};

// What a request for `target` gets while the window owns the selection
// (`owned`) or after another client took it over.
SelectionAnswer answer_for(SelectionTarget target, bool owned);

}  // namespace frontends
