/*
 * Prints a prompt at y 420 (viewport top 410 plus 10), then runs enter().
 */
#include "editing/prompt.hpp"

#include "display/graphics.hpp"
#include "display/line_entry.hpp"

void select_prompt_viewport() { setviewport(0, 410, 639, 479, 0); }

void ask(const char* prompt)
{
    outtextxy(0, 10, prompt);
    enter();
}
