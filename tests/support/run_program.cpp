#include "tests/support/run_program.hpp"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

namespace testing_support {

std::string read_file(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

std::string make_scratch_dir()
{
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/catalogue-test-XXXXXX";
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    return pattern;
}

void remove_tree(const std::string& path)
{
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
}

RunResult run_catalogue(const std::vector<std::string>& args, const std::string& input,
                        const std::string& directory)
{
    const std::string scratch = make_scratch_dir();
    const std::string in_path = scratch + "/in", out_path = scratch + "/out",
                      err_path = scratch + "/err";
    std::ofstream(in_path, std::ios::binary) << input;

    const pid_t child = fork();
    if (child == 0) {
        if (!std::freopen(in_path.c_str(), "rb", stdin) ||
            !std::freopen(out_path.c_str(), "wb", stdout) ||
            !std::freopen(err_path.c_str(), "wb", stderr) || chdir(directory.c_str()) != 0)
            _exit(127);
        std::vector<char*> argv;
        std::string program = CATALOGUE_EXECUTABLE;
        argv.push_back(program.data());
        std::vector<std::string> copies(args);
        for (auto& a : copies)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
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
