// The command loop: one key, one command.
#pragma once

// The program itself: starts graphics, draws the screen, then runs commands
// until X or until the keys run out (getch throws gfx::InputClosed), and
// closes graphics.
void catalogue_main();

// Carries out the command for key `ch`; false when the key was X. A code 0,
// the first half of an extended key, is read together with the code after it
// and both are ignored.
bool command(int ch);
