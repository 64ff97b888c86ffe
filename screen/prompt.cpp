/*
 * Asks for one line in the bottom viewport, showing the prompt both as pixels and as text.
 */
#include "screen/prompt.hpp"

#include "graphics/graphics.hpp"
#include "seam/messages.hpp"
#include "screen/line_entry.hpp"

void select_prompt_viewport() { setviewport(0, 410, 639, 479, 0); }

void ask(const char* prompt)
{
    outtextxy(0, 10, prompt);
    gfx::show_prompt(prompt);
    enter();
    gfx::show_prompt("");
}
