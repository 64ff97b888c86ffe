// Gives the program an earlier session's keys again, to bring that session
// back, then the inner front end's keys: a front end around the one that
// runs. The earlier keys are served straight from memory, without calling
// the inner front end's wait_key, so that nothing waits or is presented
// between them; meanwhile replaying() is true and the program's saves write
// nothing. Once they are read, the session goes on with the inner front end.
//
// The program's messages during the replay are not shown, nor written to
// standard error (quiet): each was said when the key was typed, and would
// have been taken away by the key after it. Only one still standing after
// the last earlier key goes on to the inner front end; so does whether the
// table is saved (a window's title would be set again at each change).
//
// A replay that takes longer than a frame says so in the inner front end's
// message ("Bringing back 4194304 keys..."), over a blank picture: the
// program's picture is shown only once the replay is done. A signal that
// asks the session to end (the inner front end's ending()) ends the replay
// at the next key, and the session ends from where it stands.
#pragma once

#include "frontends/wrappers/wrapped_frontend.hpp"

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace frontends {

class Replay final : public WrappedFrontend {
public:
    using Clock = std::chrono::steady_clock;
    // How long a replay may take before it says so: a frame.
    static constexpr std::chrono::milliseconds said_after{16};

    Replay(std::unique_ptr<gfx::Frontend> inner, std::vector<std::uint8_t> keys,
           Clock::time_point (*now)() = Clock::now);

    // The keys to give from now on, before the inner front end's: for a
    // session brought back once the window is up (its offer taken).
    void bring_back(std::vector<std::uint8_t> keys);

    std::optional<std::uint8_t> wait_key(const gfx::Surface& screen) override;
    void show_message(std::string_view text, std::string_view reason) override;
    void show_unsaved(bool unsaved) override;
    bool replaying() const override { return replaying_; }
    bool quiet() const override { return replaying_ || WrappedFrontend::quiet(); }

private:
    void note_progress();
    void finish();

    std::vector<std::uint8_t> keys_;
    std::size_t next_ = 0;
    bool replaying_;
    Clock::time_point (*now_)();
    Clock::time_point started_{};
    bool progress_said_ = false;
    // The latest message of the replay, while no key came after it.
    bool held_ = false;
    std::string held_text_, held_reason_;
    // Whether the table is saved, as the replay last said it.
    bool unsaved_held_ = false;
    bool unsaved_ = false;
};

}  // namespace frontends
