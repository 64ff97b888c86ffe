// Saving: the bytes of data.dat, what becomes of an existing file, its links
// and permission bits, and each way a save can fail with the old file kept.
#include "record/record.hpp"
#include "graphics/graphics.hpp"
#include "graphics/test_hook.hpp"
#include "screen/screen.hpp"
#include "storage/save.hpp"
#include "tests/support/faults.hpp"
#include "tests/support/file_checks.hpp"
#include "tests/support/program_fixture.hpp"
#include "tests/support/run_program.hpp"
#include "tests/support/scratch_dir.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <utility>
#include <string>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using testing_support::in_child;
using testing_support::is_root;
using testing_support::mode_of;
using testing_support::names;
using testing_support::other_gid;
using testing_support::other_uid;
using testing_support::read_file;
using testing_support::remove_tree;
using testing_support::run_catalogue;
using testing_support::RunResult;

using Fields = std::vector<std::string>;  // num, name, godn, garant, proiz, temper

// Fills the record table with exactly these entries. Each must give six texts in the order of
// Fields, each short enough for its field with the terminating zero, as strcpy checks no length;
// there may be at most table_size entries.
void set_table(const std::vector<Fields>& entries)
{
    // Without the reset, entries of an earlier case would remain behind the new ones.
    reset_record_table();
    for (size_t i = 0; i < entries.size(); ++i) {
        ONE& e = list[i];
        char* fields[] = {e.num, e.name, e.godn, e.garant, e.proiz, e.temper};
        for (size_t f = 0; f < 6; ++f)
            std::strcpy(fields[f], entries[i][f].c_str());
    }
    number = static_cast<std::int16_t>(entries.size());
}

const Fields milk = {"1", "Milk", "10d", "2w", "Dairy", "+4"};
// The form of a saved line: num, a space, name and godn run together, a space, garant and proiz
// run together, a space, temper, CR LF. This one is 22 bytes long, which the size limits below
// rely on.
const std::string milk_line = "1 Milk10d 2wDairy +4\r\n";

const char cannot_open[] = "Cannot open output file.";
const char cannot_write[] = "Cannot write output file.";

void write(const std::string& path, const std::string& bytes)
{
    testing_support::write_bytes(path, bytes);
}

// The text of a link as it was written, or an empty string when `path` is no link. symlink_status
// looks at the link itself, so links to nothing and links to themselves work too.
std::string link_of(const std::string& path)
{
    std::error_code error;
    return fs::is_symlink(fs::symlink_status(path)) ? fs::read_symlink(path, error).string() : "";
}

class SaveTest : public testing_support::ProgramTest {
protected:
    // Saves and returns the messages it gave, each of which must also have
    // gone to standard error as one line.
    std::vector<std::string> save()
    {
        // A save reads no key; the empty script is there to collect the messages and reasons.
        ScriptedKeys& script = keys("");
        ::testing::internal::CaptureStderr();
        savelist();
        const std::string err = ::testing::internal::GetCapturedStderr();
        std::string lines;
        for (const std::string& m : script.messages)
            lines += m + "\n";
        EXPECT_EQ(err, lines) << "standard error gets the message alone";
        // Kept for tests that look at the reasons after the call; the next save() overwrites them.
        reasons_ = script.reasons;
        return script.messages;
    }
    std::vector<std::string> reasons_;  // what the last save() told the front end why

    // Compares pixels and palette, so that a changed colour table counts as a change of the
    // picture as well.
    static bool same(const gfx::Surface& a, const gfx::Surface& b)
    {
        return std::equal(a.pixels().begin(), a.pixels().end(), b.pixels().begin()) &&
               a.palette() == b.palette();
    }

    // What a save in a child said: 0 nothing, 1 cannot open, 2 cannot write,
    // 3 anything else; 128 + SIGALRM when it waited for ever. The child is
    // someone else than the directory's owner when `as_plain_user`.
    int save_in_child(bool as_plain_user, const std::function<void()>& before = {})
    {
        // The script is set up before the child starts, and the messages are judged inside the
        // child: only the exit code comes back to the test.
        ScriptedKeys& script = keys("");
        return in_child(
            [&] {
                // The message would otherwise land in the test's own output. 100 stands apart from
                // the codes 0-3, so a failed set-up is not taken for an answer of the save.
                if (!std::freopen("/dev/null", "w", stderr))
                    return 100;
                // Runs in the child, so a limit set here does not touch the test process.
                if (before)
                    before();
                savelist();
                if (script.messages.empty())
                    return 0;
                if (script.messages.size() == 1 && script.messages[0] == cannot_open)
                    return 1;
                if (script.messages.size() == 1 && script.messages[0] == cannot_write)
                    return 2;
                return 3;
            },
            as_plain_user, 10);
    }
    int save_as_plain_user(const std::function<void()>& before = {}) { return save_in_child(true, before); }
    // Hands a file or the directory to the user of save_as_plain_user.
    static void give_away(const std::string& path)
    {
        // Without root there is no second user to give it to, and the file stays with the user
        // running the tests. lchown changes a link itself, not what it names. A failed ASSERT here
        // leaves only this function, not the test that called it.
        if (is_root()) {
            ASSERT_EQ(lchown(path.c_str(), other_uid, other_gid), 0) << path;
        }
    }

