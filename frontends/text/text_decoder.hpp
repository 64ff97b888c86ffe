// The one place where a pasted or imported text's bytes become characters:
// its encoding chosen from its first bytes, then the bytes decoded as they
// come, in pieces of any size (a file is read a chunk at a time).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace frontends {

enum class TextEncoding : std::uint8_t { utf8, utf16le, utf16be, utf32le, utf32be };

class TextDecoder {
public:
    // What the decoder hands each character to.
    class Sink {
    public:
        virtual void character(char32_t c) = 0;

    protected:
        ~Sink() = default;
    };

    explicit TextDecoder(Sink& sink) : sink_(sink) {}

    // The next bytes of the text.
    void decode(std::string_view bytes);
    // The text's end: what is left of a character cut short is U+FFFD.
    void finish();

    // As chosen from the byte-order mark (UTF-8 without one); known once
    // four bytes, or the end, have come.
    TextEncoding encoding() const { return encoding_; }

private:
    void choose();
    void take(unsigned char byte);
    void take_utf8();
    void take_unit();

    Sink& sink_;
    TextEncoding encoding_ = TextEncoding::utf8;
    bool chosen_ = false;
    // The bytes of a character not yet complete (the first four bytes while
    // the encoding is chosen).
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
// "Unicode text"), each byte that is no part of a character U+FFFD (which
// becomes "?" in code page 866).
std::string clean_utf8(std::string_view bytes);

}  // namespace frontends
