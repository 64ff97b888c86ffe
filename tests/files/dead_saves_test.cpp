// What a save killed before its rename leaves, and the next save's tidying:
// the new file's temporary name is hidden and of a form no user chooses,
// locked for as long as it stands; a save removes such names that are its
// user's, of one link, older than ten seconds and not locked, and nothing
// else.
#include "files/system_calls.hpp"
#include "files/write_file.hpp"
#include "tests/support/file_checks.hpp"
#include "tests/support/run_program.hpp"
#include "tests/support/scratch_dir.hpp"
#include "tests/support/scratch_test.hpp"
#include "tests/support/write_rules.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <ctime>
#include <functional>
#include <fcntl.h>
#include <filesystem>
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
using testing_support::data_rules;
using testing_support::names;
using testing_support::picture_rules;
using testing_support::read_file;
using testing_support::write_bytes;


bool put(const std::string& bytes, Rules rules = data_rules)
{
    return files::replace_file("f", {bytes.data(), bytes.size()}, rules).ok;
}

// Sets a file's times `seconds` back, as if written that long ago.
void age(const std::string& path, int seconds)
{
    const timespec then[2] = {{time(nullptr) - seconds, 0}, {time(nullptr) - seconds, 0}};
    utimensat(AT_FDCWD, path.c_str(), then, AT_SYMLINK_NOFOLLOW);
}

// Whether `name` is a temporary name of the hidden form for `leaf`:
// ".LEAF.catalogue-" and six letters or digits.
bool is_hidden_name_of(const std::string& name, const std::string& leaf)
{
    const std::string prefix = "." + leaf + ".catalogue-";
    return name.size() == prefix.size() + 6 && name.compare(0, prefix.size(), prefix) == 0 &&
           std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; });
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
    for (const std::string& name : names()) {
        if (name == "f")
            continue;
        ++watch->seen;
        const std::string where = std::string("before ") + files::sys::call_name(call) + ": " + name;
        if (!is_hidden_name_of(name, "f"))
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

class DeadSaves : public testing_support::InScratchDir {};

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

TEST_F(DeadSaves, ASaveRemovesWhatDeadSavesLeftAndNothingElse)
{
    struct Case {
        const char* name;
        bool removed;
        std::function<void(const std::string&)> make;
    };
    const auto left = [](mode_t mode, int seconds) {
        return [=](const std::string& name) {
            write_bytes(name, "a dead save's table");
            chmod(name.c_str(), mode);
            age(name, seconds);
        };
    };
    static int holder = -1;
    const Case cases[] = {
        {".f.catalogue-Ab3xYz", true, left(0600, 60)},
        {".f.catalogue-Ab3xY1", false, left(0600, 2)},   // young: a save may be making it
        {".f.catalogue-Ab3xY0", true, left(0644, 60)},   // killed once it had the old file's bits
        {".f.catalogue-Ab3xY2", false,
         [&](const std::string& name) {  // another name: not a save's
             left(0600, 60)(name);
             fs::create_hard_link(name, "g");
             age(name, 60);
         }},
        {".f.catalogue-Ab3xY3", false,
         [&](const std::string& name) {  // locked: its writer is at work
             left(0600, 60)(name);
             holder = open(name.c_str(), O_RDONLY | O_CLOEXEC);
             flock(holder, LOCK_EX);
         }},
        {".f.catalogue-Ab3xY4", false,
         [](const std::string& name) {
             fs::create_symlink("elsewhere", name);
             age(name, 60);
         }},
        {".f.catalogue-Ab3xY5", false,
         [](const std::string& name) {
             fs::create_directory(name);
             chmod(name.c_str(), 0600);
             age(name, 60);
         }},
        {".f.catalogue-Ab3xY", false, left(0600, 60)},     // not the form
        {".f.catalogue-Ab3xY67", false, left(0600, 60)},   // nor this
        {".f.catalogue-Ab3x-6", false, left(0600, 60)},    // nor this
        {"f.Ab3xY7", false, left(0600, 60)},               // a name a user may choose
        {".g.catalogue-Ab3xY8", false, left(0600, 60)},    // another file's
        {"f.catalogue-Ab3xY9", false, left(0600, 60)},
    };
    for (const Rules rules : {data_rules, picture_rules}) {
        testing_support::empty_dir(dir_.path());
        write_bytes("f", "old");
        std::vector<std::string> expected = {"f", "g"};
        for (const Case& c : cases) {
            c.make(c.name);
            if (!c.removed || !rules.remove_dead_saves)
                expected.push_back(c.name);
        }
        std::sort(expected.begin(), expected.end());

        EXPECT_TRUE(put("new", rules));
        EXPECT_EQ(read_file("f"), "new");
        EXPECT_EQ(names(), expected) << (rules.remove_dead_saves ? "a data file" : "a picture");
        close(std::exchange(holder, -1));
        if (rules.remove_dead_saves) {
            EXPECT_EQ(read_file(".f.catalogue-Ab3xY2"), "a dead save's table") << "a file kept is not touched";
        }
    }
}

// Another user's names are never theirs to remove, whatever else they show.
TEST_F(DeadSaves, AnotherUsersTemporaryNameStays)
{
    if (!testing_support::is_root())
        GTEST_SKIP() << "needs two users: run as root";
    write_bytes(".f.catalogue-Ab3xYz", "theirs");
    chmod(".f.catalogue-Ab3xYz", 0600);
    ASSERT_EQ(chown(".f.catalogue-Ab3xYz", testing_support::other_uid, testing_support::other_gid), 0);
    age(".f.catalogue-Ab3xYz", 60);
    EXPECT_TRUE(put("new"));
    EXPECT_EQ(names(), (std::vector<std::string>{".f.catalogue-Ab3xYz", "f"}));
}

// A save stopped just before its rename for longer than ten seconds (its new
// file aged so) while another save runs: the other leaves its file alone,
// since it is locked, and the first then finishes.
TEST_F(DeadSaves, ALiveSavesFileIsNotTakenForADeadOnes)
{
    write_bytes("f", "old");
    int ready[2], go[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(go), 0);
    static int ready_fd = -1, go_fd = -1;
    ready_fd = ready[1];
    go_fd = go[0];
    const pid_t child = fork();
    if (child == 0) {
        alarm(20);
        files::sys::set_fault_hook([](Call call) {
            if (call == Call::rename) {
                for (const std::string& name : names()) {
                    if (name != "f")
                        age(name, 60);
                }
                char byte = 'r';
                if (write(ready_fd, &byte, 1) != 1 || read(go_fd, &byte, 1) != 1)
                    _exit(3);
            }
            return 0;
        });
        _exit(put("from the stopped save") ? 0 : 1);
    }
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    EXPECT_EQ(names().size(), 2u) << "the stopped save's temporary name";
    EXPECT_TRUE(put("from the other save"));
    EXPECT_EQ(names().size(), 2u) << "left alone";
    ASSERT_EQ(write(go[1], &byte, 1), 1);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the stopped save went through";
    EXPECT_EQ(read_file("f"), "from the stopped save");
    EXPECT_EQ(names(), std::vector<std::string>{"f"});
    for (const int fd : {ready[0], ready[1], go[0], go[1]})
        close(fd);
}

}  // namespace