    // The scratch directory becomes the current one, which is why the tests can use the bare name
    // "data.dat" as the save does.
    const testing_support::ScratchDir dir_{testing_support::ScratchDir::Enter::yes};
};

TEST_F(SaveTest, WritesEachEntryAsOneCrLfLine)
{
    const std::string moloko = "\x8c\xae\xab\xae\xaa\xae";  // code page 866
    std::vector<Fields> full;
    std::string full_bytes;
    // Fills every slot of the table. Entry 12, for example, has num "2" and name "a", and gives "2
    // a  \r\n": the two spaces are the separators around the empty garant and proiz.
    for (int i = 0; i < table_size; ++i) {
        full.push_back({std::to_string(i % 10), "a", "", "", "", ""});
        full_bytes += std::to_string(i % 10) + " a  \r\n";
    }
    struct Case {
        const char* what;
        std::vector<Fields> entries;
        std::string bytes;
    };
    // The separators are written even when the fields are empty, so an all-empty entry still gives
    // three spaces and CR LF.
    const Case cases[] = {
        {"no entries", {}, ""},
        {"name and godn, garant and proiz run together", {milk}, milk_line},
        {"an all-empty entry", {{"", "", "", "", "", ""}}, "   \r\n"},
        {"code page 866 bytes as stored",
         {{"\xa1", moloko, "\xa4\xad", "\xa3\xae\xa4", "\x8c\x8c\x8a", "\xe2\xff"}},
         "\xa1 " + moloko + "\xa4\xad \xa3\xae\xa4\x8c\x8c\x8a \xe2\xff\r\n"},
        {"the longest fields, and entries in table order",
         {{"9", std::string(29, 'n'), "gggg", std::string(9, 'w'), std::string(9, 'p'), "tt"},
          {"", "B", "", "", "", "5"},
          milk},
         "9 " + std::string(29, 'n') + "gggg " + std::string(9, 'w') + std::string(9, 'p') + " tt\r\n" +
             " B  5\r\n" + milk_line},
        {"a full table", full, full_bytes},
    };
    for (const Case& c : cases) {
        // An older, longer save is replaced as a whole.
        write("data.dat", std::string(4000, 'x'));
        set_table(c.entries);
        // Puts a real picture on the screen first; on a blank one, a save that cleared the screen
        // would go unnoticed.
        initgr();
        setscr();
        const gfx::Surface before = screen();
        // Copies of the picture and the drawing state, taken before the save for comparison after
        // it.
        const gfx::DrawingState state = gfx::drawing_state();

        EXPECT_TRUE(save().empty()) << c.what;
        EXPECT_EQ(read_file("data.dat"), c.bytes) << c.what;
        EXPECT_TRUE(same(before, screen())) << c.what << ": nothing drawn";
        EXPECT_EQ(gfx::drawing_state().viewport, state.viewport) << c.what;
        EXPECT_EQ(gfx::drawing_state().colour, state.colour) << c.what;

        // The second save meets a file that already holds these bytes; it must replace them, not
        // append to them.
        EXPECT_TRUE(save().empty()) << c.what;
        EXPECT_EQ(read_file("data.dat"), c.bytes) << c.what << ": the second save the same";
        EXPECT_EQ(names(), std::vector<std::string>{"data.dat"}) << c.what;
    }
}

TEST_F(SaveTest, FilesBesideDataDatAreLeftAlone)
{
    // Names close to data.dat and to a temporary name, but without the hidden prefix of the save's
    // own temporary files. Each file holds its own name, so a mix-up would show in the contents.
    const std::vector<std::string> others = {"data.dat.XXXXXX", "data.dat.tmp", "data.dat~", "data.da"};
    for (const std::string& name : others)
        write(name, name);
    set_table({milk});
    EXPECT_TRUE(save().empty());
    // Once with no data.dat there and once over the one just made, as both ways could disturb the
    // neighbours.
    EXPECT_TRUE(save().empty());
    EXPECT_EQ(read_file("data.dat"), milk_line);
    for (const std::string& name : others)
        EXPECT_EQ(read_file(name), name);
    std::vector<std::string> expected = others;
    expected.push_back("data.dat");
    // names() is compared as a sorted list, so the expected one has to be sorted too.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names(), expected);
}

// A save killed before its rename leaves its new file under a hidden
// temporary name; the next save removes it, and only what is of that form.
TEST_F(SaveTest, ASaveRemovesWhatADeadSaveLeft)
{
    // The form the save recognises as its own: a leading dot, the name of the target,
    // ".catalogue-" and six characters.
    const std::string dead = ".data.dat.catalogue-Xy12Ab";
    write(dead, "7 Tea1y  \r\n");
    chmod(dead.c_str(), 0644);
    // Access and modification time are both set a minute back, so that the file looks like one
    // left by an earlier save and not like one just being written.
    const timespec then[2] = {{time(nullptr) - 60, 0}, {time(nullptr) - 60, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, dead.c_str(), then, 0), 0);
    // The same six characters at the end, but no hidden prefix: this file belongs to the user and
    // has to survive.
    write("data.dat.Xy12Ab", "the user's");
    set_table({milk});
    EXPECT_TRUE(save().empty());
    EXPECT_EQ(read_file("data.dat"), milk_line);
    EXPECT_EQ(names(), (std::vector<std::string>{"data.dat", "data.dat.Xy12Ab"}));
}

