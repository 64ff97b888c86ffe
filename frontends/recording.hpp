// Records a session: a front end around the one that runs, writing every key
// code it delivers to a file as it delivers it, one write a key, so that the
// file holds what was typed even when the program is killed. `--keys FILE`
// replays it to the same screen and data.dat.
#pragma once

#include "graphics/frontend.hpp"

#include <memory>
#include <string>

namespace frontends {

class Recording final : public gfx::Frontend {
public:
    // Creates or empties `path` for writing. On failure returns -1 and sets
    // `reason` to why.
    static int open_file(const std::string& path, std::string& reason);

    // Records what `inner` delivers into `fd` (from open_file, then owned).
    Recording(std::unique_ptr<gfx::Frontend> inner, int fd, std::string path);
    ~Recording() override;
    Recording(const Recording&) = delete;
    Recording& operator=(const Recording&) = delete;

    // Everything the seam carries goes on to the inner front end.
    std::optional<std::uint8_t> wait_key(const gfx::Surface& screen) override;
    void show_message(std::string_view text, std::string_view reason) override;
    void show_prompt(std::string_view prompt) override;
    void show_table(std::span<const gfx::RowText> rows) override;
    void show_unsaved(bool unsaved) override;

private:
    // The first failed write is told once; recording stops there, so that the
    // file stays a replayable beginning of the session.
    void stop(int error);

    std::unique_ptr<gfx::Frontend> inner_;
    int fd_;
    std::string path_;
};

}  // namespace frontends
