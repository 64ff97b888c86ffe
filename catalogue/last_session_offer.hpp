// The window's offer of the last session: a window session that starts
// while the newest journal with entries is of a session that did not save
// them offers it in the window's message, until the first key ("Last
// session: 12 entries not saved. Ctrl+R brings it back"); Ctrl+R then does
// what --resume does, before any key is read.
//
// The search (catalogue/resume.hpp) runs on the program's thread at its
// first wait for a key, after the first frame is presented: it replays only
// journals of sessions that never ended, and leaves the program's state as
// it found it.
#pragma once

#include "catalogue/resume.hpp"
#include "frontends/wrappers/journal.hpp"
#include "frontends/wrappers/recording.hpp"
#include "frontends/wrappers/replay.hpp"
#include "frontends/wrappers/wrapped_frontend.hpp"

#include <memory>
#include <string>

namespace catalogue {

// The offer's words for a session of `entries` entries.
std::string offer_text(int entries);

class LastSessionOffer final : public frontends::WrappedFrontend {
public:
    // Around `replay` (not owned, inside `inner`), which gives the keys once
    // the offer is taken; `journal` and `recording` (either may be null, not
    // owned, inside it) then start with them.
    LastSessionOffer(std::unique_ptr<gfx::Frontend> inner, frontends::Replay& replay,
                     frontends::Journal* journal, frontends::Recording* recording);

    std::optional<std::uint8_t> wait_key(const gfx::Surface& screen) override;

private:
    void look(const gfx::Surface& screen);
    void bring_back();

    frontends::Replay& replay_;
    frontends::Journal* journal_;
    frontends::Recording* recording_;
    bool looked_ = false;
    std::optional<LastSession> offered_;
};

}  // namespace catalogue
