// The journal of a window session: where it lies, what it holds and when it
// stands on the disk (never synced on the program's thread), its lock, its
// end, the ones kept, whose folders and files it trusts, and a journal that
// cannot be kept, said in the window only.
#include "files/system_calls.hpp"
#include "frontends/wrappers/journal.hpp"
#include "frontends/wrappers/journal_folder.hpp"
#include "graphics/surface.hpp"
#include "tests/support/run_program.hpp"
#include "tests/support/scratch_dir.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using testing_support::read_file;
using namespace std::chrono_literals;

constexpr auto patience = 60s;  // a wait for the journal's thread, not a measurement
constexpr int hour_ms = 3600 * 1000;

// The window's stand-in: the keys of `typed`, then no more; records the
// messages and the notes the window was given.
class Typist final : public gfx::Frontend {
public:
    explicit Typist(std::string typed) : typed_(std::move(typed)) {}
    std::optional<std::uint8_t> wait_key(const gfx::Surface&) override
    {
        if (next_ == typed_.size())
            return std::nullopt;
        return static_cast<std::uint8_t>(typed_[next_++]);
    }
    void show_message(std::string_view text, std::string_view reason) override
    {
        messages->push_back("message: " + std::string(text) + " (" + std::string(reason) + ")");
    }
    void show_note(std::string_view text, std::string_view reason) override
    {
        messages->push_back(std::string(text) + " (" + std::string(reason) + ")");
    }
    std::shared_ptr<std::vector<std::string>> messages = std::make_shared<std::vector<std::string>>();

private:
    std::string typed_;
    std::size_t next_ = 0;
};

// What the journal's syncs saw: the thread, and the file synced (its inode
// and length; a folder's length is -1). They come from the journal's thread.
struct Synced {
    std::thread::id thread;
    ino_t file;
    long long length;
};
std::mutex synced_mutex;
std::condition_variable synced_more;
std::vector<Synced> synced;
int sync_error = 0;  // a disk that fails its syncs with this errno

int counting_sync(int fd)
{
    struct stat info;
    const bool seen = fstat(fd, &info) == 0;
    {
        const std::lock_guard<std::mutex> lock(synced_mutex);
        synced.push_back({std::this_thread::get_id(), seen ? info.st_ino : 0,
                          seen && S_ISREG(info.st_mode) ? info.st_size : -1});
    }
    synced_more.notify_all();
    if (sync_error != 0) {
        errno = sync_error;
        return -1;
    }
    return 0;
}

std::vector<Synced> syncs_seen()
{
    const std::lock_guard<std::mutex> lock(synced_mutex);
    return synced;
}

// The lengths of the journal `path` its syncs saw, in order.
std::vector<long long> synced_lengths(const std::string& path)
{
    struct stat info;
    std::vector<long long> lengths;
    if (stat(path.c_str(), &info) != 0)
        return lengths;
    for (const Synced& s : syncs_seen())
        if (s.file == info.st_ino)
            lengths.push_back(s.length);
    return lengths;
}

