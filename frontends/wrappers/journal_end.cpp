/*
 * Turns a session's end into one short line of text and back, and keeps that line in a file beside
 * the journal. Reading goes from path to descriptor to text to a parsed value, and whatever fails
 * on the way yields an unknown end, not an error. Writing either leaves a complete, synced file or
 * reports a reason. Listing joins each journal with what reading its end gave.
 */
#include "frontends/wrappers/journal_end.hpp"

#include "frontends/wrappers/journal_folder.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>

namespace frontends {
namespace {

// An end file is one short line; anything longer is none.
constexpr std::size_t longest_end_file = 64;

bool take(std::string_view& text, std::string_view word)
{
    // substr cuts the length down to what is left, so a text shorter than the word just compares
    // unequal. A mismatch leaves the text as it was, so the caller can try another word at the
    // same place.
    if (text.substr(0, word.size()) != word)
        return false;
    text.remove_prefix(word.size());
    return true;
}

// The end recorded beside `journal`, when there is one of `user`'s that
// reads as an end.
std::optional<JournalEnd> read_end(const std::string& journal, uid_t user)
{
    const std::string path = journal_end_path(journal);
    // O_NOFOLLOW refuses a link under this name, and O_NONBLOCK keeps the open from waiting for a
    // writer if the name is a FIFO.
    const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    char text[longest_end_file];
    ssize_t got = -1;
    struct stat info;
    // The size must be below 64, so the buffer holds the whole file.
    if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == user &&
        info.st_size < static_cast<off_t>(sizeof text))
        got = read(fd, text, sizeof text);
    close(fd);
    if (got <= 0)
        return std::nullopt;
    return parse_journal_end({text, static_cast<std::size_t>(got)});
}

}  // namespace

std::string journal_end_path(const std::string& path) { return path + ".end"; }

std::string journal_end_line(const JournalEnd& end)
{
    return "entries " + std::to_string(end.entries) + (end.saved ? " saved\n" : " unsaved\n");
}

std::optional<JournalEnd> parse_journal_end(std::string_view text)
{
    JournalEnd end;
    if (!take(text, "entries "))
        return std::nullopt;
    // For "entries 12 unsaved\n" this reads 12 and stops at the space. A number too large for int
    // comes back as an error; a minus sign is accepted here, hence the check for negatives.
    const auto [after, error] = std::from_chars(text.data(), text.data() + text.size(), end.entries);
    if (error != std::errc() || after == text.data() || end.entries < 0)
        return std::nullopt;
    text.remove_prefix(static_cast<std::size_t>(after - text.data()));
    if (take(text, " saved\n"))
        end.saved = true;
    else if (!take(text, " unsaved\n"))
        return std::nullopt;
    if (!text.empty())
        return std::nullopt;
    return end;
}

bool write_journal_end(const std::string& path, const JournalEnd& end, std::string& reason,
                       const JournalEndCalls& calls)
{
    const std::string end_path = journal_end_path(path);
    // O_EXCL makes an end already recorded a failure, and this return comes before the unlink
    // below, so that earlier file stays.
    const int fd = open(end_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        reason = end_path + ": " + std::strerror(errno);
        return false;
    }
    fchmod(fd, 0600);  // whatever the umask
    const std::string line = journal_end_line(end);
    int error = 0;
    // A short write sets no errno, so it is reported as EIO.
    if (const ssize_t wrote = calls.write(fd, line.data(), line.size()); wrote != static_cast<ssize_t>(line.size()))
        error = wrote < 0 ? errno : EIO;
    else if (calls.sync(fd) != 0)
        error = errno;
    if (close(fd) != 0 && error == 0)
        error = errno;
    if (error != 0) {
        reason = end_path + ": " + std::strerror(error);
        unlink(end_path.c_str());  // what it holds could not be known to stand
        return false;
    }
    return true;
}

std::vector<ListedJournal> list_journals_with_ends(const std::string& folder, std::string& problem, uid_t user)
{
    std::vector<ListedJournal> listed;
    for (std::string& path : list_journals(folder, problem, user)) {
        // Must come before the move below, which empties the path.
        std::optional<JournalEnd> end = read_end(path, user);
        listed.push_back({std::move(path), end});
    }
    return listed;
}

}  // namespace frontends
