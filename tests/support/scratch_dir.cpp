/*
 * Makes uniquely named directories and deletes them with their contents; ScratchDir ties both
 * steps to an object's lifetime and can make the directory current, which affects the whole
 * process.
 */
#include "tests/support/scratch_dir.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>

namespace testing_support {

std::string make_scratch_dir(ScratchPlace place, const char* prefix)
{
    const char* tmpdir = std::getenv("TMPDIR");
    std::string base = tmpdir && *tmpdir ? tmpdir : "/tmp";
    if (place == ScratchPlace::memory && access("/dev/shm", W_OK) == 0)
        base = "/dev/shm";
    std::string pattern = base + "/" + prefix + "-XXXXXX";
    // mkdtemp replaces the X's in place, so `pattern` then holds the real name.
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot make a scratch directory in " + base + ": " +
                                 std::strerror(errno));
    return pattern;
}

void remove_tree(const std::string& path)
{
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
}

ScratchDir::ScratchDir(Enter enter)
    : path_(make_scratch_dir())
{
    if (enter == Enter::no)
        return;
    left_ = std::filesystem::current_path().string();
    if (chdir(path_.c_str()) != 0) {
        // Saved first, as remove_tree may change errno; the removal happens here because a
        // constructor that throws gets no destructor call.
        const int error = errno;
        remove_tree(path_);
        throw std::runtime_error("cannot enter " + path_ + ": " + std::strerror(error));
    }
}

ScratchDir::~ScratchDir()
{
    if (!left_.empty() && chdir(left_.c_str()) != 0)
        std::fprintf(stderr, "cannot return to %s: %s\n", left_.c_str(), std::strerror(errno));
    // Deleting entries needs write and search rights on the directory, which a test may have taken
    // away.
    chmod(path_.c_str(), 0700);
    remove_tree(path_);
}

}  // namespace testing_support
