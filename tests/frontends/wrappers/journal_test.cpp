// The journal of a window session: where it lies, what it holds and when it
// stands on the disk, its lock, the ten kept, and a journal that cannot be
// kept, said in the window only.
#include "frontends/wrappers/journal.hpp"
#include "frontends/wrappers/journal_folder.hpp"
#include "graphics/surface.hpp"
#include "tests/support/run_program.hpp"
#include "tests/support/scratch_dir.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <ctime>
#include <string>
#include <vector>

namespace {

using testing_support::read_file;

// The window's stand-in: keys in batches, each batch typed at once (a key
// is ready while the batch lasts), with a wait that would block between
// batches; records the messages the window was given.
class Typist final : public gfx::Frontend {
public:
    explicit Typist(std::vector<std::string> batches) : batches_(std::move(batches)) {}
    std::optional<std::uint8_t> wait_key(const gfx::Surface&) override
    {
        // Between batches the window would block: it runs the idle work first.
        if (!batch_left())
            gfx::run_idle_work();
        while (batch_ < batches_.size() && next_ == batches_[batch_].size()) {
            ++batch_;
            next_ = 0;
        }
        if (batch_ == batches_.size())
            return std::nullopt;
        return static_cast<std::uint8_t>(batches_[batch_][next_++]);
    }
    // Whether the batch being typed has keys left.
    bool batch_left() const
    {
        return batch_ < batches_.size() && next_ < batches_[batch_].size();
    }
    void show_message(std::string_view text, std::string_view reason) override
    {
        messages->push_back(std::string(text) + " (" + std::string(reason) + ")");
    }
    std::shared_ptr<std::vector<std::string>> messages = std::make_shared<std::vector<std::string>>();

private:
    std::vector<std::string> batches_;
    std::size_t batch_ = 0, next_ = 0;
};

// What the journal's syncs saw: the file's length at each.
std::vector<long long> synced_lengths;
int counting_sync(int fd)
{
    struct stat info;
    synced_lengths.push_back(fstat(fd, &info) == 0 ? info.st_size : -1);
    return 0;
}
// A disk that fills after `writes_left` writes.
int writes_left = 0;
ssize_t filling_write(int fd, const void* bytes, size_t size)
{
    if (writes_left-- <= 0) {
        errno = ENOSPC;
        return -1;
    }
    return ::write(fd, bytes, size);
}

mode_t mode_of(const std::string& path)
{
    struct stat info;
    EXPECT_EQ(stat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

std::vector<std::string> names_in(const std::string& folder)
{
    std::vector<std::string> names;
    for (const std::string& path : frontends::list_journals(folder))
        names.push_back(path.substr(folder.size() + 1));
    return names;
}

class JournalTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* name : {"XDG_STATE_HOME", "HOME"})
            if (const char* value = std::getenv(name))
                saved_env_[name] = value;
        setenv("XDG_STATE_HOME", dir_.path("state").c_str(), 1);
        synced_lengths.clear();
    }
    void TearDown() override
    {
        for (const char* name : {"XDG_STATE_HOME", "HOME"}) {
            const auto it = saved_env_.find(name);
            if (it == saved_env_.end())
                unsetenv(name);
            else
                setenv(name, it->second.c_str(), 1);
        }
    }

    // A journal around a typist of `batches`, its messages in `messages`.
    std::unique_ptr<frontends::Journal> journal(std::vector<std::string> batches,
                                                frontends::JournalCalls calls = {::write, counting_sync})
    {
        auto typist = std::make_unique<Typist>(std::move(batches));
        messages = typist->messages;
        std::string reason;
        std::string folder = frontends::journal_folder(reason);
        return std::make_unique<frontends::Journal>(std::move(typist), std::move(folder), reason, calls);
    }

    std::string folder() const { return dir_.path("state") + "/catalogue"; }

    const testing_support::ScratchDir dir_;
    gfx::Surface screen_;
    std::shared_ptr<std::vector<std::string>> messages;
    std::map<std::string, std::string> saved_env_;
};

