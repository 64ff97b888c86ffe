// The seam between the program and whatever shows its screen and supplies its
// keys: the window, the key script, the web page. The program never knows
// which one runs; it only calls getch, and reports messages.
//
// Contract:
// - wait_key is called each time the program wants a key, from the program's
//   only thread. It returns the next code 0-255, blocking for as long as it
//   takes, or nothing when no key will ever come again (then getch ends the
//   program's reading). `screen` is the picture as it stands at that moment;
//   a front end that shows the picture presents it here, and only when
//   screen.version() moved since its last present.
// - show_message gets each message the program gives the user, after it went
//   to standard error; a front end shows it until the next key it delivers.
// - Neither allocates per key or per frame.
#pragma once

#include "graphics/surface.hpp"

#include <cstdint>
#include <optional>
#include <string_view>

namespace gfx {

class Frontend {
public:
    virtual ~Frontend() = default;
    virtual std::optional<std::uint8_t> wait_key(const Surface& screen) = 0;
    virtual void show_message(std::string_view /*text*/) {}
};

// The front end getch and messages go to; nothing is owned. With none
// attached, getch reports the input closed.
void attach_frontend(Frontend* frontend);
Frontend* attached_frontend();

// Tells the user something: one line on standard error, and the front end.
void show_message(std::string_view text);

}  // namespace gfx
