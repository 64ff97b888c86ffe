#include "frontends/wrappers/journal_folder.hpp"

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

std::string journal_folder(std::string& reason)
{
    // A relative XDG_STATE_HOME is to be ignored, as the base directory
    // rules say.
    const char* state = std::getenv("XDG_STATE_HOME");
    if (state && state[0] == '/')
        return std::string(state) + "/catalogue";
    const char* home = std::getenv("HOME");
    if (!home || home[0] == '\0') {
        reason = "HOME is not set";
        return {};
    }
    return std::string(home) + "/.local/state/catalogue";
}

bool make_journal_folder(const std::string& folder, std::string& reason)
{
    // Each folder from the top down; only those made here get 0700 set (the
    // umask could have taken bits), existing ones stay as their owner left them.
    for (std::size_t end = folder.find('/', 1);; end = folder.find('/', end + 1)) {
        const std::string part = folder.substr(0, end);
        if (!part.empty() && part.back() != '/') {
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
    struct stat info;
    if (stat(folder.c_str(), &info) != 0) {
        reason = folder + ": " + std::strerror(errno);
        return false;
    }
    if (!S_ISDIR(info.st_mode)) {
        reason = folder + ": " + std::strerror(ENOTDIR);
        return false;
    }
    return true;
}

std::string journal_name(std::time_t started, pid_t pid)
{
    std::tm local{};
    localtime_r(&started, &local);
    char name[64];
    std::snprintf(name, sizeof name, "%04d%02d%02d-%02d%02d%02d-%ld.keys", local.tm_year + 1900,
                  local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
                  static_cast<long>(pid));
    return name;
}

bool is_journal_name(const std::string& name)
{
    // YYYYMMDD-HHMMSS-PID.keys
    constexpr std::size_t stamp = 15;
    const std::string suffix = ".keys";
    if (name.size() < stamp + 1 + 1 + suffix.size() ||
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
        return false;
    const auto digits = [&](std::size_t from, std::size_t to) {
        return std::all_of(name.begin() + static_cast<std::ptrdiff_t>(from),
                           name.begin() + static_cast<std::ptrdiff_t>(to),
                           [](unsigned char c) { return std::isdigit(c) != 0; });
    };
    return digits(0, 8) && name[8] == '-' && digits(9, stamp) && name[stamp] == '-' &&
           digits(stamp + 1, name.size() - suffix.size());
}

std::vector<std::string> list_journals(const std::string& folder)
{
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
            if (lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode))
                found.push_back({std::move(path), info.st_mtim});
        }
        closedir(dir);
    }
    std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
        if (a.written.tv_sec != b.written.tv_sec)
            return a.written.tv_sec > b.written.tv_sec;
        if (a.written.tv_nsec != b.written.tv_nsec)
            return a.written.tv_nsec > b.written.tv_nsec;
        return a.path > b.path;
    });
    std::vector<std::string> paths;
    paths.reserve(found.size());
    for (Found& f : found)
        paths.push_back(std::move(f.path));
    return paths;
}

bool journal_held(const std::string& path)
{
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return false;
    int locked;
    do
        locked = flock(fd, LOCK_SH | LOCK_NB);
    while (locked != 0 && errno == EINTR);
    const bool held = locked != 0 && errno == EWOULDBLOCK;
    close(fd);  // and with it the shared lock taken
    return held;
}

void remove_old_journals(const std::string& folder, std::size_t keep)
{
    const std::vector<std::string> journals = list_journals(folder);
    for (std::size_t i = keep; i < journals.size(); ++i)
        if (!journal_held(journals[i]))
            unlink(journals[i].c_str());
}

}  // namespace frontends
