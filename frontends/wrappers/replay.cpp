#include "frontends/wrappers/replay.hpp"

#include "graphics/surface.hpp"

namespace frontends {
namespace {

// How many keys go by between two looks at the clock: a look costs more
// than a key's own work.
constexpr std::size_t keys_between_looks = 1024;

// What the window shows under the note of a long replay: nothing of the
// program's picture, which stands only half brought back.
const gfx::Surface& blank_picture()
{
    static const gfx::Surface blank;
    return blank;
}

}  // namespace

Replay::Replay(std::unique_ptr<gfx::Frontend> inner, std::vector<std::uint8_t> keys,
               Clock::time_point (*now)())
    : WrappedFrontend(std::move(inner)), keys_(std::move(keys)), replaying_(!keys_.empty()), now_(now)
{
}

void Replay::bring_back(std::vector<std::uint8_t> keys)
{
    keys_ = std::move(keys);
    next_ = 0;
    replaying_ = !keys_.empty();
    progress_said_ = held_ = unsaved_held_ = false;
}

std::optional<std::uint8_t> Replay::wait_key(const gfx::Surface& screen)
{
    if (next_ < keys_.size() && inner().ending())
        next_ = keys_.size();  // the rest is left: the session ends
    if (next_ < keys_.size()) {
        if (next_ % keys_between_looks == 0)
            note_progress();
        held_ = false;
        return keys_[next_++];
    }
    if (replaying_)
        finish();
    return inner().wait_key(screen);
}

// The first look starts the clock; a look a frame later says the replay.
void Replay::note_progress()
{
    if (progress_said_)
        return;
    if (next_ == 0) {
        started_ = now_();
        return;
    }
    if (now_() - started_ < said_after)
        return;
    progress_said_ = true;
    const std::string note = "Bringing back " + std::to_string(keys_.size()) + " keys...";
    inner().show_message(note, {});
    inner().present(blank_picture());
}

// The last earlier key has been handled: the session is back.
void Replay::finish()
{
    replaying_ = false;
    const std::size_t count = keys_.size();
    keys_ = {};
    next_ = 0;
    if (unsaved_held_)
        inner().show_unsaved(unsaved_);
    unsaved_held_ = false;
    if (held_)
        inner().show_message(held_text_, held_reason_);
    else if (progress_said_)
        inner().show_message("Brought back " + std::to_string(count) + " keys", {});
    held_ = false;
}

void Replay::show_unsaved(bool unsaved)
{
    if (!replaying_) {
        inner().show_unsaved(unsaved);
        return;
    }
    unsaved_held_ = true;
    unsaved_ = unsaved;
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
