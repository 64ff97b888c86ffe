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
constexpr std::array<Named, 30> named_keys = {{
    {"Enter", Key::Enter}, {"Backspace", Key::Backspace}, {"Tab", Key::Tab},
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

bool is_ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// The letter Ctrl combines with: the key's own when it is a Latin letter,
// otherwise the one printed on a US keyboard at the same place.
char ctrl_letter_of(std::string_view key, std::string_view code)
{
    if (key.size() == 1 && is_ascii_letter(key[0]))
        return key[0];
    if (code.size() == 4 && code.substr(0, 3) == "Key" && is_ascii_letter(code[3]))
        return code[3];
    return 0;
}

}  // namespace

std::optional<Key> key_for_dom_name(std::string_view name)
{
    for (const Named& n : named_keys)
        if (n.name == name)
            return n.key;
    return std::nullopt;
}

KeydownCodes codes_for_keydown(std::string_view key, std::string_view code, DomModifiers held)
{
    if (held.meta)
        return {};
    const bool ctrl = held.ctrl && !held.alt_graph;
    if (const std::optional<Key> named = key_for_dom_name(key)) {
        if ((*named == Key::Enter && held.alt) || (*named == Key::F5 && ctrl))
            return {};
        return {codes_for(*named), !ctrl && !held.alt};
    }
    if (ctrl && !held.alt)
        return {ctrl_letter(ctrl_letter_of(key, code)), false};
    return {};
}

bool text_reaches_program(DomModifiers held)
{
    return !held.alt && !held.meta && !(held.ctrl && !held.alt_graph);
}

}  // namespace frontends
