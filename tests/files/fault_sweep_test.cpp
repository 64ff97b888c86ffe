// Every system call of a write fails in turn, on each way a file is written:
// after each failure the old file is there byte for byte (but for the
// directory's sync, which comes after the rename, and the close after the
// sync of a file written in place), the stage is the one the
// user is told, no temporary file is left, and the next write succeeds; a
// failure in removing what a dead save left fails nothing. A process killed
// at any call leaves the old file or the new one, and a name of its own (of
// the hidden form) only between naming the new file and renaming it over.
#include "files/write_file.hpp"
#include "tests/support/faults.hpp"
#include "tests/support/file_checks.hpp"
#include "tests/support/run_program.hpp"
#include "tests/support/scratch_dir.hpp"
#include "tests/support/write_rules.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

using files::Outcome;
using files::Stage;
using files::sys::Call;
using testing_support::Faults;
using testing_support::data_rules;
using testing_support::names;
using testing_support::read_file;
using testing_support::write_bytes;

const std::string old_bytes = "old table\r\n";
const std::string new_bytes(3000, 'n');

// One way through a write.
struct Way {
    const char* what;
    bool old_file;                                  // "f" stands there before
    std::vector<std::pair<Call, int>> conditions;   // calls that always fail, making the way
    bool numbered = false;                          // a new numbered file
};

const Way ways[] = {
    {"replacing, through an unnamed file", true, {}},
    {"replacing, through a temporary name", true, {{Call::open_unnamed, EOPNOTSUPP}}},
    {"a new file, unnamed", false, {}},
    {"a new file, through a temporary name", false, {{Call::open_unnamed, EOPNOTSUPP}}},
    {"in place", true, {{Call::open_unnamed, EACCES}}},
    {"in place, for a directory without unnamed files", true,
     {{Call::open_unnamed, EOPNOTSUPP}, {Call::open_named, EACCES}}},
    {"in place, for a directory without inodes left", true, {{Call::open_unnamed, ENOSPC}}},
    {"in place, for an owner that cannot be kept", true, {{Call::chown, EPERM}}},
    {"in place, for a rename refused", true, {{Call::rename, EPERM}}},
    {"replacing, without hard links", true, {{Call::open_unnamed, EOPNOTSUPP}, {Call::link, EPERM}}},
    {"a new file, without hard links", false, {{Call::open_unnamed, EOPNOTSUPP}, {Call::link, EPERM}}},
    {"a numbered file", false, {}, true},
    {"a numbered file through a temporary name", false, {{Call::open_unnamed, EOPNOTSUPP}}, true},
};

void numbered(unsigned number, std::span<char> name)
{
    std::snprintf(name.data(), name.size(), "n%u", number);
}

Outcome write_the_way(const Way& way)
{
    if (way.numbered) {
        char name[16];
        return files::create_first_free(numbered, name, {new_bytes.data(), new_bytes.size()});
    }
    return files::replace_file("f", {new_bytes.data(), new_bytes.size()}, data_rules);
}

// What a dead save left beside "f", for the next write to remove.
constexpr char dead_save[] = ".f.catalogue-dead00";

// `dead`: with what a dead save left beside the file.
void prepare(const Way& way, const testing_support::ScratchDir& dir, bool dead = false)
{
    testing_support::empty_dir(dir.path());
    if (way.old_file) {
        write_bytes("f", old_bytes);
        chmod("f", 0640);
    }
    if (way.numbered)
        write_bytes("n1", old_bytes);  // a name taken: the next one is tried
    if (dead && !way.numbered) {
        write_bytes(dead_save, "dead");
        chmod(dead_save, 0600);
        const timespec then[2] = {{time(nullptr) - 60, 0}, {time(nullptr) - 60, 0}};
        utimensat(AT_FDCWD, dead_save, then, 0);
    }
}

