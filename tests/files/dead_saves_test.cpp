// What a save killed before its rename leaves: the new file's temporary
// name is hidden and of a form no user chooses, locked for as long as it
// stands, so that it can be told from a live save's.
#include "files/system_calls.hpp"
#include "files/write_file.hpp"
#include "tests/support/file_checks.hpp"
#include "tests/support/run_program.hpp"
#include "tests/support/scratch_dir.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <functional>
#include <fcntl.h>
#include <filesystem>
#include <regex>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;
using files::Rules;
using files::sys::Call;
using testing_support::names;
using testing_support::read_file;
using testing_support::write_bytes;

constexpr Rules data_rules{.in_place_fallback = true, .into_non_regular = false};

bool put(const std::string& bytes, Rules rules = data_rules)
{
    return files::replace_file("f", {bytes.data(), bytes.size()}, rules).ok;
}

// Before every call of a write: each name beside "f" must be a temporary
// name of the hidden form, and locked by the write.
struct Watch {
    std::vector<std::pair<Call, int>> conditions;
    int seen = 0;  // calls made while a temporary name stood
    std::vector<std::string> faults;
};
Watch* watch = nullptr;

int look(Call call)
{
    for (const auto& [kind, error] : watch->conditions) {
        if (kind == call)
            return error;
    }
    static const std::regex hidden(R"(\.f\.catalogue-[A-Za-z0-9]{6})");
    for (const std::string& name : names()) {
        if (name == "f")
            continue;
        ++watch->seen;
        const std::string where = std::string("before ") + files::sys::call_name(call) + ": " + name;
        if (!std::regex_match(name, hidden))
            watch->faults.push_back(where + ": not a hidden temporary name");
        const int fd = open(name.c_str(), O_RDONLY | O_CLOEXEC);
        // Made under its name where there are no unnamed files, it is
        // locked by the very next call: only the age covers that moment.
        if (fd >= 0 && call != Call::lock_new && flock(fd, LOCK_EX | LOCK_NB) == 0)
            watch->faults.push_back(where + ": not locked");
        if (fd >= 0)
            close(fd);
    }
    return 0;
}

class DeadSaves : public ::testing::Test {
protected:
    const testing_support::ScratchDir dir_{testing_support::ScratchDir::Enter::yes};
};

TEST_F(DeadSaves, ATemporaryNameIsHiddenAndLockedWhileItStands)
{
    struct Way {
        const char* what;
        bool old_file;
        std::vector<std::pair<Call, int>> conditions;
    };
    const Way ways[] = {
        {"replacing, through an unnamed file", true, {}},
        {"replacing, without unnamed files", true, {{Call::open_unnamed, EOPNOTSUPP}}},
        {"a new file, without unnamed files", false, {{Call::open_unnamed, EOPNOTSUPP}}},
        {"a new file, without hard links", false, {{Call::open_unnamed, EOPNOTSUPP}, {Call::link, EPERM}}},
    };
    for (const Way& way : ways) {
        testing_support::empty_dir(dir_.path());
        if (way.old_file)
            write_bytes("f", "old");
        Watch watching;
        watching.conditions = way.conditions;
        watch = &watching;
        files::sys::set_fault_hook(look);
        const bool saved = put("new");
        files::sys::set_fault_hook(nullptr);
        watch = nullptr;

        EXPECT_TRUE(saved) << way.what;
        EXPECT_EQ(read_file("f"), "new") << way.what;
        EXPECT_GT(watching.seen, 0) << way.what << ": the temporary name was never seen";
        EXPECT_EQ(watching.faults, std::vector<std::string>{}) << way.what;
    }
}

}  // namespace
