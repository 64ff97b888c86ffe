#include "frontends/keys/key_codes.hpp"

#include "seam/messages.hpp"

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace frontends {
namespace {

KeyCodes single(std::uint8_t code) { return {1, {code, 0}}; }
KeyCodes extended(std::uint8_t scan) { return {2, {0, scan}}; }

// 1-26 for a Latin letter of either case, 0 for anything else.
int latin_letter_number(char32_t c)
{
    if (c >= U'a' && c <= U'z')
        return static_cast<int>(c - U'a') + 1;
    if (c >= U'A' && c <= U'Z')
        return static_cast<int>(c - U'A') + 1;
    return 0;
}

iconv_t no_conversion() { return reinterpret_cast<iconv_t>(-1); }

// The length of the UTF-8 sequence that starts with `lead`, 1 for a stray byte.
std::size_t sequence_length(unsigned char lead)
{
    if (lead >= 0xF0 && lead <= 0xF4)
        return 4;
    if (lead >= 0xE0)
        return lead <= 0xEF ? 3 : 1;
    if (lead >= 0xC2)
        return 2;
    return 1;
}

}  // namespace

KeyCodes codes_for(Key key)
{
    switch (key) {
    case Key::Enter: return single(13);
    case Key::Backspace: return single(8);
    case Key::Tab: return single(9);
    case Key::Escape: return single(27);
    case Key::F1: return extended(59);
    case Key::F2: return extended(60);
    case Key::F3: return extended(61);
    case Key::F4: return extended(62);
    case Key::F5: return extended(63);
    case Key::F6: return extended(64);
    case Key::F7: return extended(65);
    case Key::F8: return extended(66);
    case Key::F9: return extended(67);
    case Key::F10: return extended(68);
    case Key::F11: return extended(133);
    case Key::F12: return extended(134);
    case Key::Home: return extended(71);
    case Key::Up: return extended(72);
    case Key::PageUp: return extended(73);
    case Key::Left: return extended(75);
    case Key::Right: return extended(77);
    case Key::End: return extended(79);
    case Key::Down: return extended(80);
    case Key::PageDown: return extended(81);
    case Key::Insert: return extended(82);
    case Key::Delete: return extended(83);
    }
    return {};
}

KeyCodes ctrl_letter(char32_t key_character, char place_letter)
{
    if (const int number = latin_letter_number(key_character))
        return single(static_cast<std::uint8_t>(number));
    if (const int number = latin_letter_number(char32_t(place_letter)))
        return single(static_cast<std::uint8_t>(number));
    return {};
}

std::size_t text_to_cp866(std::string_view utf8, std::uint8_t* out, std::size_t capacity)
{
    // Opened once: the front ends call this for every text event.
    static Cp866Text text;
    return text.convert(utf8, out, capacity);
}

Cp866Text::Cp866Text(Open open)
    : cd_(open("CP866", "UTF-8"))
{
    if (cd_ == no_conversion())
        open_error_ = errno;
}

Cp866Text::~Cp866Text()
{
    if (cd_ != no_conversion())
        iconv_close(cd_);
}

std::size_t Cp866Text::convert(std::string_view utf8, std::uint8_t* out, std::size_t capacity)
{
    std::size_t written = 0;
    std::size_t at = 0;
    // One character at a time, so that one without a byte drops only itself.
    while (at < utf8.size() && written < capacity) {
        const auto lead = static_cast<unsigned char>(utf8[at]);
        std::size_t length = sequence_length(lead);
        if (at + length > utf8.size())
            break;
        if (cd_ == no_conversion()) {
            if (lead < 0x80)
                out[written++] = lead;
            else
                tell_lost();
            at += length;
            continue;
        }
        char* in = const_cast<char*>(utf8.data() + at);
        std::size_t in_left = length;
        char byte;
        char* out_at = &byte;
        std::size_t out_left = 1;
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        // Some C libraries convert a character that has no byte to '*' and
        // count it as irreversible rather than failing: such a result is
        // dropped too.
        if (iconv(cd_, &in, &in_left, &out_at, &out_left) == 0 && out_left == 0)
            out[written++] = static_cast<std::uint8_t>(byte);
        at += length;
    }
    return written;
}

// Said when a character is lost rather than when the open failed: the first
// text typed may well be ASCII, and the key it gives would end the message
// in the window before anyone read it.
void Cp866Text::tell_lost()
{
    if (told_)
        return;
    told_ = true;
    gfx::show_message(std::string("Only ASCII can be typed: no conversion from UTF-8 to code page 866 (") +
                      std::strerror(open_error_) + ")");
}

}  // namespace frontends
