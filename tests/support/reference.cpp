#include "tests/support/reference.hpp"

#include "graphics/font.hpp"

namespace testing_support {

void stamp(gfx::Surface& s, int x, int y, const char* text, std::uint8_t colour)
{
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p, x += 8)
        for (int row = 0; row < 8; ++row)
            for (int col = 0; col < 8; ++col)
                if ((gfx::font8x8[*p][row] & (0x80 >> col)) && gfx::screen_rect.contains(x + col, y + row))
                    s.plot(x + col, y + row, colour);
}

}  // namespace testing_support
