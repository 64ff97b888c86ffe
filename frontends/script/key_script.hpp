// The headless front end: keys come from a file or a pipe, one byte one key
// code, in order; nothing is shown. When the bytes run out no key will come
// again.
#pragma once

#include "files/unique_fd.hpp"
#include "seam/frontend.hpp"

#include <array>
#include <cstddef>
#include <string>

namespace frontends {

class KeyScript final : public gfx::Frontend {
public:
    explicit KeyScript(files::UniqueFd fd) : fd_(std::move(fd)) {}

    // Opens `path` ("-" is standard input). On failure holds none and sets
    // `reason` to why.
    static files::UniqueFd open_source(const std::string& path, std::string& reason);

    std::optional<std::uint8_t> wait_key(const gfx::Surface& screen) override;
    // Whether the keys ended by a read that failed (said on standard error)
    // rather than at the end of the file.
    bool read_failed() const { return read_failed_; }
    // What the keys are read from.
    int fd() const { return fd_.get(); }

private:
    files::UniqueFd fd_;
    std::array<unsigned char, 4096> buffer_{};
    std::size_t next_ = 0, end_ = 0;
    bool ended_ = false;
    bool read_failed_ = false;
};

}  // namespace frontends