TEST_F(SaveTest, AnExistingFileKeepsItsPermissionBits)
{
    set_table({milk});
    // Under this mask a newly made file gets no bits for group and others: 0666 would become 0600.
    // The modes below can therefore only survive if the save sets them itself.
    const mode_t old_mask = umask(077);
    for (const mode_t mode : {0640, 0604, 0700, 0666}) {
        write("data.dat", "old\r\n");
        ASSERT_EQ(chmod("data.dat", mode), 0);
        EXPECT_TRUE(save().empty());
        EXPECT_EQ(read_file("data.dat"), milk_line);
        EXPECT_EQ(mode_of("data.dat"), mode) << std::oct << mode;
    }
    // The mask belongs to the whole process, so it is put back for the tests that follow.
    umask(old_mask);
}

TEST_F(SaveTest, ANewFileGetsWhatTheUmaskLeavesOf0666)
{
    set_table({milk});
    struct Case {
        mode_t mask, mode;
    };
    // The expected mode is 0666 with the bits of the mask taken away: mask 027 leaves 0640, mask
    // 022 leaves 0644.
    for (const Case c : {Case{027, 0640}, Case{0, 0666}, Case{077, 0600}, Case{022, 0644}}) {
        // The file has to be gone, or the save would keep the bits of the one made in the round
        // before.
        fs::remove("data.dat");
        const mode_t old_mask = umask(c.mask);
        // Only the save runs under the mask; the checks come after the old mask is back.
        const std::vector<std::string> messages = save();
        umask(old_mask);
        EXPECT_TRUE(messages.empty());
        EXPECT_EQ(mode_of("data.dat"), c.mode) << "umask " << std::oct << c.mask;
        EXPECT_EQ(read_file("data.dat"), milk_line);
    }
}

TEST_F(SaveTest, ALinkNamedDataDatIsFollowedAndStays)
{
    set_table({milk});
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> links;  // name, what it names
        std::vector<std::string> existing;                       // files there before
        std::string target;                                      // the file that gets the save
    };
    // An absolute link needs the path of this test's directory, which is known only at run time.
    const std::string absolute = dir_.path() + "/abs.dat";
    const Case cases[] = {
        {"a link to a file beside it", {{"data.dat", "other.dat"}}, {"other.dat"}, "other.dat"},
        {"a link into a directory", {{"data.dat", "sub/real.dat"}}, {"sub/real.dat"}, "sub/real.dat"},
        {"a chain, the second link relative to its own directory",
         {{"data.dat", "sub/hop"}, {"sub/hop", "real.dat"}},
         {"sub/real.dat"},
         "sub/real.dat"},
        {"an absolute link", {{"data.dat", absolute}}, {"abs.dat"}, "abs.dat"},
        {"a link to nothing yet", {{"data.dat", "new.dat"}}, {}, "new.dat"},
        {"a link to nothing yet in a directory", {{"data.dat", "sub/new.dat"}}, {}, "sub/new.dat"},
    };
    for (const Case& c : cases) {
        testing_support::empty_dir(dir_.path());
        fs::create_directory("sub");
        for (const auto& file : c.existing) {
            write(file, "old\r\n");
            // 0604 differs from the 0644 a new file gets under mask 022, so the mode tells whether
            // the old file's bits were kept.
            ASSERT_EQ(chmod(file.c_str(), 0604), 0);
        }
        for (const auto& [name, to] : c.links)
            fs::create_symlink(to, name);
        // Taken after the links and files are made and before the save. The expected listings are
        // these plus the target.
        const std::vector<std::string> here = names(), in_sub = names("sub");
        const mode_t old_mask = umask(022);

        const std::vector<std::string> messages = save();
        umask(old_mask);

        EXPECT_TRUE(messages.empty()) << c.what;
        EXPECT_EQ(read_file(c.target), milk_line) << c.what;
        // Existing targets keep 0604; targets the save had to create get 0666 without the bits of
        // 022.
        EXPECT_EQ(mode_of(c.target), c.existing.empty() ? 0644u : 0604u) << c.what;
        for (const auto& [name, to] : c.links)
            EXPECT_EQ(link_of(name), to) << c.what << ": the link " << name << " stays";
        // Nothing else appears: no temporary file anywhere.
        std::vector<std::string> expected_here = here, expected_sub = in_sub;
        // The target's name is added to the listing of the directory it lies in. "sub/new.dat"
        // adds new.dat to the list of sub, while "abs.dat" goes to the list of the test directory.
        const std::string target_name = fs::path(c.target).filename().string();
        (c.target.rfind("sub/", 0) == 0 ? expected_sub : expected_here).push_back(target_name);
        for (auto* v : {&expected_here, &expected_sub}) {
            std::sort(v->begin(), v->end());
            // A target that was there before is now listed twice, as other.dat is in the first
            // case; one of the two is dropped.
            v->erase(std::unique(v->begin(), v->end()), v->end());
        }
        EXPECT_EQ(names(), expected_here) << c.what;
        EXPECT_EQ(names("sub"), expected_sub) << c.what;
    }
}

