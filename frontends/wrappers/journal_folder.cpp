/*
 * Finds, names, lists and prunes the journals of window sessions. Listing first checks the
 * folder's owner and mode, then filters its entries by name, type and owner and sorts them by last
 * write. Pruning takes that list with the recorded ends, picks indices from it without touching
 * the disk, and then removes each pick only if its lock can be had. The flock on a journal is the
 * state shared with running sessions: both the removal and the question whether a journal is held
 * rest on it.
 */
#include "frontends/wrappers/journal_folder.hpp"

#include "files/system_calls.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace frontends {
namespace {

std::string belongs_to_another(const std::string& path) { return path + " belongs to another user"; }

// The folder `part` lies in: what comes before its last slash.
std::string parent_of(const std::string& part)
{
    // "/a/b" gives "/a", "/a" gives "/", and a bare "a" gives ".".
    const std::size_t slash = part.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : part.substr(0, slash);
}

// A lock taken without waiting, tried again when a signal broke it off.
int lock_now(int fd, int operation)
{
    // On failure errno is left for the caller: journal_held tells a lock held elsewhere from other
    // errors by it.
    int locked;
    do
        locked = files::sys::flock(files::sys::Call::lock_journal, fd, operation | LOCK_NB);
    while (locked != 0 && errno == EINTR);
    return locked;
}

// Removes `path` and its end file when `user`'s and no session holds it: the
// end file first, so that a removal cut short leaves at worst a journal
// whose end is unknown, never an end without its journal.
void remove_journal(const std::string& path, uid_t user)
{
    const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return;
    struct stat info;
    // The checks are made on the open descriptor, so they concern the very file that gets locked.
    // The lock comes last and is not waited for: a journal in use is simply left for a later
    // pruning.
    if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == user && lock_now(fd, LOCK_EX) == 0) {
        const std::string end = journal_end_path(path);
        struct stat end_info;
        if (lstat(end.c_str(), &end_info) == 0 && end_info.st_uid == user)
            unlink(end.c_str());
        unlink(path.c_str());
    }
    close(fd);  // and with it the lock
}

}  // namespace

std::string journal_folder(std::string& reason)
{
    // A relative XDG_STATE_HOME is to be ignored, as the base directory
    // rules say.
    const char* state = std::getenv("XDG_STATE_HOME");
    // An unset, empty or relative value falls through to HOME.
    if (state && state[0] == '/')
        return std::string(state) + "/catalogue";
    const char* home = std::getenv("HOME");
    if (!home || home[0] == '\0') {
        reason = "HOME is not set";
        return {};
    }
    return std::string(home) + "/.local/state/catalogue";
}

bool make_journal_folder(const std::string& folder, std::string& reason, uid_t user)
{
    // Each folder from the top down. A missing one is made only inside a
    // folder of the user's own, and only those made here get 0700 set (the
    // umask could have taken bits); existing ones stay as their owner left them.
    for (std::size_t end = folder.find('/', 1);; end = folder.find('/', end + 1)) {
        // For "/home/u/x" the parts are "/home", "/home/u" and, once no slash is left, the whole
        // path. A doubled or trailing slash gives a part ending in '/', which is skipped because
        // the same folder was handled a step before.
        const std::string part = folder.substr(0, end);
        struct stat info;
        if (!part.empty() && part.back() != '/' && stat(part.c_str(), &info) != 0) {
            if (errno != ENOENT) {
                reason = part + ": " + std::strerror(errno);
                return false;
            }
            // If the parent cannot be examined, mkdir is still tried and its own error becomes the
            // reason.
            const std::string parent = parent_of(part);
            if (stat(parent.c_str(), &info) == 0 && info.st_uid != user) {
                reason = belongs_to_another(parent);
                return false;
            }
            // EEXIST means that someone else made the folder since the stat above. That is no
            // failure here; for the last folder the closing check decides on owner and mode.
            if (mkdir(part.c_str(), 0700) == 0) {
                chmod(part.c_str(), 0700);
            } else if (errno != EEXIST) {
                reason = part + ": " + std::strerror(errno);
                return false;
            }
        }
        if (end == std::string::npos)
            break;
    }
    return journal_folder_trusted(folder, reason, user);
}