// Waits until a sync of the file `path` saw it `length` long.
bool wait_for_sync(const std::string& path, long long length)
{
    struct stat info;
    if (stat(path.c_str(), &info) != 0)
        return false;
    std::unique_lock<std::mutex> lock(synced_mutex);
    return synced_more.wait_for(lock, patience, [&] {
        return std::any_of(synced.begin(), synced.end(),
                           [&](const Synced& s) { return s.file == info.st_ino && s.length == length; });
    });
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

// flock failing with this errno for the journals (ENOLCK: an NFS home
// without a lock daemon).
int lock_error = 0;
int failing_locks(files::sys::Call call)
{
    return call == files::sys::Call::lock_journal ? lock_error : 0;
}

mode_t mode_of(const std::string& path)
{
    struct stat info;
    EXPECT_EQ(stat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

bool exists(const std::string& path)
{
    struct stat info;
    return lstat(path.c_str(), &info) == 0;
}

std::vector<std::string> names_in(const std::string& folder)
{
    std::vector<std::string> names;
    for (const std::string& path : frontends::list_journals(folder))
        names.push_back(path.substr(folder.size() + 1));
    return names;
}

// A user the test's user is not.
uid_t another_user() { return geteuid() + 1; }

class JournalTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* name : {"XDG_STATE_HOME", "HOME"})
            if (const char* value = std::getenv(name))
                saved_env_[name] = value;
        setenv("XDG_STATE_HOME", dir_.path("state").c_str(), 1);
        const std::lock_guard<std::mutex> lock(synced_mutex);
        synced.clear();
        sync_error = 0;
    }
    void TearDown() override
    {
        files::sys::set_fault_hook(nullptr);
        for (const char* name : {"XDG_STATE_HOME", "HOME"}) {
            const auto it = saved_env_.find(name);
            if (it == saved_env_.end())
                unsetenv(name);
            else
                setenv(name, it->second.c_str(), 1);
        }
    }

    // A journal around a typist of `typed`, its messages in `messages`.
    std::unique_ptr<frontends::Journal> journal(std::string typed, frontends::JournalSystem system = test_system())
    {
        auto typist = std::make_unique<Typist>(std::move(typed));
        messages = typist->messages;
        std::string reason;
        std::string folder = frontends::journal_folder(reason);
        return std::make_unique<frontends::Journal>(std::move(typist), std::move(folder), reason, system);
    }

    // Syncs counted; a rest between them longer than any test.
    static frontends::JournalSystem test_system()
    {
        frontends::JournalSystem system;
        system.sync = counting_sync;
        system.sync_gap_ms = hour_ms;
        return system;
    }

    // Reads every key the typist has; returns them.
    std::string read_all(frontends::Journal& j)
    {
        std::string read;
        while (const std::optional<std::uint8_t> key = j.wait_key(screen_))
            read += static_cast<char>(*key);
        return read;
    }

    std::string folder() const { return dir_.path("state") + "/catalogue"; }

    void make_folder()
    {
        ASSERT_EQ(mkdir(dir_.path("state").c_str(), 0700), 0);
        ASSERT_EQ(mkdir(folder().c_str(), 0700), 0);
    }

    // A journal of an earlier session holding "x", written `minute` minutes
    // after a fixed time, with an end file holding `end` unless that is null.
    std::string earlier(const std::string& name, int minute, const char* end = nullptr)
    {
        const std::string path = folder() + "/" + name;
        std::ofstream(path) << "x";
        const timespec times[2] = {{1700000000 + 60 * minute, 0}, {1700000000 + 60 * minute, 0}};
        EXPECT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
        if (end)
            std::ofstream(path + ".end") << end;
        return path;
    }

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
    auto j = journal(keys);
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

TEST_F(JournalTest, SyncedOffTheProgramsThreadAfterTheLastKeyWithoutAnotherCall)
{
    // The real pace: a few syncs a second at most.
    frontends::JournalSystem system = test_system();
    system.sync_gap_ms = 20;
    auto j = journal("n1\rMilk\r", system);
    for (int i = 0; i < 8; ++i)
        ASSERT_TRUE(j->wait_key(screen_));
    // No further key, no end of the keys: the last one still comes to stand
    // on the disk (power lost now loses nothing).
    EXPECT_TRUE(wait_for_sync(j->path(), 8)) << "the last key was never synced";
    {
        // The folder's comes after the file's first.
        std::unique_lock<std::mutex> lock(synced_mutex);
        EXPECT_TRUE(synced_more.wait_for(lock, patience, [] {
            return std::any_of(synced.begin(), synced.end(), [](const Synced& s) { return s.length < 0; });
        }));
    }
    const std::vector<Synced> seen = syncs_seen();
    ASSERT_FALSE(seen.empty());
    for (const Synced& s : seen)
        EXPECT_NE(s.thread, std::this_thread::get_id()) << "a sync on the program's thread";
    // The folder too, once, so that the name stands.
    EXPECT_EQ(std::count_if(seen.begin(), seen.end(), [](const Synced& s) { return s.length < 0; }), 1);
}

TEST_F(JournalTest, AFewSyncsWhileKeysComeNeverOneAKey)
{
    // A paste's worth of keys within one rest of the journal's thread: it
    // syncs at the first, then at the end of the keys; never a key at a time.
    const std::string keys(300, 'a');
    auto j = journal(keys);
    EXPECT_EQ(read_all(*j), keys);
    const std::string path = j->path();
    EXPECT_TRUE(wait_for_sync(path, 300)) << "the end of the keys cuts the rest short";
    j.reset();
    const std::vector<long long> lengths = synced_lengths(path);
    ASSERT_FALSE(lengths.empty());
    EXPECT_LE(lengths.size(), 2u);
    EXPECT_EQ(lengths.back(), 300);
    for (const Synced& s : syncs_seen())
        EXPECT_NE(s.thread, std::this_thread::get_id()) << "a sync on the program's thread";
}

TEST_F(JournalTest, AnEndBySignalIsSyncedOnTheWayOutAndItsEndRecorded)
{
    // The window ends its keys on SIGTERM, SIGINT or SIGHUP; the front ends
    // then go: whatever came after the last sync is synced there, and then
    // the end file is written, on the journal's thread.
    auto j = journal("n1\rMilk\r");
    ASSERT_TRUE(j->wait_key(screen_));
    ASSERT_TRUE(wait_for_sync(j->path(), 1));  // then it rests longer than the test
    for (int i = 1; i < 8; ++i)
        ASSERT_TRUE(j->wait_key(screen_));
    // As the seam tells them: two rows, not saved.
    const gfx::RowText rows[2] = {};
    j->show_table(rows);
    j->show_unsaved(true);
    const std::string path = j->path();
    j.reset();
    EXPECT_EQ(synced_lengths(path), (std::vector<long long>{1, 8}));
    const std::string end = frontends::journal_end_path(path);
    EXPECT_EQ(end, path + ".end");
    EXPECT_EQ(read_file(end), "entries 2 unsaved\n");
    EXPECT_EQ(mode_of(end), 0600u);
    EXPECT_EQ(names_in(folder()).size(), 1u) << "the end file is no journal";
    // Its sync the last, after the journal's last, off the program's thread.
    struct stat info;
    ASSERT_EQ(stat(end.c_str(), &info), 0);
    const std::vector<Synced> seen = syncs_seen();
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back().file, info.st_ino);
    EXPECT_NE(seen.back().thread, std::this_thread::get_id());

    // A session whose table was saved says so.
    auto saved = journal("s");
    ASSERT_TRUE(saved->wait_key(screen_));
    saved->show_table({rows, 1});
    saved->show_unsaved(false);
    const std::string saved_path = saved->path();
    saved.reset();
    EXPECT_EQ(read_file(saved_path + ".end"), "entries 1 saved\n");
}