TEST_F(JournalTest, EachKeyReadIsInTheFileMadeAtTheFirstKey)
{
    setenv("XDG_STATE_HOME", dir_.path("state/deeper").c_str(), 1);
    const std::string keys("n\xE0\r\0;\b", 6);  // Cyrillic, Enter, an extended key, Backspace
    const std::time_t before = std::time(nullptr);
    auto j = journal({keys});
    const std::string where = dir_.path("state/deeper/catalogue");
    // The folders made for it are the user's alone; no file before a key.
    EXPECT_EQ(mode_of(dir_.path("state")), 0700u);
    EXPECT_EQ(mode_of(where), 0700u);
    EXPECT_TRUE(names_in(where).empty());
    EXPECT_EQ(j->path(), "");

    for (std::size_t n = 1; n <= keys.size(); ++n) {
        ASSERT_EQ(j->wait_key(screen_), static_cast<std::uint8_t>(keys[n - 1]));
        EXPECT_EQ(read_file(j->path()), keys.substr(0, n)) << "after key " << n;
    }
    EXPECT_FALSE(j->wait_key(screen_));
    // Named after the session's start, in local time, and the process.
    const std::string name = j->path().substr(where.size() + 1);
    bool named = false;
    for (std::time_t t = before; t <= std::time(nullptr); ++t)
        named = named || name == frontends::journal_name(t, getpid());
    EXPECT_TRUE(named) << name;
    EXPECT_TRUE(frontends::is_journal_name(name));
    EXPECT_EQ(name.size(), std::string("YYYYMMDD-HHMMSS-").size() + std::to_string(getpid()).size() + 5);
    EXPECT_EQ(mode_of(j->path()), 0600u);
    EXPECT_TRUE(messages->empty());
}

TEST_F(JournalTest, SyncedOnlyBeforeAWaitThatMayBlockAndAtTheEnd)
{
    // Typed at once: a paste of an entry, then two keys, then one.
    auto j = journal({"n1\rMilk\r10d\r", "2w", "\r"});
    while (j->wait_key(screen_)) {
    }
    // Once before each wait with nothing typed ahead, with all read so far in
    // the file, and at the end of the keys; never a key at a time.
    EXPECT_EQ(synced_lengths, (std::vector<long long>{12, 14, 15}));
    j.reset();
    EXPECT_EQ(synced_lengths.size(), 3u) << "nothing left to sync at the end";
}

TEST_F(JournalTest, AnEndBySignalIsSyncedOnTheWayOut)
{
    // The window ends its keys on SIGTERM, SIGINT or SIGHUP; the front ends
    // then go: whatever came after the last sync is synced there.
    auto j = journal({"n1\r"});
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(j->wait_key(screen_));
    EXPECT_TRUE(synced_lengths.empty());
    j.reset();
    EXPECT_EQ(synced_lengths, std::vector<long long>{3});
}

TEST_F(JournalTest, AnEndAtOnceIsSyncedThere)
{
    // The display went away: the process ends inside the window's call,
    // without the journal's destructor, which must not be needed.
    auto j = journal({"n1\r"});
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(j->wait_key(screen_));
    EXPECT_TRUE(synced_lengths.empty());
    j->end_at_once();
    EXPECT_EQ(synced_lengths, std::vector<long long>{3});
}

TEST_F(JournalTest, HeldWhileItsSessionRuns)
{
    auto j = journal({"n"});
    ASSERT_TRUE(j->wait_key(screen_));
    const std::string path = j->path();
    EXPECT_TRUE(frontends::journal_held(path));
    const int other = open(path.c_str(), O_RDONLY);
    ASSERT_GE(other, 0);
    EXPECT_NE(flock(other, LOCK_EX | LOCK_NB), 0);
    j.reset();
    EXPECT_FALSE(frontends::journal_held(path));
    EXPECT_EQ(flock(other, LOCK_EX | LOCK_NB), 0);
    close(other);
}

TEST_F(JournalTest, ASessionThatReadNoKeyLeavesNoFile)
{
    auto j = journal({});
    EXPECT_FALSE(j->wait_key(screen_));
    j.reset();
    EXPECT_TRUE(names_in(folder()).empty());
    EXPECT_TRUE(synced_lengths.empty());
}

TEST_F(JournalTest, BeginsWithTheKeysOfASessionBroughtBack)
{
    auto j = journal({"", "d"});  // nothing typed yet, then d
    j->begin_with(std::vector<std::uint8_t>{'a', 'b', 'c'});
    EXPECT_EQ(read_file(j->path()), "abc");
    ASSERT_TRUE(j->wait_key(screen_));
    EXPECT_EQ(read_file(j->path()), "abcd");
    EXPECT_EQ(synced_lengths, std::vector<long long>{3}) << "synced before the first wait";
}

