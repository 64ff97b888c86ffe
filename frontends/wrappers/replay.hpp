// Gives the program an earlier session's keys again, to bring that session
// back, then the inner front end's keys: a front end around the one that
// runs. The earlier keys are served straight from memory, without calling
// the inner front end's wait_key, so that nothing waits or is presented
// between them; meanwhile replaying() is true and the program's saves write
// nothing. Once they are read, the session goes on with the inner front end.
//
// The program's messages during the replay are not shown: each would have
// been taken away by the key after it. Only one still standing after the
// last earlier key goes on to the inner front end.
#pragma once

#include "frontends/wrappers/wrapped_frontend.hpp"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace frontends {

class Replay final : public WrappedFrontend {
public:
    Replay(std::unique_ptr<gfx::Frontend> inner, std::vector<std::uint8_t> keys);

    std::optional<std::uint8_t> wait_key(const gfx::Surface& screen) override;
    void show_message(std::string_view text, std::string_view reason) override;
    bool replaying() const override { return replaying_; }

private:
    std::vector<std::uint8_t> keys_;
    std::size_t next_ = 0;
    bool replaying_;
    // The latest message of the replay, while no key came after it.
    bool held_ = false;
    std::string held_text_, held_reason_;
};

}  // namespace frontends