TEST_F(JournalTest, AnEndAtOnceIsSyncedThere)
{
    // The display went away: the process ends inside the window's call,
    // without the journal's destructor, which must not be needed.
    // It syncs there itself, at once, taking no lock of the journal's thread.
    auto j = journal("n1\r");
    ASSERT_TRUE(j->wait_key(screen_));
    ASSERT_TRUE(wait_for_sync(j->path(), 1));  // then the journal's thread rests
    for (int i = 1; i < 3; ++i)
        ASSERT_TRUE(j->wait_key(screen_));
    j->end_at_once();
    EXPECT_EQ(synced_lengths(j->path()), (std::vector<long long>{1, 3}));
}

TEST_F(JournalTest, HeldWhileItsSessionRuns)
{
    auto j = journal("n");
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

TEST_F(JournalTest, ALockTheFileSystemRefusesIsNoSessionHoldingIt)
{
    // On an NFS home without a lock daemon every flock fails with ENOLCK:
    // the journals there are no running session's, and none can be pruned
    // (its lock cannot be had), while a new session still keeps its own.
    make_folder();
    std::vector<std::string> names;
    for (int i = 0; i < 12; ++i)
        names.push_back(earlier("20250101-1200" + std::to_string(10 + i) + "-" + std::to_string(100 + i) + ".keys",
                                i, "entries 0 saved\n"));
    files::sys::set_fault_hook(failing_locks);
    for (const int error : {ENOLCK, EWOULDBLOCK}) {
        lock_error = error;
        EXPECT_EQ(frontends::journal_held(names[0]), error == EWOULDBLOCK) << error;
    }
    lock_error = ENOLCK;
    auto j = journal("n1");
    EXPECT_EQ(read_all(*j), "n1");
    EXPECT_EQ(read_file(j->path()), "n1");
    EXPECT_TRUE(messages->empty());
    EXPECT_EQ(names_in(folder()).size(), 13u) << "nothing pruned without its lock";
}

TEST_F(JournalTest, ASessionThatReadNoKeyLeavesNoFile)
{
    auto j = journal("");
    EXPECT_FALSE(j->wait_key(screen_));
    j.reset();
    EXPECT_TRUE(names_in(folder()).empty());
    EXPECT_FALSE(exists(folder() + "/.end"));
    EXPECT_TRUE(syncs_seen().empty());
}

TEST_F(JournalTest, BeginsWithTheKeysOfASessionBroughtBack)
{
    auto j = journal("d");
    j->begin_with(std::vector<std::uint8_t>{'a', 'b', 'c'});
    EXPECT_EQ(read_file(j->path()), "abc");
    EXPECT_TRUE(wait_for_sync(j->path(), 3)) << "synced before any key of its own";
    ASSERT_TRUE(j->wait_key(screen_));
    EXPECT_EQ(read_file(j->path()), "abcd");
}

TEST_F(JournalTest, ANameTakenGetsACounter)
{
    // A process of the same number in another PID namespace, sharing the
    // folder, started in the same second: its names stand.
    make_folder();
    const std::time_t now = std::time(nullptr);
    for (std::time_t t = now; t < now + 5; ++t)
        std::ofstream(folder() + "/" + frontends::journal_name(t, getpid())) << "theirs";
    auto j = journal("n");
    ASSERT_TRUE(j->wait_key(screen_));
    const std::string name = j->path().substr(folder().size() + 1);
    bool named = false;
    for (std::time_t t = now; t < now + 5; ++t)
        named = named || name == frontends::journal_name(t, getpid(), 1);
    EXPECT_TRUE(named) << name;
    EXPECT_EQ(read_file(j->path()), "n");
    EXPECT_TRUE(messages->empty());
    for (std::time_t t = now; t < now + 5; ++t)
        EXPECT_EQ(read_file(folder() + "/" + frontends::journal_name(t, getpid())), "theirs");
}

TEST_F(JournalTest, KeepsTheTenNewestAndWhatRunsOrIsNoJournal)
{
    make_folder();
    // Thirteen earlier journals, written a minute apart, the oldest first;
    // the names' order is not the writes' order.
    std::vector<std::string> names;
    for (int i = 0; i < 13; ++i) {
        names.push_back("2025010" + std::to_string(i % 3 + 1) + "-1200" + std::to_string(10 + i) +
                        "-" + std::to_string(100 + i) + ".keys");
        earlier(names.back(), i, "entries 0 saved\n");
    }
    std::ofstream(folder() + "/notes.keys") << "not a journal's name";
    std::ofstream(folder() + "/20250101-120000-1.keys.bak") << "nor this";
    // The second oldest is the journal of a session still running.
    const int running = open((folder() + "/" + names[1]).c_str(), O_RDONLY);
    ASSERT_EQ(flock(running, LOCK_EX), 0);

    auto j = journal("");
    std::vector<std::string> want(names.rbegin(), names.rbegin() + 10);
    want.push_back(names[1]);
    EXPECT_EQ(names_in(folder()), want);
    EXPECT_EQ(read_file(folder() + "/notes.keys"), "not a journal's name");
    EXPECT_EQ(read_file(folder() + "/20250101-120000-1.keys.bak"), "nor this");
    // A journal goes with its end file; the kept keep theirs.
    for (const int gone : {0, 2})
        EXPECT_FALSE(exists(folder() + "/" + names[gone] + ".end")) << names[gone];
    for (const int kept : {1, 3, 12})
        EXPECT_TRUE(exists(folder() + "/" + names[kept] + ".end")) << names[kept];
    close(running);
}

TEST_F(JournalTest, KeepsTheNewestWithEntriesWhateverItsAge)
{
    // Yesterday's 35 unsaved entries, then eleven quick sessions left at once,
    // two of them killed (no end), the newest of all too: the one with
    // entries stays, and of the older ones only a killed one newer than it
    // (which may have had entries as well: only a replay tells).
    make_folder();
    const std::string older_killed = earlier("20250101-090000-1.keys", 0);
    const std::string older_entries = earlier("20250101-091000-2.keys", 1, "entries 3 unsaved\n");
    const std::string yesterday = earlier("20250101-100000-3.keys", 2, "entries 35 unsaved\n");
    const std::string killed = earlier("20250101-110000-4.keys", 3);
    std::vector<std::string> quick;
    for (int i = 0; i < 11; ++i)
        quick.push_back(earlier("20250102-0900" + std::to_string(10 + i) + "-" + std::to_string(20 + i) + ".keys",
                                10 + i, i == 10 ? nullptr : "entries 0 saved\n"));

    std::string problem;
    const std::vector<frontends::ListedJournal> listed = frontends::list_journals_with_ends(folder(), problem);
    EXPECT_EQ(problem, "");
    ASSERT_EQ(listed.size(), 15u);
    EXPECT_EQ(listed[0].path, quick[10]);
    EXPECT_FALSE(listed[0].end) << "a session that never ended";
    EXPECT_EQ(listed[1].end, (frontends::JournalEnd{0, true}));
    EXPECT_EQ(listed[12].path, yesterday);
    EXPECT_EQ(listed[12].end, (frontends::JournalEnd{35, false}));

    auto j = journal("");
    EXPECT_TRUE(exists(yesterday) && exists(yesterday + ".end"));
    EXPECT_TRUE(exists(killed));
    EXPECT_FALSE(exists(quick[0]) || exists(quick[0] + ".end"));
    EXPECT_FALSE(exists(older_entries) || exists(older_entries + ".end"));
    EXPECT_FALSE(exists(older_killed));
    EXPECT_EQ(names_in(folder()).size(), 12u);
}

TEST(JournalPruning, KeepsWhatMayBeTheNewestWithEntries)
{
    using frontends::JournalEnd;
    const std::optional<JournalEnd> unknown, empty = JournalEnd{0, true}, full = JournalEnd{5, false};
    struct Case {
        const char* name;
        std::vector<std::optional<JournalEnd>> newest_first;
        std::size_t keep;
        std::vector<std::size_t> removed;
    };
    const Case cases[] = {
        {"within those kept", {full, empty, unknown}, 3, {}},
        {"past them: the empty ones", {empty, empty, empty, empty}, 2, {2, 3}},
        {"the newest with entries stays", {empty, empty, empty, full, full, empty}, 2, {2, 4, 5}},
        {"so does an unknown newer than it", {empty, empty, unknown, empty, full, unknown}, 2, {3, 5}},
        {"and every unknown with none known", {empty, unknown, unknown, empty, unknown}, 1, {3}},
        {"one with entries among the kept", {full, empty, unknown, full}, 1, {1, 2, 3}},
    };
    for (const Case& c : cases) {
        std::vector<frontends::ListedJournal> listed;
        for (const std::optional<JournalEnd>& end : c.newest_first)
            listed.push_back({"j", end});
        EXPECT_EQ(frontends::journals_to_remove(listed, c.keep), c.removed) << c.name;
    }
}

TEST(JournalEnd, OneLineEachWay)
{
    using frontends::JournalEnd;
    for (const JournalEnd end : {JournalEnd{0, true}, JournalEnd{35, false}, JournalEnd{7, true}})
        EXPECT_EQ(frontends::parse_journal_end(frontends::journal_end_line(end)), end);
    EXPECT_EQ(frontends::journal_end_line({12, false}), "entries 12 unsaved\n");
    EXPECT_EQ(frontends::journal_end_line({3, true}), "entries 3 saved\n");
    // A torn or foreign line: the end is unknown.
    for (const char* text : {"", "entries", "entries 12", "entries 12 unsaved", "entries  12 saved\n",
                             "entries x saved\n", "entries 12 lost\n", "entries 12 saved\nmore",
                             "Entries 12 saved\n", "entries -1 saved\n"})
        EXPECT_FALSE(frontends::parse_journal_end(text)) << text;
}

TEST(JournalName, IsTheStartInLocalTimeAndTheProcess)
{
    const char* tz = std::getenv("TZ");
    const std::string saved = tz ? tz : "";
    setenv("TZ", "UTC", 1);
    tzset();
    EXPECT_EQ(frontends::journal_name(1700000000, 42), "20231114-221320-42.keys");
    EXPECT_EQ(frontends::journal_name(1700000000, 42, 3), "20231114-221320-42-3.keys");
    setenv("TZ", "JST-9", 1);  // nine hours ahead: the next day there
    tzset();
    EXPECT_EQ(frontends::journal_name(1700000000, 42), "20231115-071320-42.keys");
    tz ? setenv("TZ", saved.c_str(), 1) : unsetenv("TZ");
    tzset();

    for (const char* name : {"20231114-221320-42.keys", "20231114-221320-4194304.keys", "20231114-221320-42-1.keys",
                             "20231114-221320-42-999.keys"})
        EXPECT_TRUE(frontends::is_journal_name(name)) << name;
    for (const char* name : {"20231114-221320-.keys", "2023111-221320-42.keys", "20231114-221320-42.key",
                             "20231114-221320-42.keys~", "20231114_221320-42.keys", "x0231114-221320-42.keys",
                             "20231114-221320-4a.keys", ".keys", "20231114-221320-42-.keys",
                             "20231114-221320--1.keys", "20231114-221320-42-1-2.keys", "20231114-221320-42-x.keys",
                             "20231114-221320-42.keys.end"})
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

TEST_F(JournalTest, OnlyTheUsersOwnFolderIsMadeReadOrPruned)
{
    // Seen by another user (root with this user's HOME, sudo -E): nothing is
    // made inside this user's folders, nothing read or removed, no journal.
    struct Case {
        const char* name;
        std::string state;  // XDG_STATE_HOME
        uid_t user;
        mode_t folder_mode;  // of an existing folder; 0: none there
        std::string reason;
    };
    const std::string scratch = dir_.path();
    const Case cases[] = {
        {"missing, inside another's", dir_.path("missing/state"), another_user(), 0,
         scratch + " belongs to another user"},
        {"another's", dir_.path("state"), another_user(), 0700, folder() + " belongs to another user"},
        {"writable by others", dir_.path("state"), geteuid(), 0777, folder() + " can be written by others"},
        {"writable by the group", dir_.path("state"), geteuid(), 0770, folder() + " can be written by others"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setenv("XDG_STATE_HOME", c.state.c_str(), 1);
        std::vector<std::string> planted;
        if (c.folder_mode != 0) {
            mkdir(dir_.path("state").c_str(), 0700);
            mkdir(folder().c_str(), 0700);
            ASSERT_EQ(chmod(folder().c_str(), c.folder_mode), 0);
            for (int i = 0; i < 12; ++i)
                planted.push_back(earlier("20250101-1200" + std::to_string(10 + i) + "-1.keys", i));
        }
        frontends::JournalSystem system = test_system();
        system.user = c.user;
        auto j = journal("n1", system);
        EXPECT_EQ(read_all(*j), "n1") << "the session goes on";
        EXPECT_EQ(j->path(), "");
        ASSERT_EQ(messages->size(), 1u);
        EXPECT_EQ(messages->front(), "Cannot keep the journal (" + c.reason + ")");
        EXPECT_FALSE(exists(dir_.path("missing"))) << "nothing made";
        for (const std::string& path : planted)
            EXPECT_EQ(read_file(path), "x") << "pruned: " << path;
        std::string problem;
        EXPECT_TRUE(frontends::list_journals_with_ends(folder(), problem, c.user).empty()) << "read";
        if (c.folder_mode != 0) {
            EXPECT_EQ(problem, c.reason);
        }
        j.reset();
        chmod(folder().c_str(), 0700);
    }
}

TEST_F(JournalTest, AnotherUsersJournalIsNeitherReadNorPruned)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "giving a file to another user needs root";
    const passwd* nobody = getpwnam("nobody");
    if (!nobody)
        GTEST_SKIP() << "no user nobody";
    make_folder();
    std::vector<std::string> ours;
    for (int i = 0; i < 12; ++i)
        ours.push_back(earlier("20250101-1200" + std::to_string(10 + i) + "-1.keys", i, "entries 0 saved\n"));
    const std::string planted = earlier("20250101-130000-2.keys", 0, "entries 1 unsaved\n");
    ASSERT_EQ(chown(planted.c_str(), nobody->pw_uid, nobody->pw_gid), 0);

    std::string problem;
    const std::vector<frontends::ListedJournal> listed = frontends::list_journals_with_ends(folder(), problem);
    EXPECT_EQ(listed.size(), 12u);
    for (const frontends::ListedJournal& journal : listed)
        EXPECT_NE(journal.path, planted);
    EXPECT_EQ(problem, planted + " belongs to another user") << "said once";
    // An end file another user put beside one of ours says nothing.
    const std::string planted_end = frontends::journal_end_path(ours[11]);
    std::ofstream(planted_end, std::ios::trunc) << "entries 9 unsaved\n";
    ASSERT_EQ(chown(planted_end.c_str(), nobody->pw_uid, nobody->pw_gid), 0);
    const std::vector<frontends::ListedJournal> again = frontends::list_journals_with_ends(folder(), problem);
    ASSERT_FALSE(again.empty());
    EXPECT_EQ(again.front().path, ours[11]);
    EXPECT_FALSE(again.front().end) << "another's end file read";
    frontends::remove_old_journals(folder());
    EXPECT_TRUE(exists(planted)) << "pruned another's";
    EXPECT_EQ(names_in(folder()).size(), 10u);
}

TEST_F(JournalTest, AnotherUsersSessionsPruneNoneOfItsFolderNotTheirs)
{
    // Root's live journal, and root's files, in nobody's folder: nobody's
    // sessions remove only nobody's own journals, and of those none it
    // cannot open; run as nobody for real.
    if (geteuid() != 0)
        GTEST_SKIP() << "a session of another user needs root to start it";
    const passwd* nobody = getpwnam("nobody");
    if (!nobody)
        GTEST_SKIP() << "no user nobody";
    make_folder();
    ASSERT_EQ(chmod(dir_.path().c_str(), 0755), 0);
    ASSERT_EQ(chmod(dir_.path("state").c_str(), 0755), 0);
    std::vector<std::string> theirs;
    for (int i = 0; i < 12; ++i) {
        // One of the ten newest had entries: all older ones may go.
        theirs.push_back(earlier("20250101-1200" + std::to_string(10 + i) + "-7.keys", 10 + i,
                                 i == 5 ? "entries 4 unsaved\n" : "entries 0 saved\n"));
        ASSERT_EQ(chown(theirs.back().c_str(), nobody->pw_uid, nobody->pw_gid), 0);
        ASSERT_EQ(chown((theirs.back() + ".end").c_str(), nobody->pw_uid, nobody->pw_gid), 0);
    }
    ASSERT_EQ(chmod(theirs[0].c_str(), 0), 0);  // nobody's own, but nobody cannot open it
    const std::string roots_live = earlier("20250101-090000-1.keys", 0);
    const std::string roots_ended = earlier("20250101-091000-2.keys", 1, "entries 0 saved\n");
    ASSERT_EQ(chmod(roots_live.c_str(), 0600), 0);  // as a session makes it
    ASSERT_EQ(chown(folder().c_str(), nobody->pw_uid, nobody->pw_gid), 0);
    const int live = open(roots_live.c_str(), O_RDONLY);
    ASSERT_EQ(flock(live, LOCK_EX), 0);

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (setresgid(nobody->pw_gid, nobody->pw_gid, nobody->pw_gid) != 0 ||
            setresuid(nobody->pw_uid, nobody->pw_uid, nobody->pw_uid) != 0)
            _exit(2);
        frontends::remove_old_journals(folder());
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    close(live);
    EXPECT_TRUE(exists(roots_live)) << "root's live journal removed";
    EXPECT_TRUE(exists(roots_ended) && exists(roots_ended + ".end")) << "root's files removed";
    EXPECT_TRUE(exists(theirs[0])) << "one it cannot open removed";
    EXPECT_FALSE(exists(theirs[1]) || exists(theirs[1] + ".end")) << "its own eleventh newest kept";
    for (int i = 2; i < 12; ++i)
        EXPECT_TRUE(exists(theirs[static_cast<std::size_t>(i)]));
}

TEST_F(JournalTest, OneThatCannotBeKeptIsSaidOnceInTheWindowAndKeysGoOn)
{
    std::ofstream(dir_.path("plain")) << "";
    struct Case {
        const char* name;
        std::string state;  // "": no HOME and no XDG_STATE_HOME
        int writes;         // before the disk fills
        std::string message;  // "": the journal's path and the error
        std::string left;     // what the journal holds at the end; "": no file
    };
    const Case cases[] = {
        {"no HOME", "", 100, "Cannot keep the journal (HOME is not set)", ""},
        {"the folder cannot be made", dir_.path("plain"), 100,
         "Cannot keep the journal (" + dir_.path("plain") + "/catalogue: Not a directory)", ""},
        {"a full disk", dir_.path("state"), 2, "No space left on device", "n1"},
        {"a full disk at the first key", dir_.path("state"), 0, "No space left on device", ""},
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
        for (const std::string& path : frontends::list_journals(folder()))
            unlink(path.c_str());
        testing::internal::CaptureStderr();
        frontends::JournalSystem system = test_system();
        system.write = filling_write;
        auto j = journal("n1\rMilk\r", system);
        const std::string read = read_all(*j);
        const std::string path = j->path();
        if (!path.empty()) {
            EXPECT_TRUE(frontends::journal_held(path)) << "what it holds is no session to bring back yet";
        }
        j.reset();
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        EXPECT_EQ(read, "n1\rMilk\r") << "the session goes on";
        ASSERT_EQ(messages->size(), 1u);
        const std::vector<std::string> left = frontends::list_journals(folder());
        if (c.left.empty()) {
            EXPECT_TRUE(left.empty()) << "an empty file left: " << left.front();
            EXPECT_EQ(path, "");
        } else {
            ASSERT_EQ(left.size(), 1u);
            EXPECT_EQ(left.front(), path);
            EXPECT_EQ(read_file(path), c.left) << "what was written stays, a beginning of the session";
            EXPECT_FALSE(exists(path + ".end")) << "no end for a journal that lost keys";
        }
        if (c.message.find("Cannot") == 0) {
            EXPECT_EQ(messages->front(), c.message);
        } else {
            const std::string named = path.empty() ? folder() + "/" : path;
            EXPECT_EQ(messages->front().substr(0, 25 + named.size()), "Cannot keep the journal (" + named);
            EXPECT_EQ(messages->front().substr(messages->front().size() - c.message.size() - 1), c.message + ")");
        }
    }
}

TEST_F(JournalTest, ASyncThatFailedIsSaidAtAKeyAfterIt)
{
    // The journal's thread cannot tell the window; the program's thread says
    // it at the next key it reads, once.
    sync_error = EIO;
    const std::string keys(1 << 20, 'a');
    auto j = journal(keys);
    ASSERT_TRUE(j->wait_key(screen_));
    const std::string path = j->path();
    {
        std::unique_lock<std::mutex> lock(synced_mutex);
        ASSERT_TRUE(synced_more.wait_for(lock, patience, [] { return !synced.empty(); }));
    }
    std::size_t read = 1;
    while (messages->empty() && j->wait_key(screen_))
        ++read;
    EXPECT_EQ(read_all(*j).size() + read, keys.size()) << "the session goes on";
    j.reset();
    ASSERT_EQ(messages->size(), 1u);
    EXPECT_EQ(messages->front(), "Cannot keep the journal (" + path + ": Input/output error)");
    const std::string left = read_file(path);
    EXPECT_GE(left.size(), 1u);
    EXPECT_LT(left.size(), keys.size()) << "written on after it failed";
    EXPECT_FALSE(exists(path + ".end")) << "no end for a journal that may have lost keys";
    EXPECT_EQ(synced_lengths(path).size(), 1u) << "synced again after a failure";
}

}  // namespace
