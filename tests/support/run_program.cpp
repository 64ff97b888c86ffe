/*
 * Runs the catalogue executable in a child process and hands back its exit status and output.
 * run_catalogue puts the input in a scratch file, lets start_catalogue fork and exec, waits, and
 * reads both output files before it deletes them. Because files are used instead of pipes, a child
 * that prints a lot cannot block on a parent that is only waiting.
 */
#include "tests/support/run_program.hpp"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>

namespace testing_support {

std::string read_file(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

pid_t start_catalogue(const std::vector<std::string>& args, const std::string& directory,
                      const std::string& in_path, const std::string& out_path,
                      const std::string& err_path, const std::vector<std::string>& unset,
                      const std::vector<int>& closed)
{
    // Everything the child needs is made before the fork.
    std::string program = CATALOGUE_EXECUTABLE;
    // execv takes non-const pointers, so argv points into these copies, which must not change
    // afterwards.
    std::vector<std::string> copies(args);
    std::vector<char*> argv{program.data()};
    for (auto& a : copies)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        // Redirected before chdir, so relative file paths still resolve against the caller's
        // directory.
        if (!std::freopen(in_path.c_str(), "rb", stdin) ||
            !std::freopen(out_path.c_str(), "wb", stdout) ||
            !std::freopen(err_path.c_str(), "wb", stderr) || chdir(directory.c_str()) != 0)
            _exit(127);
        for (const std::string& name : unset)
            unsetenv(name.c_str());
        // Closed after the redirection, which would otherwise open these descriptors again.
        for (const int fd : closed)
            close(fd);
        execv(program.c_str(), argv.data());
        // _exit skips the exit handlers and buffered output inherited from the parent.
        _exit(127);
    }
    return child;
}

RunResult run_catalogue(const std::vector<std::string>& args, const std::string& input,
                        const std::string& directory, const std::vector<std::string>& unset,
                        const std::vector<int>& closed)
{
    const std::string scratch = make_scratch_dir();
    const std::string in_path = scratch + "/in", out_path = scratch + "/out",
                      err_path = scratch + "/err";
    // The temporary stream closes at the end of this statement, so the child finds the whole
    // input.
    std::ofstream(in_path, std::ios::binary) << input;

    const pid_t child = start_catalogue(args, directory, in_path, out_path, err_path, unset, closed);
    int wstatus = 0;
    waitpid(child, &wstatus, 0);
    RunResult result;
    result.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
    result.out = read_file(out_path);
    result.err = read_file(err_path);
    remove_tree(scratch);
    return result;
}

}  // namespace testing_support