TEST_F(SaveTest, WhatCannotBeOpenedIsReportedAndLeftAsItWas)
{
    set_table({milk});
    struct Case {
        const char* what;
        std::function<void()> make;
    };
    // Four obstacles at which opening fails for different reasons; in each, the save has to give
    // the same message and leave the obstacle in place.
    const Case cases[] = {
        {"a directory named data.dat", [] { fs::create_directory("data.dat"); }},
        {"a link to a directory",
         [] {
             fs::create_directory("adir");
             fs::create_symlink("adir", "data.dat");
         }},
        {"a link to itself", [] { fs::create_symlink("data.dat", "data.dat"); }},
        {"a link into a missing directory", [] { fs::create_symlink("missing/new.dat", "data.dat"); }},
    };
    for (const Case& c : cases) {
        testing_support::empty_dir(dir_.path());
        c.make();
        const std::vector<std::string> before = names();
        const std::string link = link_of("data.dat");
        // symlink_status does not follow links, so this is true for the real directory alone and
        // false for the link to adir.
        const bool directory = fs::is_directory(fs::symlink_status("data.dat"));

        EXPECT_EQ(save(), std::vector<std::string>{cannot_open}) << c.what;
        EXPECT_EQ(names(), before) << c.what;
        EXPECT_EQ(link_of("data.dat"), link) << c.what;
        EXPECT_EQ(fs::is_directory(fs::symlink_status("data.dat")), directory) << c.what;
        // Only the second case makes adir. It must be empty: the save may not follow the link and
        // drop a file inside.
        if (fs::is_directory("adir")) {
            EXPECT_TRUE(fs::is_empty("adir")) << c.what;
        }

        // The program goes on: with the obstacle gone the next save succeeds.
        fs::remove("data.dat");
        EXPECT_TRUE(save().empty()) << c.what;
        EXPECT_EQ(read_file("data.dat"), milk_line) << c.what;
    }
}

// Only a regular file is saved into: a device or a FIFO (even one with a
// reader) is refused at once, left as it stands and never waited on.
TEST_F(SaveTest, WhatIsNoRegularFileIsRefusedAtOnce)
{
    set_table({milk});
    struct Case {
        const char* what;
        std::function<bool()> make;  // false: cannot be made here
        bool reader;
    };
    // The /dev/full case goes through a link, the others put the special file under the name
    // data.dat itself. Making a device node takes root; without it make() returns false and the
    // case is passed over.
    const Case cases[] = {
        {"a link to /dev/full", [] { fs::create_symlink("/dev/full", "data.dat"); return true; }, false},
        {"a FIFO without a reader", [] { return mkfifo("data.dat", 0600) == 0; }, false},
        {"a FIFO with a reader", [] { return mkfifo("data.dat", 0600) == 0; }, true},
        {"a device node (root)", [] { return mknod("data.dat", S_IFCHR | 0666, makedev(1, 7)) == 0; }, false},
    };
    for (const Case& c : cases) {
        testing_support::empty_dir(dir_.path());
        if (!c.make())
            continue;
        // O_NONBLOCK lets the reading end open without waiting for a writer. With a reader there,
        // opening the FIFO for writing would succeed, so the save has to refuse it by its type.
        const int reader = c.reader ? open("data.dat", O_RDONLY | O_NONBLOCK) : -1;
        struct stat before;
        // lstat describes data.dat itself, so in the link case the link is compared and not the
        // device behind it.
        ASSERT_EQ(lstat("data.dat", &before), 0);

        // Run in a child so that a save that waits on the FIFO ends with the alarm's code and does
        // not hang the tests. It keeps the current user.
        EXPECT_EQ(save_in_child(false), 1) << c.what << ": Cannot open output file., at once";
        struct stat after;
        ASSERT_EQ(lstat("data.dat", &after), 0);
        EXPECT_EQ(after.st_mode, before.st_mode) << c.what;
        EXPECT_EQ(after.st_rdev, before.st_rdev) << c.what;
        EXPECT_EQ(names(), std::vector<std::string>{"data.dat"}) << c.what;
        if (reader >= 0) {
            char byte;
            // With no writer read gives 0 or an error; a positive count would mean that the save
            // had put a byte into the FIFO.
            EXPECT_LE(read(reader, &byte, 1), 0) << c.what << ": nothing written into it";
            close(reader);
        }
    }
}

