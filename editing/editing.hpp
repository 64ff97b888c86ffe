// The commands that change the table.
#pragma once

// N: asks for the six fields of a new entry and appends it.
void newone();
// D: asks for a position (0 is the top row) and removes that entry.
void udalenie();
// Q, Y, F: put the table in ascending order of name, godn or garant.
void sortings();
void sortings1();
void sortings2();