std::vector<std::string> but_the_dead_save(std::vector<std::string> names)
{
    names.erase(std::remove(names.begin(), names.end(), dead_save), names.end());
    return names;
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

bool without_unnamed_files(const Way& way)
{
    return std::any_of(way.conditions.begin(), way.conditions.end(), [](const std::pair<Call, int>& c) {
        return c.first == Call::open_unnamed && c.second == EOPNOTSUPP;
    });
}

// The name the new bytes end up under.
const char* target(const Way& way)
{
    return way.numbered ? "n2" : "f";
}

class FaultSweep : public ::testing::Test {
protected:
    // Makes `way` with `faults` and writes it once through: the calls it
    // takes and the names it leaves.
    std::vector<Call> record(const Way& way, Faults& faults, std::vector<std::string>& after_success,
                             bool dead = false)
    {
        for (const auto& [call, error] : way.conditions)
            faults.always(call, error);
        prepare(way, dir_, dead);
        EXPECT_TRUE(write_the_way(way).ok) << way.what;
        after_success = names();
        EXPECT_GE(faults.calls().size(), 6u) << way.what << ": " << faults.describe();
        return faults.calls();
    }

    static void expect_failed(const Way& way, Call call, bool last, const Outcome& o,
                              const std::vector<std::string>& before,
                              const std::vector<std::string>& after_success, const std::string& where);

    const testing_support::ScratchDir dir_{testing_support::ScratchDir::Enter::yes};
};

TEST_F(FaultSweep, EachCallFailingInTurnLeavesTheOldFile)
{
    for (const Way& way : ways) {
        Faults faults;
        std::vector<std::string> after_success;
        const std::vector<Call> calls = record(way, faults, after_success, true);
        EXPECT_TRUE(way.numbered || std::count(calls.begin(), calls.end(), Call::remove_leftover) == 1)
            << way.what << ": " << faults.describe();

        for (std::size_t i = 0; i < calls.size(); ++i) {
            const std::string where = std::string(way.what) + ", " + files::sys::call_name(calls[i]) +
                                      " (call " + std::to_string(i) + " of " + faults.describe() + ")";
            prepare(way, dir_, true);
            const std::vector<std::string> before = but_the_dead_save(names());
            faults.clear_calls();
            faults.fail_at(static_cast<int>(i), EIO);
            const Outcome o = write_the_way(way);
            faults.fail_at(-1, 0);

            if (testing_support::is_tidying(calls[i])) {
                // What the dead save left stays for the next write.
                EXPECT_TRUE(o.ok) << where << ": " << o.reason();
                EXPECT_EQ(read_file(target(way)), new_bytes) << where;
                std::vector<std::string> with_dead = after_success;
                with_dead.insert(with_dead.begin(), dead_save);
                EXPECT_EQ(names(), with_dead) << where;
            } else {
                expect_failed(way, calls[i], i + 1 == calls.size(), o, before, after_success, where);
            }

            // The next write goes through (a numbered file that got its name
            // goes first, else the next number would be taken).
            if (way.numbered && calls[i] == Call::sync_directory)
                std::remove(target(way));
            faults.clear_calls();
            const Outcome again = write_the_way(way);
            EXPECT_TRUE(again.ok) << where << ": then " << again.reason();
            EXPECT_EQ(read_file(target(way)), new_bytes) << where;
            EXPECT_EQ(names(), after_success) << where;
        }
    }
}

// What a write that failed at `call` (`last`: its last call) must leave. The
// dead save's file is left out of `before`: it goes or stays by whether the
// failure came first.
void FaultSweep::expect_failed(const Way& way, Call call, bool last, const Outcome& o,
                               const std::vector<std::string>& before, const std::vector<std::string>& after_success,
                               const std::string& where)
{
    EXPECT_FALSE(o.ok) << where;
    EXPECT_EQ(o.error, EIO) << where;
    EXPECT_STREQ(o.reason(), "Input/output error") << where;
    EXPECT_EQ(o.stage, testing_support::is_write_step(call) ? Stage::writing : Stage::opening) << where;
    // In place, only the last close comes after the bytes stand: a close
    // before it is of a new file that was not put in place.
    const bool in_place = std::string(way.what).find("in place") == 0 && last;
    if (testing_support::is_after_the_new_bytes_stand(call, in_place)) {
        EXPECT_EQ(read_file(target(way)), new_bytes) << where;
        EXPECT_EQ(names(), after_success) << where;
    } else {
        if (way.old_file) {
            EXPECT_EQ(read_file("f"), old_bytes) << where;
            EXPECT_EQ(testing_support::mode_of("f"), 0640u) << where;
        }
        EXPECT_EQ(but_the_dead_save(names()), before) << where << ": nothing left behind";
    }
}

TEST_F(FaultSweep, AProcessKilledAtAnyCallLeavesOneWholeFile)
{
    for (const Way& way : ways) {
        Faults faults;
        std::vector<std::string> after_success;
        const std::vector<Call> calls = record(way, faults, after_success);
        const bool in_place = std::string(way.what).find("in place") == 0;
        const bool temporary_name = without_unnamed_files(way);

        bool begun = false, named = false;  // in place: the file changed; else: a name given
        for (std::size_t i = 0; i <= calls.size(); ++i) {
            const std::string where = std::string(way.what) + ", killed before " +
                                      (i < calls.size() ? files::sys::call_name(calls[i]) : "the end") +
                                      " (call " + std::to_string(i) + ")";
            prepare(way, dir_);
            const std::vector<std::string> before = names();
            const int status = testing_support::in_child([&] {
                faults.clear_calls();
                faults.kill_at(static_cast<int>(i));
                return write_the_way(way).ok ? 0 : 1;
            });
            EXPECT_EQ(status, i < calls.size() ? 128 + SIGKILL : 0) << where;

            const std::vector<std::string> now = names();
            const std::string bytes = read_file(target(way));
            if (now == after_success && bytes == new_bytes)
                continue;  // done before it was stopped
            // Written in place, a new file that could not be put in place
            // was removed first.
            if (i < calls.size() && calls[i] == Call::open_existing)
                named = false;
            if (in_place) {
                // The one case that cannot be made whole: killed once the
                // file was written over, before its sync.
                if (!begun) {
                    EXPECT_EQ(bytes, old_bytes) << where;
                }
            } else {
                EXPECT_EQ(read_file("f"), way.old_file ? old_bytes : "") << where;
                std::error_code error;
                EXPECT_TRUE(way.old_file || !std::filesystem::exists(target(way), error)) << where << ": an empty file";
            }
            // A name of our own shows only where it cannot be helped: on a
            // file system without unnamed files once the file is made, else
            // between its naming and the rename; and it is of the hidden form.
            const bool may_show_a_name = named || (temporary_name && i > 0 && calls[i - 1] == Call::open_named);
            if (!may_show_a_name) {
                EXPECT_EQ(now, before) << where << ": left a name behind";
            } else {
                EXPECT_LE(now.size(), before.size() + 1) << where;
            }
            for (const std::string& name : now) {
                const bool theirs = std::find(before.begin(), before.end(), name) != before.end();
                EXPECT_TRUE(theirs || is_hidden_name_of(name, way.numbered ? "n1" : "f")) << where << ": left " << name;
            }
            if (i < calls.size()) {
                // The reservation keeps the length: only a write changes the file.
                begun = begun || calls[i] == Call::write;
                named = named || calls[i] == Call::link || calls[i] == Call::open_named;
            }
        }
    }
}

}  // namespace
