#include "frontends/web/web_keys.hpp"

#include <array>
#include <utility>

namespace frontends {
namespace {

struct Named {
    std::string_view name;
    Key key;
};

// Current names first; then the older ones some browsers still send.
// Tab is the page's: it moves the focus (the program ignores its code anyway).
constexpr std::array<Named, 29> named_keys = {{
    {"Enter", Key::Enter}, {"Backspace", Key::Backspace},
    {"Escape", Key::Escape},
    {"F1", Key::F1}, {"F2", Key::F2}, {"F3", Key::F3}, {"F4", Key::F4},
    {"F5", Key::F5}, {"F6", Key::F6}, {"F7", Key::F7}, {"F8", Key::F8},
    {"F9", Key::F9}, {"F10", Key::F10}, {"F11", Key::F11}, {"F12", Key::F12},
    {"Home", Key::Home}, {"ArrowUp", Key::Up}, {"PageUp", Key::PageUp},
    {"ArrowLeft", Key::Left}, {"ArrowRight", Key::Right}, {"End", Key::End},
    {"ArrowDown", Key::Down}, {"PageDown", Key::PageDown}, {"Insert", Key::Insert},
    {"Delete", Key::Delete},
    {"Esc", Key::Escape}, {"Up", Key::Up}, {"Down", Key::Down}, {"Del", Key::Delete},
}};

// The character a KeyboardEvent.key value gives when it is a single ASCII
// one, 0 for any other value (a name such as "Shift", or other text).
char32_t ascii_character(std::string_view key)
{
    return key.size() == 1 ? static_cast<unsigned char>(key[0]) : 0;
}

// The letter of a KeyboardEvent.code ("KeyA" is the US keyboard's A place),
// 0 for a place without one.
char place_letter(std::string_view code)
{
    return code.size() == 4 && code.substr(0, 3) == "Key" ? code[3] : 0;
}

}  // namespace

std::optional<Key> key_for_dom_name(std::string_view name)
{
    for (const Named& n : named_keys)
        if (n.name == name)
            return n.key;
    return std::nullopt;
}

KeydownCodes codes_for_keydown(std::string_view key, std::string_view code, DomModifiers held,
                               bool repeat)
{
    if (held.meta)
        return {};
    const bool ctrl = held.ctrl && !held.alt_graph;
    if (const std::optional<Key> named = key_for_dom_name(key)) {
        if (*named == Key::Enter && held.alt)
            return {{}, true, !repeat};
        if (*named == Key::F5 && ctrl)
            return {};
        return {codes_for(*named), !ctrl && !held.alt};
    }
    if (ctrl && !held.alt) {
        const KeyCodes letter = ctrl_letter(ascii_character(key), place_letter(code));
        if (letter.count == 1 && (letter.code[0] == 'C' - '@' || letter.code[0] == 'V' - '@'))
            return {};
        return {letter, false};
    }
    return {};
}

char place_letter_for_text(std::string_view key, std::string_view code)
{
    const auto lead = key.empty() ? 0 : static_cast<unsigned char>(key[0]);
    const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
    const char letter = place_letter(code);
    if (length == 0 || key.size() != length || letter < 'A' || letter > 'Z')
        return 0;
    return static_cast<char>(letter - 'A' + 'a');
}

bool text_reaches_program(DomModifiers held)
{
    return !held.alt && !held.meta && !(held.ctrl && !held.alt_graph);
}

}  // namespace frontends
