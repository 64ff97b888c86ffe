/*
 * Loops over partial and interrupted writes until the span is empty, and turns errno into a
 * writing-stage Outcome.
 */
#include "files/descriptor.hpp"

#include "files/system_calls.hpp"

#include <cerrno>

namespace files {

Outcome write_all(int fd, std::span<const char> bytes)
{
    while (!bytes.empty()) {
        const ssize_t done = sys::write(fd, bytes.data(), bytes.size());
        if (done < 0 && errno == EINTR)
            continue;
        if (done < 0)
            return failed(Stage::writing, errno);
        // A write that takes nothing would be asked again for ever.
        if (done == 0)
            return failed(Stage::writing, ENOSPC);
        bytes = bytes.subspan(static_cast<std::size_t>(done));
    }
    return succeeded();
}

Outcome close_checked(int fd)
{
    // EINTR counts as closed: Linux has already released the descriptor, and closing again could
    // hit a reused number.
    if (sys::close(fd) != 0 && errno != EINTR)
        return failed(Stage::writing, errno);
    return succeeded();
}

}  // namespace files
