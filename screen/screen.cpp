/*
 * Draws the picture from the record table and mirrors the rows as text to the front end. setscr
 * paints the frame and ends in drawlist, which repaints the rows without touching the frame.
 * Graphics must be started through initgr before either runs.
 */
#include "screen/screen.hpp"

#include "screen/colours.hpp"
#include "record/record.hpp"
#include "graphics/graphics.hpp"
#include "seam/messages.hpp"

namespace {

// Table columns: x of each field in the list viewport, and its heading.
constexpr int num_x = 0, name_x = 70, godn_x = 200, garant_x = 320, proiz_x = 420, temper_x = 520;
constexpr int row_spacing = 10;

// The rows as text for the front end, and whether they are saved.
void tell_table()
{
    // The fields are views into list, each ending at its NUL, so they hold only until an entry
    // changes.
    static gfx::RowText rows[table_size];
    for (int i = 0; i < number; ++i)
        rows[i].fields = {list[i].num, list[i].name, list[i].godn,
                          list[i].garant, list[i].proiz, list[i].temper};
    gfx::show_table({rows, static_cast<std::size_t>(number)});
    gfx::show_unsaved(table_differs_from_saved());
}

}  // namespace

void initgr()
{
    int driver = 0;  // detect the adapter
    int mode;
    initgraph(&driver, &mode, "");
}

void setscr()
{
    setviewport(0, 0, 639, 400, 1);
    clearviewport();

    setbkcolor(colours::background);
    setlinestyle(0, 0, 3);
    setcolor(colours::rule);
    line(0, 20, 639, 20);

    setcolor(colours::legend);
    // Starts at (0, 0), where clearviewport put the current position; these 41 characters move it
    // to x = 328, where the next call continues.
    outtext("Name       Godn       Garant        Proiz");
    outtext("        Temperature.");
    outtextxy(0, 10, "Save  Q sorting name   Y sorting godn  F sorting garant ");
    outtextxy(400, 10, "        New   Delete    eXit.");

    setcolor(colours::text);
    outtextxy(num_x, 25, "Num");
    outtextxy(name_x, 25, "Name");
    outtextxy(godn_x, 25, "Godn");
    outtextxy(garant_x, 25, "Garant");
    outtextxy(proiz_x, 25, "Proiz");
    outtextxy(temper_x, 25, "Temperature");

    drawlist();
}

void drawlist()
{
    // Reaching down to 430, the clear also wipes a prompt left at screen rows 420 to 427.
    setviewport(0, 40, 639, 430, 2);
    clearviewport();
    for (int i = 0; i < number; ++i) {
        const int y = row_spacing * i;
        outtextxy(num_x, y, list[i].num);
        outtextxy(name_x, y, list[i].name);
        outtextxy(godn_x, y, list[i].godn);
        outtextxy(garant_x, y, list[i].garant);
        outtextxy(proiz_x, y, list[i].proiz);
        outtextxy(temper_x, y, list[i].temper);
    }
    tell_table();
}