// The kernel's protected_symlinks rule, whatever the system's setting: in a
// sticky world-writable directory another user's link is not followed.
TEST_F(SaveTest, AnotherUsersLinkInAStickyDirectoryIsNotFollowed)
{
    if (!is_root())
        GTEST_SKIP() << "needs two users: run as root";
    // Lies beside the scratch directory, not in it, so the listings below show data.dat alone and
    // the file has to be removed by hand at the end.
    const std::string secret = dir_.path() + "-secret";
    write(secret, "root only\n");
    ASSERT_EQ(chmod(secret.c_str(), 0600), 0);
    // 01777 is the sticky bit with write permission for everyone, the mode of /tmp.
    ASSERT_EQ(chmod(".", 01777), 0);
    fs::create_symlink(secret, "data.dat");
    // Only the link changes its owner; the file it names stays with root. Root could write that
    // file, so permission bits alone would not stop the save.
    give_away("data.dat");
    set_table({milk});

    EXPECT_EQ(save(), std::vector<std::string>{cannot_open});
    EXPECT_EQ(read_file(secret), "root only\n");
    EXPECT_EQ(link_of("data.dat"), secret);
    EXPECT_EQ(names(), std::vector<std::string>{"data.dat"});

    // The user's own link there is followed.
    ASSERT_EQ(lchown("data.dat", 0, 0), 0);
    // The same link, now owned by root who runs the save: it is followed, and the file behind it
    // gets the new bytes.
    EXPECT_TRUE(save().empty());
    EXPECT_EQ(read_file(secret), milk_line);
    remove_tree(secret);
}

TEST_F(SaveTest, ASaveByRootKeepsTheFilesOwnerAndGroup)
{
    if (!is_root())
        GTEST_SKIP() << "only root may give a file to another user";
    write("data.dat", "old\r\n");
    ASSERT_EQ(chmod("data.dat", 0640), 0);
    // A file newly made by root would belong to root, so the owner and group checked below have to
    // be carried over by the save.
    give_away("data.dat");
    set_table({milk});

    EXPECT_TRUE(save().empty());
    struct stat now;
    ASSERT_EQ(stat("data.dat", &now), 0);
    EXPECT_EQ(now.st_uid, other_uid);
    EXPECT_EQ(now.st_gid, other_gid);
    // The mask 07777 drops the file type and keeps the permission bits with set-user-ID,
    // set-group-ID and sticky.
    EXPECT_EQ(now.st_mode & 07777, 0640u);
    EXPECT_EQ(read_file("data.dat"), milk_line);
}

TEST_F(SaveTest, AWriteThatFailsHalfWayKeepsTheOldFile)
{
    // Twenty lines of 22 bytes make 440, well past the limit of 100 set below, so the write breaks
    // off part of the way.
    std::vector<Fields> many(20, milk);
    for (const bool existing : {true, false}) {
        testing_support::empty_dir(dir_.path());
        if (existing) {
            // The old file is made by a save without a limit: one short line, which the failed
            // save must leave as it is.
            set_table({{"7", "Tea", "1y", "", "", ""}});
            ASSERT_TRUE(save().empty());
            ASSERT_EQ(chmod("data.dat", 0640), 0);
        }
        const std::vector<std::string> before = names();
        const std::string old_bytes = existing ? read_file("data.dat") : "";
        set_table(many);

        std::vector<std::string> messages;
        {
            // The limit ends with this block, before the files are looked at and the next save
            // runs.
            testing_support::FileSizeLimit limit(100);
            messages = save();
        }

        EXPECT_EQ(messages, std::vector<std::string>{cannot_write}) << existing;
        EXPECT_EQ(names(), before) << existing << ": no temporary file left";
        if (existing) {
            EXPECT_EQ(read_file("data.dat"), old_bytes);
            EXPECT_EQ(mode_of("data.dat"), 0640u);
        }

        // The program goes on: without the limit the same table is saved.
        EXPECT_TRUE(save().empty());
        EXPECT_EQ(read_file("data.dat").size(), 20 * milk_line.size());
    }
}

TEST_F(SaveTest, WithoutRoomForANewFileAWritableDataDatIsWrittenInPlace)
{
    // Longer than the 22 bytes of the new save, so writing in place also has to cut the file:
    // leftover x's would show.
    write("data.dat", std::string(300, 'x'));
    ASSERT_EQ(chmod("data.dat", 0600), 0);
    give_away("data.dat");
    // Root would not be held back by these bits, which is why the save below runs as the plain
    // user.
    ASSERT_EQ(chmod(".", 0555), 0);  // the directory takes no new file
    struct stat old;
    ASSERT_EQ(stat("data.dat", &old), 0);
    set_table({milk});

    EXPECT_EQ(save_as_plain_user(), 0);
    EXPECT_EQ(read_file("data.dat"), milk_line);
    struct stat now;
    ASSERT_EQ(stat("data.dat", &now), 0);
    // A file put in place by a rename would have another inode number.
    EXPECT_EQ(now.st_ino, old.st_ino) << "the same file, written where it stands";
    EXPECT_EQ(now.st_mode & 07777, 0600u);
    EXPECT_EQ(names(), std::vector<std::string>{"data.dat"});
}

