#include "frontends/key_codes.hpp"

#include <iconv.h>

#include <cerrno>

namespace frontends {
namespace {

KeyCodes single(std::uint8_t code) { return {1, {code, 0}}; }
KeyCodes extended(std::uint8_t scan) { return {2, {0, scan}}; }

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

KeyCodes ctrl_letter(char letter)
{
    if (letter >= 'a' && letter <= 'z')
        return single(static_cast<std::uint8_t>(letter - 'a' + 1));
    if (letter >= 'A' && letter <= 'Z')
        return single(static_cast<std::uint8_t>(letter - 'A' + 1));
    return {};
}

std::size_t text_to_cp866(std::string_view utf8, std::uint8_t* out, std::size_t capacity)
{
    // Opened once: the front ends call this for every text event.
    static const iconv_t cd = iconv_open("CP866", "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1))
        return 0;
    std::size_t written = 0;
    std::size_t at = 0;
    // One character at a time, so that one without a byte drops only itself.
    while (at < utf8.size() && written < capacity) {
        std::size_t length = sequence_length(static_cast<unsigned char>(utf8[at]));
        if (at + length > utf8.size())
            break;
        char* in = const_cast<char*>(utf8.data() + at);
        std::size_t in_left = length;
        char byte;
        char* out_at = &byte;
        std::size_t out_left = 1;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        // Some C libraries convert a character that has no byte to '*' and
        // count it as irreversible rather than failing: such a result is
        // dropped too.
        if (iconv(cd, &in, &in_left, &out_at, &out_left) == 0 && out_left == 0)
            out[written++] = static_cast<std::uint8_t>(byte);
        at += length;
    }
    return written;
}

}  // namespace frontends
