// Records a session: a front end around the one that runs, writing every key
// code it delivers to a file as it delivers it, one write a key, so that the
// file holds what was typed even when the program is killed. `--keys FILE`
// replays it to the same screen and data.dat.
#pragma once

#include "files/named_file.hpp"
#include "frontends/wrappers/wrapped_frontend.hpp"

#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace frontends {

// The file a session is to be recorded into, opened before any front end so
// that one that cannot be written is bad usage, and emptied only once the
// session starts, so that a run that does not start leaves it as it was.
class RecordFile {
public:
    // Opens `path` for writing, creating it where missing: links followed
    // as for data.dat (one another user planted in a sticky directory is
    // refused), a new or regular file only where its folder may be written,
    // a FIFO only when someone reads it. On failure returns false with
    // `reason` set.
    bool open(const std::string& path, std::string& reason);
    // Whether the file open at `fd` is this one.
    bool is_open_at(int fd) const;
    // For a run that does not start: removes the file if it was made for it.
    void discard() const;

private:
    friend class Recording;
    files::NamedFile file_;
    std::string path_;
};

class Recording final : public WrappedFrontend {
public:
    // Records what `inner` delivers into `file`, which it empties first.
    Recording(std::unique_ptr<gfx::Frontend> inner, RecordFile file);

    // Keys the program read before the window's own (a session brought
    // back): the file starts with them.
    void begin_with(std::span<const std::uint8_t> keys);

    std::optional<std::uint8_t> wait_key(const gfx::Surface& screen) override;

private:
    // The first failed write is told once; recording stops there, so that the
    // file stays a replayable beginning of the session.
    void stop(int error);

    files::UniqueFd fd_;
    std::string path_;
    int failed_to_empty_ = 0;  // the errno, told with the first key
};

}  // namespace frontends
