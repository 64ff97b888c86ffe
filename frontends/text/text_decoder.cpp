#include "frontends/text/text_decoder.hpp"

#include "frontends/text/unicode_text.hpp"

#include <algorithm>
#include <utility>

namespace frontends {
namespace {

constexpr char32_t replacement = 0xFFFD;

char32_t utf8_character(const unsigned char* s, std::size_t length)
{
    switch (length) {
    case 1: return s[0];
    case 2: return (char32_t(s[0] & 0x1F) << 6) | (s[1] & 0x3F);
    case 3: return (char32_t(s[0] & 0x0F) << 12) | (char32_t(s[1] & 0x3F) << 6) | (s[2] & 0x3F);
    default:
        return (char32_t(s[0] & 0x07) << 18) | (char32_t(s[1] & 0x3F) << 12) |
               (char32_t(s[2] & 0x3F) << 6) | (s[3] & 0x3F);
    }
}

}  // namespace

void TextDecoder::decode(std::string_view bytes)
{
    const auto* at = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* end = at + bytes.size();
    while (at < end) {
        const unsigned char byte = *at;
        if (!chosen_) {
            // Held until there is enough to recognise the encoding by; a
            // byte-order mark decides at once.
            const std::size_t taken =
                std::min(static_cast<std::size_t>(end - at), recognition_bytes - start_.size());
            start_.append(reinterpret_cast<const char*>(at), taken);
            at += taken;
            if (start_.size() == recognition_bytes || (start_.size() >= 4 && byte_order_mark(start_)))
                choose();
            continue;
        }
        // Most of any text: UTF-8's whole characters, read where they stand.
        if (encoding_ == Encoding::utf8 && pending_count_ == 0) {
            if (byte < 0x80) {
                sink_.character(byte);
                ++at;
                continue;
            }
            const std::size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : 2;
            if (static_cast<std::size_t>(end - at) >= length &&
                utf8_state(at, length) == static_cast<int>(length)) {
                sink_.character(utf8_character(at, length));
                at += length;
                continue;
            }
        }
        take(byte);
        ++at;
    }
}

void TextDecoder::finish()
{
    if (!chosen_)
        choose();
    // A character cut short: UTF-8's bytes each U+FFFD, as anywhere else
    // they are no part of a whole one; of UTF-16 or UTF-32 one U+FFFD.
    if (high_surrogate_ != 0)
        sink_.character(replacement);
    high_surrogate_ = 0;
    if (encoding_ == Encoding::utf8) {
        for (std::size_t i = 0; i < pending_count_; ++i)
            sink_.character(replacement);
    } else if (pending_count_ > 0) {
        sink_.character(replacement);
    }
    pending_count_ = 0;
}

// The mark first (the longest that matches, UTF-32's before UTF-16's), then
// what was given, else what the first bytes read as; the held bytes are then
// decoded as any others.
void TextDecoder::choose()
{
    chosen_ = true;
    std::string held = std::move(start_);
    start_ = std::string();
    std::size_t skip = 0;
    const std::optional<ByteOrderMark> mark = byte_order_mark(held);
    if (given_) {
        encoding_ = *given_;
        if (mark && mark->encoding == *given_)
            skip = mark->length;
    } else if (mark) {
        encoding_ = mark->encoding;
        skip = mark->length;
    } else {
        encoding_ = recognise_encoding(held);
        recognised_ = encoding_ != Encoding::utf8;
    }
    decode(std::string_view(held).substr(skip));
}

void TextDecoder::take(unsigned char byte)
{
    switch (encoding_) {
    case Encoding::cp1251:
    case Encoding::koi8r:
    case Encoding::cp866:
    case Encoding::cp1252:
        sink_.character(code_page_char(encoding_, byte));
        return;
    default:
        break;
    }
    pending_[pending_count_++] = byte;
    if (encoding_ == Encoding::utf8)
        take_utf8();
    else if (pending_count_ == (encoding_ == Encoding::utf16le || encoding_ == Encoding::utf16be ? 2u : 4u))
        take_unit();
}

// A byte that is no part of a whole character is U+FFFD, and what follows
// it is read again from the next byte on.
void TextDecoder::take_utf8()
{
    while (pending_count_ > 0) {
        const int state = utf8_state(pending_, pending_count_);
        if (state == 0)
            return;
        if (state > 0) {
            sink_.character(utf8_character(pending_, pending_count_));
            pending_count_ = 0;
            return;
        }
        sink_.character(replacement);
        for (std::size_t i = 1; i < pending_count_; ++i)
            pending_[i - 1] = pending_[i];
        --pending_count_;
    }
}

// One unit of UTF-16 or UTF-32; an unpaired surrogate, or a value beyond
// Unicode, is U+FFFD.
void TextDecoder::take_unit()
{
    const unsigned char* b = pending_;
    pending_count_ = 0;
    char32_t unit = 0;
    switch (encoding_) {
    case Encoding::utf16le: unit = char32_t(b[1]) << 8 | b[0]; break;
    case Encoding::utf16be: unit = char32_t(b[0]) << 8 | b[1]; break;
    case Encoding::utf32le:
        unit = char32_t(b[3]) << 24 | char32_t(b[2]) << 16 | char32_t(b[1]) << 8 | b[0];
        break;
    case Encoding::utf32be:
        unit = char32_t(b[0]) << 24 | char32_t(b[1]) << 16 | char32_t(b[2]) << 8 | b[3];
        break;
    default: return;
    }
    const bool high = unit >= 0xD800 && unit < 0xDC00, low = unit >= 0xDC00 && unit < 0xE000;
    if (high_surrogate_ != 0) {
        if (low) {
            sink_.character(0x10000 + ((high_surrogate_ - 0xD800) << 10) + (unit - 0xDC00));
            high_surrogate_ = 0;
            return;
        }
        sink_.character(replacement);
        high_surrogate_ = 0;
    }
    const bool utf16 = encoding_ == Encoding::utf16le || encoding_ == Encoding::utf16be;
    if (high && utf16)
        high_surrogate_ = unit;
    else
        sink_.character(high || low || unit > 0x10FFFF ? replacement : unit);
}

bool TextCleaner::keep(char32_t& c)
{
    if (after_cr_) {
        after_cr_ = false;
        if (c == '\n')
            return false;
    }
    if (c == '\r') {
        after_cr_ = true;
        c = '\n';
        return true;
    }
    return c == '\t' || c == '\n' || !is_control(c);
}

std::string clean_utf8(std::string_view bytes, std::optional<Encoding> given)
{
    struct Cleaned final : TextDecoder::Sink {
        void character(char32_t c) override
        {
            if (cleaner.keep(c))
                append_utf8(c, text);
        }
        TextCleaner cleaner;
        std::string text;
    } cleaned;
    TextDecoder decoder(cleaned, given);
    decoder.decode(bytes);
    decoder.finish();
    return std::move(cleaned.text);
}

}  // namespace frontends
