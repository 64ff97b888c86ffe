// Scratch directories for tests: a fixture that runs each test in one of its
// own, and a part of a fixture that keeps the files of the program it runs.
#pragma once

#include "tests/support/scratch_dir.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace testing_support {

// Each test in a fresh scratch directory, the current directory while the
// test runs: for the tests of what stands on disk after a write.
class InScratchDir : public ::testing::Test {
protected:
    const ScratchDir dir_{ScratchDir::Enter::yes};
};

// A scratch directory (not entered) for the files of a program a test runs,
// named by path() and written by write(); a fixture derives from it beside
// its test class.
class ScratchFiles {
protected:
    std::string path(const std::string& name) const { return dir_.path(name); }
    void write(const std::string& name, const std::string& bytes) const
    {
        std::ofstream(path(name), std::ios::binary) << bytes;
    }
    const ScratchDir dir_;
};

}  // namespace testing_support
