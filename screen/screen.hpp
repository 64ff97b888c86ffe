// The program's screen: the fixed frame at the top and the table of entries.
#pragma once

// Starts graphics.
void initgr();
// Draws the frame (title line, command legend, rule, column headings) on a red
// background, then the table.
void setscr();
// Clears the list viewport and draws one row per entry in use, in the current
// drawing colour. Leaves the list viewport selected.
void drawlist();
