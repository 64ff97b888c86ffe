// How the web page's keyboard events become the program's key codes: the
// browser's names for the keys map onto the same keys, and so the same codes,
// as the window's. Text arrives separately, from input events, and becomes
// code page 866 bytes in the page itself, by the browser's own ibm866 table.
#pragma once

#include "frontends/keys/key_codes.hpp"

#include <optional>
#include <string_view>

namespace frontends {

// The key a KeyboardEvent.key value names, for the keys that give no text
// ("Enter", "ArrowUp", "F5", ...); nothing for any other value.
std::optional<Key> key_for_dom_name(std::string_view name);

// Modifiers held during a keyboard event.
struct DomModifiers {
    bool ctrl = false;
    bool alt = false;       // Alt, not AltGr
    bool meta = false;
    bool alt_graph = false;
};

// What one keydown event gives the program, whether the browser's own action
// for it is to be prevented, and whether the page is to put the screen alone
// on the display or back.
struct KeydownCodes {
    KeyCodes codes;
    bool prevent_default = false;
    bool toggle_fullscreen = false;
};

// `key` is KeyboardEvent.key, `code` its KeyboardEvent.code (the physical
// key, "KeyA"), `repeat` whether the key is held down and repeats. As in the
// window, the keys above give their codes whatever modifiers are held, but
// for Alt+Enter and Ctrl+F5, which are the window's own: Alt+Enter toggles
// the full screen (once per press, not as it repeats) and Ctrl+F5 is left to
// the browser. The browser does nothing with the keys (no Backspace going
// back, no F5 reloading it) unless Ctrl or Alt is held, as those
// combinations are its shortcuts (Ctrl+R, Alt+Left). Tab gives nothing: it
// is the page's, to move the focus. Ctrl
// with a letter gives 1-26 (the letter of a non-Latin layout's key is taken
// from its place on the keyboard), and the browser's shortcut still works;
// but Ctrl+C and Ctrl+V give nothing: they copy the table and paste (the
// page's copy and paste events).
// Everything else gives nothing: printable keys, whose text comes from input
// events, and whatever is held with Meta, the system's key.
KeydownCodes codes_for_keydown(std::string_view key, std::string_view code, DomModifiers held,
                               bool repeat = false);

// The lower-case letter at a key's place on a US keyboard ('n' for "т" on
// "KeyN") when the key's text is one character that is not ASCII, else 0: the
// key queue makes such a key its command letter while no prompt waits.
char place_letter_for_text(std::string_view key, std::string_view code);

// Whether text delivered while `held` reaches the program: not with Alt,
// Meta or Ctrl held (AltGr is fine, also where it shows as Ctrl+Alt), as
// Alt+letter is no text on a PC and Ctrl+letter is already a code.
bool text_reaches_program(DomModifiers held);

}  // namespace frontends
