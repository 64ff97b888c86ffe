// The one place where a pasted or imported text's bytes become characters:
// its encoding chosen from its first bytes (encodings.hpp), then the bytes
// decoded as they come, in pieces of any size (a file is read a chunk at a
// time).
#pragma once

#include "frontends/text/encodings.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace frontends {

class TextDecoder {
public:
    // What the decoder hands each character to.
    class Sink {
    public:
        virtual void character(char32_t c) = 0;

    protected:
        ~Sink() = default;
    };

    // `given`: the encoding the user named, instead of the one recognised
    // (a byte-order mark of that encoding is still skipped).
    explicit TextDecoder(Sink& sink, std::optional<Encoding> given = std::nullopt)
        : sink_(sink), given_(given)
    {
    }

    // The next bytes of the text.
    void decode(std::string_view bytes);
    // The text's end: what is left of a character cut short is U+FFFD.
    void finish();

    // As given, as its byte-order mark says, or as recognised from the
    // first recognition_bytes (or the whole text when shorter); known once
    // those, or the end, have come.
    Encoding encoding() const { return encoding_; }
    // Whether it was recognised by its bytes alone: neither given, nor
    // said by a mark, nor plain UTF-8.
    bool recognised() const { return recognised_; }

    static constexpr std::size_t recognition_bytes = 64 * 1024;

private:
    void choose();
    void take(unsigned char byte);
    void take_utf8();
    void take_unit();

    Sink& sink_;
    std::optional<Encoding> given_;
    Encoding encoding_ = Encoding::utf8;
    bool chosen_ = false;
    bool recognised_ = false;
    // The first bytes, while the encoding is chosen.
    std::string start_;
    // The bytes of a character not yet complete.
    unsigned char pending_[4] = {};
    std::size_t pending_count_ = 0;
    char32_t high_surrogate_ = 0;  // UTF-16: waiting for its pair
};

// What every text is cleaned of as it is read, a character at a time: CR LF
// and a lone CR become LF, every control character but TAB and LF goes.
class TextCleaner {
public:
    // Whether `c` (made LF when it is CR) stays.
    bool keep(char32_t& c);

private:
    bool after_cr_ = false;
};

// The whole of `bytes` decoded and cleaned, as UTF-8: a byte-order mark
// removed (UTF-16 and UTF-32 after theirs read as such, as spreadsheets save
// "Unicode text"), a text in another encoding recognised as TextDecoder does
// (or read in `given`), each byte that is no part of a character U+FFFD
// (which becomes "?" in code page 866).
std::string clean_utf8(std::string_view bytes, std::optional<Encoding> given = std::nullopt);

}  // namespace frontends
