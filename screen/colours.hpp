// The colours the program draws in, each named here once for what it shows:
// colour numbers of the standard 16-colour palette.
#pragma once

namespace colours {

constexpr int background = 4;  // red, behind everything
constexpr int rule = 11;       // light cyan: the line under the command legend
constexpr int legend = 15;     // white: the title line and the command legend
constexpr int text = 14;       // yellow: the headings, the rows, the prompts, typed text
constexpr int passed = 3;      // cyan: what line entry moved past (a cursor, a character
                               // taken back), left showing under what comes next
constexpr int cursor = 15;     // white: the cursor drawn back after a Backspace

}  // namespace colours
