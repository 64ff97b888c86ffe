// A test fixture that runs each test in a fresh scratch directory of its own,
// the current directory while the test runs: for the tests of what stands on
// disk after a write.
#pragma once

#include "tests/support/scratch_dir.hpp"

#include <gtest/gtest.h>

namespace testing_support {

class InScratchDir : public ::testing::Test {
protected:
    const ScratchDir dir_{ScratchDir::Enter::yes};
};

}  // namespace testing_support
