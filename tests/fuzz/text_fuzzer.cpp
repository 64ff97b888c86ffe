// libFuzzer target: the window's typed text, arbitrary bytes as UTF-8, turned
// into code page 866 bytes. The first input byte is the room given for them.
// Checked: never more bytes than the room, and printable ASCII comes through
// as it is.
#include "frontends/key_codes.hpp"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::size_t capacity = data[0] % 64;
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    // Exactly the room, on the heap: one byte past it is an error the sanitizer sees.
    const std::unique_ptr<std::uint8_t[]> out(new std::uint8_t[capacity ? capacity : 1]);
    const std::size_t written = frontends::text_to_cp866(text, out.get(), capacity);
    if (written > capacity) {
        std::fprintf(stderr, "text_to_cp866 wrote %zu bytes into %zu\n", written, capacity);
        std::abort();
    }
    bool printable = true;
    for (char c : text)
        printable = printable && c >= 0x20 && c < 0x7F;
    const std::size_t expected = text.size() < capacity ? text.size() : capacity;
    if (printable && (written != expected || std::memcmp(out.get(), text.data(), written) != 0)) {
        std::fprintf(stderr, "printable ASCII did not come through as it is\n");
        std::abort();
    }
    return 0;
}
