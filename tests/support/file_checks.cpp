/*
 * Helpers over POSIX and std::filesystem for tests that inspect files, run code in a forked child
 * or lower the file size limit for a scope. The limit and the SIGXFSZ handler belong to the whole
 * process, so the scope object saves both and puts them back.
 */
#include "tests/support/file_checks.hpp"

#include "tests/support/scratch_dir.hpp"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>

namespace testing_support {

namespace fs = std::filesystem;

std::vector<std::string> names(const std::string& where)
{
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(where))
        out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

void empty_dir(const std::string& where)
{
    chmod(where.c_str(), 0700);
    // The names are collected before the first removal, so the directory does not change under its
    // own iterator.
    for (const std::string& name : names(where))
        remove_tree(where + "/" + name);
}

void write_bytes(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

mode_t mode_of(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

struct stat stat_of(const std::string& path)
{
    struct stat info {};
    lstat(path.c_str(), &info);
    return info;
}

int in_child(const std::function<int()>& body, bool as_other_user, unsigned limit_s)
{
    // Output still buffered here would be copied into the child and could appear twice.
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        alarm(limit_s);
        // The group changes first, because setgid would be refused once setuid has given up root.
        if (as_other_user && is_root() && (setgid(other_gid) != 0 || setuid(other_uid) != 0))
            _exit(101);
        _exit(body());
    }
    int status = 0;
    waitpid(child, &status, 0);
    // A child ended by the alarm (SIGALRM, 14) gives 142.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

FileSizeLimit::FileSizeLimit(unsigned long bytes, Signal signal)
{
    rlimit limit;
    getrlimit(RLIMIT_FSIZE, &limit);
    old_soft_ = limit.rlim_cur;
    old_handler_ = std::signal(SIGXFSZ, signal == signal_ignored ? SIG_IGN : SIG_DFL);
    // Only the soft limit moves; the hard one stays, so the destructor may raise it again without
    // root.
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
}

FileSizeLimit::~FileSizeLimit()
{
    rlimit limit;
    getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = old_soft_;
    setrlimit(RLIMIT_FSIZE, &limit);
    std::signal(SIGXFSZ, old_handler_);
}

}  // namespace testing_support
