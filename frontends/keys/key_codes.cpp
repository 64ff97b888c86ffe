/*
 * Turns key presses and typed text into the byte codes the program reads. Named keys and Ctrl
 * letters give one code, or 0 followed by a scan code, while text is decoded, composed and then
 * mapped to one byte per character. The functions share no state, so they may be called in any
 * order.
 */
#include "frontends/keys/key_codes.hpp"

#include "frontends/text/unicode_text.hpp"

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
    // F11 and F12 break the run that ends at 68, so these codes cannot be computed from the order
    // of the enum.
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
    // The key's own character wins: 'c' gives 99 - 97 + 1 = 3 whatever place_letter holds. Only a
    // 0 here, no Latin letter, lets the key's place decide.
    if (const int number = latin_letter_number(key_character))
        return single(static_cast<std::uint8_t>(number));
    if (const int number = latin_letter_number(char32_t(place_letter)))
        return single(static_cast<std::uint8_t>(number));
    return {};
}

std::size_t text_to_cp866(std::string_view utf8, std::uint8_t* out, std::size_t capacity,
                          bool* stand_in)
{
    std::u32string characters;
    std::size_t at = 0;
    while (at < utf8.size())
        characters.push_back(next_character(utf8, at));
    // Composed over the whole text before capacity cuts it: an e followed by a combining acute
    // becomes one é and so takes one byte, not two.
    nfc_in_place(characters);
    std::size_t written = 0;
    for (; written < capacity && written < characters.size(); ++written) {
        const char32_t c = characters[written];
        bool replaced = false;
        out[written] = cp866_byte(c, replaced);
        // A non-ASCII character that came out as an ASCII byte was replaced: é turned into e is
        // marked, a Cyrillic letter with its own byte from 0x80 up is not.
        if (stand_in)
            stand_in[written] = c >= 0x80 && out[written] < 0x80;
    }
    return written;
}

}  // namespace frontends