// In place, the new length is reserved before a byte changes: a limit it
// would pass (as a full disk) leaves the file as it was, where truncating
// first left it empty; and a data.dat another catalogue is writing is in use.
TEST_F(SaveTest, InPlaceAFailedSaveLeavesTheFileAsItWas)
{
    const std::string old(32, 'o');
    // 440 bytes to save over an old file of 32, so the file has to grow.
    set_table(std::vector<Fields>(20, milk));
    // Two ways to fail: a file size limit of 0, met when room is reserved, and a lock held by this
    // process, met before any writing.
    for (const bool locked : {false, true}) {
        write("data.dat", old);
        ASSERT_EQ(chmod("data.dat", 0666), 0);
        give_away("data.dat");
        ASSERT_EQ(chmod(".", 0555), 0);  // the directory takes no new file
        // Opened in both rounds but locked in one. The lock hangs on this open file, which stays
        // open in the test process while the child saves.
        const int other = open("data.dat", O_RDONLY);
        if (locked) {
            ASSERT_EQ(flock(other, LOCK_EX), 0);
        }

        std::optional<testing_support::FileSizeLimit> limit;  // set in the child only
        const int said = save_as_plain_user([&] {
            // With a limit of 0 the file may not grow by a single byte.
            if (!locked)
                limit.emplace(0);
        });
        // Closing lets go of the lock, so it has to wait until the child is done.
        close(other);
        EXPECT_EQ(said, locked ? 1 : 2) << (locked ? "in use: Cannot open output file., at once"
                                                    : "Cannot write output file.");
        EXPECT_EQ(read_file("data.dat"), old) << locked;
        // The next round and the clean-up need a directory that can be written again.
        ASSERT_EQ(chmod(".", 0700), 0);
    }
}

// In place, where the save cannot keep the old bytes to put them back (a
// file the user may write but not read, one over 1 MiB), it writes nothing:
// under a file size limit (ulimit -f 1) a write would fail half way over
// the old bytes. Where it can keep them, they are put back after the limit.
TEST_F(SaveTest, InPlaceAFileWhoseOldBytesCannotBeKeptIsNotWrittenOver)
{
    // Each line is 48 bytes long, so the 22nd entry passes the 1024 bytes of the limited cases (21
    // lines make 1008).
    std::vector<Fields> long_entries(table_size, {"9", std::string(30, 'n'), "10d", "2w", "Dairy", "+4"});
    struct Case {
        const char* what;
        std::size_t old_size;
        mode_t mode;
        unsigned long limit;  // 0: none
        int said;             // 1: Cannot open output file., 2: Cannot write output file.
    };
    // Mode 0222 lets the user write the file but not read it. The expected answer is 1 where the
    // save refuses to begin, and 2 where it began, failed and put the old bytes back.
    const Case cases[] = {
        {"not readable, 2998 bytes, ulimit -f 1", 2998, 0222, 1024, 1},
        {"not readable, 36 bytes, ulimit -f 1", 36, 0222, 1024, 1},
        {"not readable, no limit", 36, 0222, 0, 1},
        {"over 1 MiB", (1u << 20) + 1, 0666, 0, 1},
        {"readable, 2998 bytes, ulimit -f 1", 2998, 0666, 1024, 2},
        {"readable, 36 bytes, ulimit -f 1", 36, 0666, 1024, 2},
    };
    set_table(long_entries);
    for (const Case& c : cases) {
        // The round before left the directory at 0555, in which a plain user could not remove the
        // old file.
        ASSERT_EQ(chmod(".", 0700), 0);
        testing_support::empty_dir(dir_.path());
        std::string old(c.old_size, 'o');
        // A digit at every hundredth byte marks the position: byte 300 holds '3' and byte 1200
        // holds '2'. Old bytes put back at the wrong place would then differ.
        for (std::size_t i = 0; i < old.size(); i += 100)
            old[i] = static_cast<char>('0' + i / 100 % 10);
        write("data.dat", old);
        ASSERT_EQ(chmod("data.dat", c.mode), 0);
        give_away("data.dat");
        ASSERT_EQ(chmod(".", 0555), 0);  // the directory takes no new file

        std::optional<testing_support::FileSizeLimit> limit;  // set in the child only
        const int said = save_as_plain_user([&] {
            if (c.limit)
                limit.emplace(c.limit);
        });
        EXPECT_EQ(said, c.said) << c.what;
        // Compared as a plain truth value, so that a failure does not print a string of up to a
        // megabyte.
        EXPECT_TRUE(read_file("data.dat") == old) << c.what << ": new bytes over the old ones";
        EXPECT_EQ(names(), std::vector<std::string>{"data.dat"}) << c.what;
    }
    ASSERT_EQ(chmod(".", 0700), 0);
}

TEST_F(SaveTest, WhatThePlainUserMayNotWriteIsReported)
{
    set_table({milk});
    struct Case {
        const char* what;
        mode_t directory_mode;
        bool file;  // a data.dat there before, owned by the user
        mode_t file_mode;
    };
    // In the first case the directory would allow a new file to be renamed over data.dat; the save
    // must still respect the write protection of the file itself.
    const Case cases[] = {
        {"a write-protected data.dat", 0777, true, 0444},
        {"a directory that takes no new file", 0555, false, 0},
        {"neither writable", 0555, true, 0444},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(chmod(".", 0700), 0);
        testing_support::empty_dir(dir_.path());
        if (c.file) {
            write("data.dat", "old\r\n");
            ASSERT_EQ(chmod("data.dat", c.file_mode), 0);
            give_away("data.dat");
        }
        // Set last, since a directory at 0555 would not let a plain user make the file above.
        ASSERT_EQ(chmod(".", c.directory_mode), 0);
        const std::vector<std::string> before = names();

        EXPECT_EQ(save_as_plain_user(), 1) << c.what << ": Cannot open output file.";
        EXPECT_EQ(names(), before) << c.what;
        if (c.file) {
            EXPECT_EQ(read_file("data.dat"), "old\r\n") << c.what;
            EXPECT_EQ(mode_of("data.dat"), c.file_mode) << c.what;
        }
    }
}

