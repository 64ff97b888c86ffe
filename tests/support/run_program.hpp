// Runs the built catalogue executable as a user would, in a directory of the
// test's choosing, and captures what it says.
#pragma once

#include "tests/support/scratch_dir.hpp"

#include <sys/types.h>

#include <string>
#include <vector>

namespace testing_support {

struct RunResult {
    int status = -1;  // exit status, or -1 when killed by a signal
    std::string out, err;
};

// Runs `catalogue ARGS...` in `directory` with `input` on standard input,
// with the environment variables named in `unset` removed and the standard
// descriptors in `closed` (0, 1, 2) closed.
RunResult run_catalogue(const std::vector<std::string>& args, const std::string& input = "",
                        const std::string& directory = ".",
                        const std::vector<std::string>& unset = {},
                        const std::vector<int>& closed = {});

// Starts `catalogue ARGS...` in `directory`, its standard input read from
// `in_path` and its output and error written to `out_path` and `err_path`,
// with the environment variables named in `unset` removed and the standard
// descriptors in `closed` closed, and returns at once with its process id;
// it ends with status 127 when it cannot be started so.
pid_t start_catalogue(const std::vector<std::string>& args, const std::string& directory,
                      const std::string& in_path, const std::string& out_path,
                      const std::string& err_path, const std::vector<std::string>& unset = {},
                      const std::vector<int>& closed = {});

std::string read_file(const std::string& path);

}  // namespace testing_support
