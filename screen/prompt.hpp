// What the add and delete commands share: the prompt viewport at the bottom
// of the screen, where they ask for text.
#pragma once

// Selects the prompt viewport (0, 410)-(639, 479) with clipping off, without
// clearing it.
void select_prompt_viewport();
// Writes `prompt` at (0, 10) in the current colour and reads a line into `str`.
void ask(const char* prompt);