// The window and the page hear why, from errno or in our own words.
TEST_F(SaveTest, TheFrontEndIsToldWhy)
{
    using files::sys::Call;
    struct Case {
        const char* what;
        std::function<void(testing_support::Faults&)> make;
        const char* message;
        const char* reason;
    };
    // Static, so that the lambdas without captures can reach it. It is -1 while no case holds a
    // lock.
    static int holder = -1;
    const Case cases[] = {
        {"a directory", [](auto&) { fs::create_directory("data.dat"); }, cannot_open, "Is a directory"},
        {"a FIFO", [](auto&) { mkfifo("data.dat", 0600); }, cannot_open, "not a regular file"},
        {"a read-only file system",
         [](auto& faults) {
             write("data.dat", "old");
             faults.always(Call::access, EROFS);
         },
         cannot_open, "Read-only file system"},
        {"a full disk", [](auto& faults) { faults.always(Call::write, ENOSPC); }, cannot_write,
         "No space left on device"},
        {"another catalogue writing it in place",
         [](auto& faults) {
             write("data.dat", "old");
             // Refusing the unnamed file with EACCES sends the save down the in-place way, where
             // the lock counts.
             faults.always(Call::open_unnamed, EACCES);
             // A lock taken through a separate open stands in the way even within one process, so
             // no second process is needed.
             holder = open("data.dat", O_RDONLY);
             flock(holder, LOCK_EX);
         },
         cannot_open, "in use"},
        {"a link another user planted (root)",
         [](auto&) {
             // Leaves the directory empty; the loop then passes over the case by the "(root)" in
             // its name.
             if (!is_root())
                 return;
             chmod(".", 01777);
             write("secret", "root only");
             fs::create_symlink("secret", "data.dat");
             lchown("data.dat", other_uid, other_gid);
         },
         cannot_open, "a link another user made"},
    };
    set_table({milk});
    for (const Case& c : cases) {
        testing_support::empty_dir(dir_.path());
        testing_support::Faults faults;
        c.make(faults);
        if (std::strstr(c.what, "(root)") && !is_root())
            continue;
        EXPECT_EQ(save(), std::vector<std::string>{c.message}) << c.what;
        // reasons_ belongs to the save() just above, so the two checks have to stay in this order.
        EXPECT_EQ(reasons_, std::vector<std::string>{c.reason}) << c.what;
        // Closes the descriptor, which ends the lock, and sets holder back to -1 so that it is not
        // closed twice.
        if (holder >= 0)
            close(std::exchange(holder, -1));
    }
}

// Each system call of a save fails in turn, on each way a save goes: the
// program says "Cannot write output file." when writing the bytes, giving
// the file its bits and owner, syncing or closing failed, and "Cannot open
// output file." when the file could not be opened, made or put in place;
// data.dat stays the old one byte for byte (or is the new one whole, when
// the failed call came after the new bytes stood), no temporary file is
// left, and the next save goes through.
TEST_F(SaveTest, EachSystemCallFailingInTurnIsReportedAndKeepsTheOldFile)
{
    using files::sys::Call;
    struct Way {
        const char* what;
        // Faults that stay on for the whole way, later saves included; they are what steers the
        // save onto it.
        std::vector<std::pair<Call, int>> conditions;
        bool in_place;
    };
    // EOPNOTSUPP is what a file system without unnamed files answers, and the save then takes a
    // temporary name. EACCES means the directory takes no new file, and the save writes data.dat
    // itself.
    const Way ways[] = {
        {"through an unnamed file", {}, false},
        {"through a temporary name", {{Call::open_unnamed, EOPNOTSUPP}}, false},
        {"in place", {{Call::open_unnamed, EACCES}}, true},
    };
    const std::string old = "7 Tea1y  \r\n";
    set_table({milk});
    for (const Way& way : ways) {
        testing_support::Faults faults;
        for (const auto& [call, error] : way.conditions)
            faults.always(call, error);
        write("data.dat", old);
        // A first save without a further fault records the calls this way makes; the loop below
        // then fails them one at a time.
        ASSERT_TRUE(save().empty());
        const std::vector<Call> calls = faults.calls();
        // Guards against an empty recording, with which the loop would check nothing and still
        // pass.
        ASSERT_GE(calls.size(), 6u) << way.what << ": the save's calls go through the seam";
        for (std::size_t i = 0; i < calls.size(); ++i) {
            const std::string where = std::string(way.what) + ", " + files::sys::call_name(calls[i]);
            // The round before ended with the new bytes in data.dat, so the old ones are put back
            // before each fault.
            write("data.dat", old);
            // The count starts afresh, so that index i means the same call as in the recorded
            // save.
            faults.clear_calls();
            faults.fail_at(static_cast<int>(i), EIO);
            const std::vector<std::string> said = save();
            // Switches off the single fault before the checks and the next save; the faults of the
            // way itself stay on.
            faults.fail_at(-1, 0);

            // Tidying calls come with no message, and the save counts as done in full.
            if (testing_support::is_tidying(calls[i])) {
                EXPECT_TRUE(said.empty()) << where << ": tidying fails no save";
                EXPECT_EQ(read_file("data.dat"), milk_line) << where;
                continue;
            }
            const char* expected = testing_support::is_write_step(calls[i]) ? cannot_write : cannot_open;
            EXPECT_EQ(said, std::vector<std::string>{expected}) << where;
            // When the failed call comes after the new bytes stand, the message is still given but
            // data.dat already holds the new save. Where that point lies depends on whether the
            // file was written in place.
            const bool new_stands = testing_support::is_after_the_new_bytes_stand(calls[i], way.in_place);
            EXPECT_EQ(read_file("data.dat"), new_stands ? milk_line : old) << where;
            EXPECT_EQ(names(), std::vector<std::string>{"data.dat"}) << where;

            EXPECT_TRUE(save().empty()) << where;
            EXPECT_EQ(read_file("data.dat"), milk_line) << where;
        }
    }
}

