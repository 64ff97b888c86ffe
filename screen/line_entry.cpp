#include "screen/line_entry.hpp"

#include "screen/colours.hpp"
#include "record/record.hpp"
#include "graphics/graphics.hpp"
#include "seam/messages.hpp"

#include <string_view>

namespace {

constexpr int key_enter = 13;
constexpr int key_backspace = 8;
constexpr int key_delete = 127;
constexpr int line_y = 50;     // the entry line, in the viewport
constexpr int cell_width = 10; // character k is drawn at x = 10 * (k + 1)

// Control codes would end up inside a field and in data.dat (a line feed
// breaks its one-line-per-entry form), so line entry takes none of them.
bool ignored(int code) { return (code >= 1 && code < 32) || code == key_delete; }

// The line as it stands, for front ends that show it as text.
void tell_typed(int length) { gfx::show_typed({str, static_cast<std::size_t>(length)}); }

}  // namespace

void enter()
{
    char ch[2] = " ";
    int i = 0;

    setcolor(colours::text);
    outtextxy(0, line_y, ">");
    outtextxy(cell_width, line_y, "_");
    tell_typed(0);

    // A full line waits for Enter: what is typed past its end is read and
    // dropped, so that it never reaches the next field or the command loop.
    for (;;) {
        const int code = getch();
        if (code == 0) {  // an extended key: its scan code is no text
            getch();
            continue;
        }
        if (code == key_enter) {
            str[i] = '\0';
            return;
        }
        if (code == key_backspace) {
            if (i > 0) {
                setcolor(colours::passed);
                ch[0] = str[i - 1];
                outtextxy(cell_width * i, line_y, ch);
                outtextxy(cell_width * (i + 1), line_y, "_");
                setcolor(colours::cursor);
                outtextxy(cell_width * i, line_y, "_");
                --i;
                tell_typed(i);
            }
            continue;
        }
        if (ignored(code) || i == str_longest)
            continue;
        ch[0] = static_cast<char>(code);
        setcolor(colours::passed);
        outtextxy(cell_width * (i + 1), line_y, "_");
        setcolor(colours::text);
        outtextxy(cell_width * (i + 1), line_y, ch);
        outtextxy(cell_width * (i + 2), line_y, "_");
        str[i] = ch[0];
        ++i;
        tell_typed(i);
    }
}
