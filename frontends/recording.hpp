// Records a session: a front end around the one that runs, writing every key
// code it delivers to a file as it delivers it, one write a key, so that the
// file holds what was typed even when the program is killed. `--keys FILE`
// replays it to the same screen and data.dat.
#pragma once

#include "frontends/wrapped_frontend.hpp"

#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace frontends {

class Recording final : public WrappedFrontend {
public:
    // Creates or empties `path` for writing. On failure returns -1 and sets
    // `reason` to why.
    static int open_file(const std::string& path, std::string& reason);

    // Records what `inner` delivers into `fd` (from open_file, then owned).
    Recording(std::unique_ptr<gfx::Frontend> inner, int fd, std::string path);
    ~Recording() override;
    Recording(const Recording&) = delete;
    Recording& operator=(const Recording&) = delete;

    // Keys the program read before the window's own (a session brought
    // back): the file starts with them.
    void begin_with(std::span<const std::uint8_t> keys);

    std::optional<std::uint8_t> wait_key(const gfx::Surface& screen) override;

private:
    // The first failed write is told once; recording stops there, so that the
    // file stays a replayable beginning of the session.
    void stop(int error);

    int fd_;
    std::string path_;
};

}  // namespace frontends
