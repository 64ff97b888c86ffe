#include "frontends/wrappers/replay.hpp"

namespace frontends {

Replay::Replay(std::unique_ptr<gfx::Frontend> inner, std::vector<std::uint8_t> keys)
    : WrappedFrontend(std::move(inner)), keys_(std::move(keys)), replaying_(!keys_.empty())
{
}

std::optional<std::uint8_t> Replay::wait_key(const gfx::Surface& screen)
{
    if (next_ < keys_.size()) {
        held_ = false;
        return keys_[next_++];
    }
    if (replaying_) {
        // The last earlier key has been handled: the session is back.
        replaying_ = false;
        keys_ = {};
        next_ = 0;
        if (held_)
            inner().show_message(held_text_, held_reason_);
        held_ = false;
    }
    return inner().wait_key(screen);
}

void Replay::show_message(std::string_view text, std::string_view reason)
{
    if (!replaying_) {
        inner().show_message(text, reason);
        return;
    }
    held_ = true;
    held_text_ = text;
    held_reason_ = reason;
}

}  // namespace frontends