bool journal_folder_trusted(const std::string& folder, std::string& reason, uid_t user)
{
    // stat follows links, so where the folder is a link, the owner and mode checked are those of
    // its target.
    struct stat info;
    if (stat(folder.c_str(), &info) != 0) {
        reason = folder + ": " + std::strerror(errno);
        return false;
    }
    if (!S_ISDIR(info.st_mode)) {
        reason = folder + ": " + std::strerror(ENOTDIR);
        return false;
    }
    if (info.st_uid != user) {
        reason = belongs_to_another(folder);
        return false;
    }
    if ((info.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        reason = folder + " can be written by others";
        return false;
    }
    return true;
}

std::string journal_name(std::time_t started, pid_t pid, unsigned counter)
{
    std::tm local{};
    localtime_r(&started, &local);
    char name[80];
    // A start at 14:07:09 on 5 March 2024 in process 812 gives "20240305-140709-812.keys", and
    // with counter 2 "20240305-140709-812-2.keys". tm counts years from 1900 and months from 0.
    int length = std::snprintf(name, sizeof name, "%04d%02d%02d-%02d%02d%02d-%ld", local.tm_year + 1900,
                               local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
                               static_cast<long>(pid));
    if (counter != 0)
        length += std::snprintf(name + length, sizeof name - static_cast<std::size_t>(length), "-%u", counter);
    std::snprintf(name + length, sizeof name - static_cast<std::size_t>(length), ".keys");
    return name;
}

bool is_journal_name(const std::string& name)
{
    // YYYYMMDD-HHMMSS-PID.keys or YYYYMMDD-HHMMSS-PID-N.keys
    constexpr std::size_t stamp = 15;
    const std::string suffix = ".keys";
    // The shortest name has the 15 characters of the stamp, a dash, one digit and the suffix, 22
    // in all. Checking this first keeps the fixed indices below in range. End files drop out here
    // too, since they end in ".end".
    if (name.size() < stamp + 1 + 1 + suffix.size() ||
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
        return false;
    const auto digits = [&](std::size_t from, std::size_t to) {
        // all_of holds for an empty range, so from < to is what rejects a missing number, as in
        // "20240305-140709-.keys". Only digits are asked for: a month of 99 would pass.
        return from < to && std::all_of(name.begin() + static_cast<std::ptrdiff_t>(from),
                                         name.begin() + static_cast<std::ptrdiff_t>(to),
                                         [](unsigned char c) { return std::isdigit(c) != 0; });
    };
    const std::size_t numbers_end = name.size() - suffix.size();
    // Looks for a second dash after the process id. In "20240305-140709-812-2.keys" it is at 19
    // and the suffix starts at 21, so 16 to 18 and 20 must be digits.
    const std::size_t dash = name.find('-', stamp + 1);
    const bool numbers = dash == std::string::npos || dash > numbers_end
                             ? digits(stamp + 1, numbers_end)
                             : digits(stamp + 1, dash) && digits(dash + 1, numbers_end);
    return digits(0, 8) && name[8] == '-' && digits(9, stamp) && name[stamp] == '-' && numbers;
}

std::vector<std::string> list_journals(const std::string& folder, std::string& problem, uid_t user)
{
    problem.clear();
    struct stat folder_info;
    // A folder not made yet is the normal state before the first journal, so it gives an empty
    // list and no problem.
    if (stat(folder.c_str(), &folder_info) != 0 && errno == ENOENT)
        return {};
    if (!journal_folder_trusted(folder, problem, user))
        return {};
    struct Found {
        std::string path;
        timespec written;
    };
    std::vector<Found> found;
    if (DIR* dir = opendir(folder.c_str())) {
        while (const dirent* entry = readdir(dir)) {
            const std::string name = entry->d_name;
            if (!is_journal_name(name))
                continue;
            std::string path = folder + "/" + name;
            struct stat info;
            // lstat does not follow links, so a link with a journal's name is passed over, as is a
            // file that vanished since readdir.
            if (lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
                continue;
            if (info.st_uid != user) {
                // Only the first such file is named; the loop goes on, so the user's own journals
                // are still listed.
                if (problem.empty())
                    problem = belongs_to_another(path);
                continue;
            }
            found.push_back({std::move(path), info.st_mtim});
        }
        closedir(dir);
    }
    std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
        if (a.written.tv_sec != b.written.tv_sec)
            return a.written.tv_sec > b.written.tv_sec;
        if (a.written.tv_nsec != b.written.tv_nsec)
            return a.written.tv_nsec > b.written.tv_nsec;
        // Names begin with the start time, so between equal write times the later start comes
        // first. Paths in one folder differ, which makes the order complete.
        return a.path > b.path;
    });
    std::vector<std::string> paths;
    paths.reserve(found.size());
    for (Found& f : found)
        paths.push_back(std::move(f.path));
    return paths;
}

std::vector<std::string> list_journals(const std::string& folder, uid_t user)
{
    std::string problem;
    return list_journals(folder, problem, user);
}

std::vector<std::size_t> journals_to_remove(std::span<const ListedJournal> newest_first, std::size_t keep)
{
    // The size stands for "none found" and also ends the search at the first hit. If no end tells
    // of entries, it stays the size, and every journal with an unknown end is then spared below.
    std::size_t newest_with_entries = newest_first.size();
    for (std::size_t i = 0; i < newest_first.size() && newest_with_entries == newest_first.size(); ++i)
        if (newest_first[i].end && newest_first[i].end->entries > 0)
            newest_with_entries = i;
    std::vector<std::size_t> removed;
    // With keep 2 and the ends 0, unknown, unknown, 5, 7, the newest with entries is index 3.
    // Index 2 stays because it might have had entries, 3 stays as the newest known, and only 4 is
    // removed. A list no longer than keep gives nothing.
    for (std::size_t i = keep; i < newest_first.size(); ++i) {
        const bool may_be_newest_with_entries =
            i == newest_with_entries || (!newest_first[i].end && i < newest_with_entries);
        if (!may_be_newest_with_entries)
            removed.push_back(i);
    }
    return removed;
}

bool journal_held(const std::string& path)
{
    const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    // A shared lock is enough to collide with a session's exclusive one, while two callers asking
    // at once do not take each other for a session. errno is read before close can change it.
    const bool held = lock_now(fd, LOCK_SH) != 0 && errno == EWOULDBLOCK;
    close(fd);  // and with it the shared lock taken
    return held;
}

void remove_old_journals(const std::string& folder, std::size_t keep, uid_t user)
{
    std::string problem;  // said where the session's journal is made
    // A folder that fails the checks gives an empty list, so nothing in it is removed.
    const std::vector<ListedJournal> journals = list_journals_with_ends(folder, problem, user);
    for (const std::size_t i : journals_to_remove(journals, keep))
        remove_journal(journals[i].path, user);
}

}  // namespace frontends