TEST_F(JournalTest, KeepsTheTenNewestAndWhatRunsOrIsNoJournal)
{
    ASSERT_EQ(mkdir(dir_.path("state").c_str(), 0700), 0);
    ASSERT_EQ(mkdir(folder().c_str(), 0700), 0);
    // Thirteen earlier journals, written a minute apart, the oldest first;
    // the names' order is not the writes' order.
    std::vector<std::string> names;
    for (int i = 0; i < 13; ++i) {
        names.push_back("2025010" + std::to_string(i % 3 + 1) + "-1200" + std::to_string(10 + i) +
                        "-" + std::to_string(100 + i) + ".keys");
        const std::string path = folder() + "/" + names.back();
        std::ofstream(path) << "x";
        const timespec times[2] = {{1700000000 + 60 * i, 0}, {1700000000 + 60 * i, 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    }
    std::ofstream(folder() + "/notes.keys") << "not a journal's name";
    std::ofstream(folder() + "/20250101-120000-1.keys.bak") << "nor this";
    // The second oldest is the journal of a session still running.
    const int running = open((folder() + "/" + names[1]).c_str(), O_RDONLY);
    ASSERT_EQ(flock(running, LOCK_EX), 0);

    auto j = journal({});
    std::vector<std::string> want(names.rbegin(), names.rbegin() + 10);
    want.push_back(names[1]);
    EXPECT_EQ(names_in(folder()), want);
    EXPECT_EQ(read_file(folder() + "/notes.keys"), "not a journal's name");
    EXPECT_EQ(read_file(folder() + "/20250101-120000-1.keys.bak"), "nor this");
    close(running);
}

TEST(JournalName, IsTheStartInLocalTimeAndTheProcess)
{
    const char* tz = std::getenv("TZ");
    const std::string saved = tz ? tz : "";
    setenv("TZ", "UTC", 1);
    tzset();
    EXPECT_EQ(frontends::journal_name(1700000000, 42), "20231114-221320-42.keys");
    setenv("TZ", "JST-9", 1);  // nine hours ahead: the next day there
    tzset();
    EXPECT_EQ(frontends::journal_name(1700000000, 42), "20231115-071320-42.keys");
    tz ? setenv("TZ", saved.c_str(), 1) : unsetenv("TZ");
    tzset();

    for (const char* name : {"20231114-221320-42.keys", "20231114-221320-4194304.keys"})
        EXPECT_TRUE(frontends::is_journal_name(name)) << name;
    for (const char* name : {"20231114-221320-.keys", "2023111-221320-42.keys", "20231114-221320-42.key",
                             "20231114-221320-42.keys~", "20231114_221320-42.keys", "x0231114-221320-42.keys",
                             "20231114-221320-4a.keys", ".keys"})
        EXPECT_FALSE(frontends::is_journal_name(name)) << name;
}

TEST_F(JournalTest, TheFolderFromTheEnvironment)
{
    struct Case {
        const char* state;  // nullptr: unset
        const char* home;
        std::string folder, reason;
    };
    const Case cases[] = {
        {"/var/state", "/home/u", "/var/state/catalogue", ""},
        {nullptr, "/home/u", "/home/u/.local/state/catalogue", ""},
        {"relative/state", "/home/u", "/home/u/.local/state/catalogue", ""},
        {"", "/home/u", "/home/u/.local/state/catalogue", ""},
        {nullptr, nullptr, "", "HOME is not set"},
        {"relative", "", "", "HOME is not set"},
    };
    for (const Case& c : cases) {
        c.state ? setenv("XDG_STATE_HOME", c.state, 1) : unsetenv("XDG_STATE_HOME");
        c.home ? setenv("HOME", c.home, 1) : unsetenv("HOME");
        std::string reason;
        EXPECT_EQ(frontends::journal_folder(reason), c.folder) << (c.state ? c.state : "(unset)");
        EXPECT_EQ(reason, c.reason);
    }
}

TEST_F(JournalTest, OneThatCannotBeKeptIsSaidOnceInTheWindowAndKeysGoOn)
{
    std::ofstream(dir_.path("plain")) << "";
    struct Case {
        const char* name;
        std::string state;  // "": no HOME and no XDG_STATE_HOME
        int writes;         // before the disk fills
        std::string message;
    };
    const Case cases[] = {
        {"no HOME", "", 100, "Cannot keep the journal (HOME is not set)"},
        {"the folder cannot be made", dir_.path("plain"), 100,
         "Cannot keep the journal (" + dir_.path("plain") + "/catalogue: Not a directory)"},
        {"a full disk", dir_.path("state"), 2, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.state.empty()) {
            unsetenv("XDG_STATE_HOME");
            unsetenv("HOME");
        } else {
            setenv("XDG_STATE_HOME", c.state.c_str(), 1);
        }
        writes_left = c.writes;
        testing::internal::CaptureStderr();
        auto j = journal({"n1\r", "Milk\r"}, {filling_write, counting_sync});
        std::string read;
        while (const std::optional<std::uint8_t> key = j->wait_key(screen_))
            read += static_cast<char>(*key);
        const std::string path = j->path();
        if (!path.empty()) {
            EXPECT_TRUE(frontends::journal_held(path)) << "what it holds is no session to bring back yet";
        }
        j.reset();
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        EXPECT_EQ(read, "n1\rMilk\r") << "the session goes on";
        ASSERT_EQ(messages->size(), 1u);
        if (!c.message.empty()) {
            EXPECT_EQ(messages->front(), c.message);
        } else {
            EXPECT_EQ(messages->front(), "Cannot keep the journal (" + path + ": No space left on device)");
            EXPECT_EQ(read_file(path), "n1") << "what was written stays, a beginning of the session";
        }
    }
}

}  // namespace
