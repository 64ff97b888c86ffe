// Screenshots: the screen as a 640 x 480 palette PNG whose pixel values are the
// colour numbers and whose 16-entry palette is the current one.
#pragma once

#include "graphics/surface.hpp"

#include <string>

namespace frontends {

// Writes `screen` to `path`: a regular file (or a new one) is replaced whole
// by a new file renamed over it, anything else the user named (a device, a
// FIFO) is written directly. On failure returns false with `reason` set, and
// what stood at `path` is as it was.
bool write_png(const gfx::Surface& screen, const std::string& path, std::string& reason);

// Writes to the next free catalogue-NNN.png in the current directory (never
// replacing a file; past 999 the number grows); on success `path` holds the
// name used.
bool write_numbered_png(const gfx::Surface& screen, std::string& path, std::string& reason);

}  // namespace frontends
