// Line entry: reads one line of text into the entry buffer `str`, echoing it
// on the entry line of the current viewport.
#pragma once

// Finishes on Enter or by itself after the thirtieth character. Backspace
// takes back a character without erasing it. Leaves the drawing colour as its
// last step set it: 14, or 15 after a Backspace.
void enter();