// The executable: what it prints, and a whole session's file.
class SaveProgram : public ::testing::Test {
protected:
    std::string path(const std::string& name) const { return dir_.path(name); }
    // Not entered, unlike the directory of SaveTest: the program is started in it, and the tests
    // name its files through path().
    const testing_support::ScratchDir dir_;
};

TEST_F(SaveProgram, FailuresGoToStandardErrorAsOneLineAndTheProgramGoesOn)
{
    // N takes six fields, each ended by Enter; then S saves twice and X leaves. Two saves give the
    // message twice, which also shows that the program went on after the first failure.
    const std::string keys = "N1\rMilk\r10d\r2w\rDairy\r+4\rSSX";
    struct Case {
        const char* what;
        std::function<void(const std::string&)> make;
        std::string err;
    };
    const Case cases[] = {
        {"a directory named data.dat", [](const std::string& p) { fs::create_directory(p); },
         "Cannot open output file.\nCannot open output file.\n"},
        {"a link to /dev/full", [](const std::string& p) { fs::create_symlink("/dev/full", p); },
         "Cannot open output file.\nCannot open output file.\n"},
    };
    for (const Case& c : cases) {
        remove_tree(path("data.dat"));
        c.make(path("data.dat"));
        const auto run = run_catalogue({"--keys", "-"}, keys, dir_.path());
        // A failed save does not change the exit status.
        EXPECT_EQ(run.status, 0) << c.what;
        EXPECT_EQ(run.err, c.err) << c.what;
        EXPECT_EQ(run.out, "") << c.what;
    }

    // A full disk, met half way through the file.
    remove_tree(path("data.dat"));
    std::string many;
    // Ten entries make 220 bytes, more than the limit of 100.
    for (int i = 0; i < 10; ++i)
        many += "N1\rMilk\r10d\r2w\rDairy\r+4\r";
    // The keys come from a file this time, which is why "keys" appears in the listing at the end.
    // Both files are written before the limit is set.
    write(path("keys"), many + "SX");
    write(path("data.dat"), milk_line);
    RunResult run;
    {
        // SIGXFSZ as a shell leaves it: the program itself must ignore it.
        testing_support::FileSizeLimit limit(100, testing_support::FileSizeLimit::signal_default);
        run = run_catalogue({"--keys", "keys"}, "", dir_.path());
    }
    EXPECT_EQ(run.status, 0) << "not killed by SIGXFSZ";
    EXPECT_EQ(run.err, "Cannot write output file.\n");
    EXPECT_EQ(read_file(path("data.dat")), milk_line);
    EXPECT_EQ(names(dir_.path()), (std::vector<std::string>{"data.dat", "keys"})) << "no temporary file left";
}

TEST_F(SaveProgram, ASessionThatAddsSortsDeletesAndSaves)
{
    const std::string moloko = "\x8c\xae\xab\xae\xaa\xae";  // code page 866
    // The Backspace in "Pea\bar" takes back the a, so the name becomes Pear. Apple leaves garant,
    // proiz and temper empty. The lower-case n works like N.
    const std::string keys = "N3\rPea\bar\r30\r1y\rOrchard\r+4\r"
                             "N1\r" + moloko + "\r10d\r2w\rDairy\r-2\r"
                             "n2\rApple\r5\r\r\r\r"
                             "N4\rFig\r12\r3m\rFarm\r20\r"
                             "Q"      // Apple, Fig, Pear, moloko
                             "D1\r"   // Fig goes
                             "y"      // by godn: 10d, 30, 5
                             "SX";
    const auto run = run_catalogue({"--keys", "-"}, keys, dir_.path());
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, "");
    // D1 took out Fig, the second of the sorted entries, so the number counts from 0. The order by
    // godn is that of text, not of numbers: "10d" comes before "30" and "30" before "5".
    EXPECT_EQ(read_file(path("data.dat")),
              "1 " + moloko + "10d 2wDairy -2\r\n"
                              "3 Pear30 1yOrchard +4\r\n"
                              "2 Apple5  \r\n");
    // The umask can only be read by setting it, so it is set to 0 for a moment and put back at
    // once.
    EXPECT_EQ(mode_of(path("data.dat")), 0666u & ~[] {
        const mode_t m = umask(0);
        umask(m);
        return m;
    }());
}

}  // namespace
