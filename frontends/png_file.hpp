// Screenshots: the screen as a 640 x 480 palette PNG whose pixel values are the
// colour numbers and whose 16-entry palette is the current one.
#pragma once

#include "graphics/surface.hpp"

#include <string>

namespace frontends {

// Writes `screen` to `path`, replacing it. On failure returns false with
// `reason` set; a partly written file is removed.
bool write_png(const gfx::Surface& screen, const std::string& path, std::string& reason);

// Writes to the next free catalogue-NNN.png in the current directory (never
// replacing a file); on success `path` holds the name used.
bool write_numbered_png(const gfx::Surface& screen, std::string& path, std::string& reason);

}  // namespace frontends
