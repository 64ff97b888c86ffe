#include "catalogue/commands.hpp"

#include "seam/frontend.hpp"
#include "graphics/graphics.hpp"
#include "screen/screen.hpp"
#include "editing/editing.hpp"
#include "storage/save.hpp"

bool command(int ch)
{
    switch (ch) {
    case 0:  // an extended key: its scan code is no command
        getch();
        break;
    case 'n':
    case 'N':
        newone();
        drawlist();
        break;
    case 'd':
    case 'D':
        udalenie();
        break;
    case 'x':
    case 'X':
        return false;
    case 's':
    case 'S':
        savelist();
        break;
    case 'q':
    case 'Q':
        sortings();
        break;
    case 'y':
    case 'Y':
        sortings1();
        break;
    case 'f':
    case 'F':
        sortings2();
        break;
    default:
        break;
    }
    return true;
}

void catalogue_main()
{
    initgr();
    setscr();
    try {
        while (command(getch())) {
        }
    } catch (const gfx::InputClosed&) {
        // No key will come again: the program ends as after X.
    }
    closegraph();
}
