// Runs the built catalogue executable as a user would, in a directory of the
// test's choosing, and captures what it says.
#pragma once

#include <string>
#include <vector>

namespace testing_support {

struct RunResult {
    int status = -1;  // exit status, or -1 when killed by a signal
    std::string out, err;
};

// Runs `catalogue ARGS...` in `directory` with `input` on standard input.
RunResult run_catalogue(const std::vector<std::string>& args, const std::string& input = "",
                        const std::string& directory = ".");

// A fresh empty directory under the test temporary folder; removed by the
// caller with remove_tree.
std::string make_scratch_dir();
void remove_tree(const std::string& path);

std::string read_file(const std::string& path);

}  // namespace testing_support
