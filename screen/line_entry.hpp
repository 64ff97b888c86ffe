// Line entry: reads one line of text into the entry buffer `str`, echoing it
// on the entry line of the current viewport.
#pragma once

// Finishes on Enter only. A line holds up to thirty characters; once full,
// any other key but Backspace is read and dropped, drawing nothing. Backspace
// takes back a character without erasing it. Leaves the drawing colour as its
// last step set it: 14, or 15 after a Backspace.
void enter();
