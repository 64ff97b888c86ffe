// Names for the cases of a parameterized test, made from what each case says
// it is, so that `ctest -R` and `--gtest_filter` can pick one. GoogleTest
// would otherwise name a case by its index and print its bytes.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <string_view>

namespace test_support {

// `what` with every character that may not stand in a test's name made '_'.
inline std::string case_name(std::string_view what)
{
    std::string name(what);
    for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch)))
            ch = '_';
    return name;
}

// For INSTANTIATE_TEST_SUITE_P over cases that carry a `what`.
struct NamedByWhat {
    template <typename Case>
    std::string operator()(const testing::TestParamInfo<Case>& info) const
    {
        return case_name(info.param.what);
    }
};

}  // namespace test_support
