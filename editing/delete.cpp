#include "editing/editing.hpp"

#include "record/record.hpp"
#include "graphics/graphics.hpp"
#include "screen/colours.hpp"
#include "screen/screen.hpp"
#include "screen/prompt.hpp"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

// Reads `str` as a base-10 number: leading white space, one sign directly
// before a digit, digits, clamped to the 32-bit range. False when reading
// stops before any digit: then no entry is named.
bool read_position(std::int32_t& n)
{
    char* j;
    const long long value = std::strtoll(str, &j, 10);
    if (j == str)
        return false;
    n = value > INT32_MAX ? INT32_MAX : value < INT32_MIN ? INT32_MIN : static_cast<std::int32_t>(value);
    return true;
}

}  // namespace

void udalenie()
{
    if (number == 0)
        return;
    select_prompt_viewport();
    setcolor(colours::text);
    ask("Enter num:");

    std::int32_t n;
    if (read_position(n) && n >= 0 && n < number) {
        for (int i = n; i < number - 1; ++i)
            list[i] = list[i + 1];
        --number;
        // The freed slot goes back to how it was before it was ever used.
        std::memset(&list[number], 0, sizeof list[number]);
    }
    drawlist();
}
