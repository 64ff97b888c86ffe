// What tests of files look at and set up: the names in a directory, a file's
// bytes and bits, another user, a child process, a file size limit.
#pragma once

#include <functional>
#include <string>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>
#include <vector>

namespace testing_support {

// The names in directory `where`, sorted: a temporary file left behind
// shows here.
std::vector<std::string> names(const std::string& where = ".");
// Removes everything in directory `where` (made writable first).
void empty_dir(const std::string& where);
void write_bytes(const std::string& path, const std::string& bytes);
// The permission bits, or 0 when there is no such file.
mode_t mode_of(const std::string& path);
// What lstat says of `path` (all zero when there is no such file).
struct stat stat_of(const std::string& path);

// The user a test hands files to, and becomes, to be someone else than the
// owner of its directory: root gives up its rights; others stay who they are.
constexpr uid_t other_uid = 65534;
constexpr gid_t other_gid = 65534;
inline bool is_root()
{
    return geteuid() == 0;
}

// Runs `body` in a child process and returns its exit status (128 + the
// signal if one ended it; the child is stopped after `limit_s` seconds);
// `as_other_user`: the child becomes other_uid first when root.
int in_child(const std::function<int()>& body, bool as_other_user = false, unsigned limit_s = 30);

// A file size limit (ulimit -f) while it lives, with SIGXFSZ ignored as
// the program ignores it (a write past it fails with EFBIG), or left to
// kill, as a shell leaves it for the programs it starts.
class FileSizeLimit {
public:
    enum Signal { signal_ignored, signal_default };
    explicit FileSizeLimit(unsigned long bytes, Signal signal = signal_ignored);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    unsigned long old_soft_;
    void (*old_handler_)(int);
};

}  // namespace testing_support
