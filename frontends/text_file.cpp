/*
 * Wraps a front end in a TextImport, and moves whole texts between strings and paths. Reading and
 * writing report failure alike, by returning false with a message in `reason`, which success
 * leaves untouched.
 */
#include "frontends/text_file.hpp"

#include "files/unique_fd.hpp"
#include "files/write_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace frontends {
namespace {

// More than a table's text could ever be: a file this large is no table.
constexpr std::size_t largest_file = 64u << 20;

}  // namespace

std::unique_ptr<gfx::Frontend> with_text_files(std::unique_ptr<gfx::Frontend> inner, bool import,
                                               std::string text, const std::string& name,
                                               const TextImport*& kept)
{
    auto wrapped = import ? std::make_unique<TextImport>(std::move(inner), std::move(text), name)
                          : std::make_unique<TextImport>(std::move(inner));
    // Borrowed from the object the result owns, and taken before the return moves that ownership
    // out: `kept` dangles once the returned front end is destroyed.
    kept = wrapped.get();
    return wrapped;
}

bool read_text_file(const std::string& path, std::string& text, std::string& reason)
{
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        reason = std::strerror(errno);
        return false;
    }
    const files::UniqueFd owned(fd);
    struct stat st {};
    // Opening a directory read-only succeeds, so it is turned away here, before `text` is cleared.
    if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        reason = std::strerror(EISDIR);
        return false;
    }
    text.clear();
    char buffer[1 << 16];
    for (;;) {
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            reason = std::strerror(errno);
            return false;
        }
        if (got == 0)
            return true;
        // Checked before appending, so `text` never outgrows the limit: exactly 67108864 bytes
        // pass, one more fails. After a failure here `text` still holds the part already read.
        if (text.size() + static_cast<std::size_t>(got) > largest_file) {
            reason = "larger than 64 MiB";
            return false;
        }
        text.append(buffer, static_cast<std::size_t>(got));
    }
}

bool write_text_file(const std::string& path, const std::string& text, std::string& reason)
{
    constexpr files::Rules rules{.in_place_fallback = false, .into_non_regular = true};
    const files::Outcome written = files::replace_file(path.c_str(), text, rules);
    if (!written.ok)
        reason = written.reason();
    return written.ok;
}

}  // namespace frontends
