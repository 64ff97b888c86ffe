// Replays every kept session (its failing calls, then its keys): the
// fuzzer's seeds and the inputs it once broke the program with, through the
// fuzzer's own checks. The save_* seeds fail one system call of a save, one
// for each step of writing data.dat, in place too (save_in_place_write_only:
// a data.dat the user may write but not read, whose old bytes could not be
// put back, so it is not written over).
#include "tests/fuzz/session_check.hpp"
#include "tests/support/case_names.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::vector<std::string> kept_sessions()
{
    std::vector<std::string> names;
    for (const char* dir : {"corpus", "regressions"}) {
        const fs::path path = fs::path(CATALOGUE_SOURCE_DIR) / "tests/fuzz" / dir;
        for (const fs::directory_entry& e : fs::directory_iterator(path))
            if (e.is_regular_file() && e.path().filename().string()[0] != '.')
                names.push_back(std::string(dir) + "/" + e.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

class KeptSession : public ::testing::TestWithParam<std::string> {
protected:
    static void SetUpTestSuite() { session_check::use_scratch_directory(); }
};

TEST_P(KeptSession, KeepsTheTableSound)
{
    const fs::path path = fs::path(CATALOGUE_SOURCE_DIR) / "tests/fuzz" / GetParam();
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in) << path;
    const std::string keys{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    EXPECT_EQ(session_check::run(reinterpret_cast<const std::uint8_t*>(keys.data()), keys.size()), "");
}

std::string test_name(const ::testing::TestParamInfo<std::string>& info)
{
    return test_support::case_name(info.param);
}

INSTANTIATE_TEST_SUITE_P(Kept, KeptSession, ::testing::ValuesIn(kept_sessions()), test_name);

}  // namespace
