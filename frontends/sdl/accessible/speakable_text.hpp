// The texts as a screen reader gets them: code page 866 bytes in UTF-8
// through the program's own table, the locale a text is read in, and what
// changed between two states of the typed line. Pure, tested on its own.
#pragma once

#include <string>
#include <string_view>

namespace frontends::accessible {

std::string cp866_to_utf8(std::string_view cp866);

// "ru" for a text that holds Cyrillic, else "en".
const char* locale_of(std::string_view utf8);

// From `before` to `after`: `removed` taken from character `at` to the end,
// then `inserted` put there.
struct TextChange {
    int at = 0;
    std::string removed, inserted;
    int removed_characters = 0, inserted_characters = 0;
};
TextChange text_change(std::string_view before, std::string_view after);

}  // namespace frontends::accessible
