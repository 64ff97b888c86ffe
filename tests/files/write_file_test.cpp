// Replacing a file safely, on the real system: what becomes of what stood at
// the path (a file, a link, a device, a FIFO), its owner and bits, a full
// disk, a file size limit, the in-place case and its lock, and new numbered
// files.
#include "files/write_file.hpp"
#include "tests/support/faults.hpp"
#include "tests/support/file_checks.hpp"
#include "tests/support/run_program.hpp"
#include "tests/support/scratch_dir.hpp"
#include "tests/support/scratch_test.hpp"
#include "tests/support/write_rules.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/file.h>
#include <thread>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using files::Outcome;
using files::Rules;
using testing_support::describe;
using testing_support::names;
using testing_support::picture_rules;
using testing_support::read_file;
using testing_support::stat_of;
using testing_support::write_bytes;

// As a table is written, but without removing dead saves first.
constexpr Rules data_rules{.in_place_fallback = true, .into_non_regular = false};
// Tests that loop over both sets expect the same outcome from each. Where the two part, as at a
// FIFO or in a directory that takes no new file, the test names the set it means.
constexpr Rules rule_sets[] = {data_rules, picture_rules};

// The bytes go over as a pointer and a length, so an empty string asks for a file of no bytes.
Outcome put(const std::string& path, const std::string& bytes, Rules rules)
{
    return files::replace_file(path.c_str(), {bytes.data(), bytes.size()}, rules);
}

// The tests name files by relative paths and so rely on the scratch directory being the working
// directory; dir_.path() serves to empty it between cases.
class WriteFile : public testing_support::InScratchDir {};

TEST_F(WriteFile, ReplacesTheWholeFileKeepingItsPermissionBits)
{
    struct Case {
        const char* what;
        bool existing;
        // `old_mode` is given to the existing file, `mask` is the umask during the write, and
        // `mode` is what the file must have afterwards.
        mode_t old_mode, mask, mode;
        std::string bytes;
    };
    // A new file gets 0666 less the umask: 022 gives 0644 and 077 gives 0600. An existing file's
    // bits must not pass through the umask: 02750 under 077 would come out as 02700, but 02750 is
    // expected.
    const Case cases[] = {
        {"a new file, umask 022", false, 0, 022, 0644, "new\r\n"},
        {"a new file, umask 077", false, 0, 077, 0600, "new\r\n"},
        {"an existing file keeps its bits", true, 0640, 022, 0640, "new\r\n"},
        {"its set-group-ID bit too", true, 02750, 077, 02750, std::string(3000, 'n')},
        {"nothing to write", true, 0604, 0, 0604, ""},
    };
    for (const Rules rules : rule_sets) {
        for (const Case& c : cases) {
            testing_support::empty_dir(dir_.path());
            // With no file there before, 0 takes the place of the old inode number, so the same
            // inequality below serves both kinds of case.
            ino_t old_inode = 0;
            if (c.existing) {
                write_bytes("f", std::string(4000, 'x'));
                // chmod is not subject to the umask, so the file has exactly these bits whatever
                // mask the test was started with.
                ASSERT_EQ(chmod("f", c.old_mode), 0);
                old_inode = stat_of("f").st_ino;
            }
            // The umask belongs to the whole process, so it is put back straight after the write,
            // before any check or the next case's setup can run under it.
            const mode_t old_mask = umask(c.mask);
            const Outcome o = put("f", c.bytes, rules);
            umask(old_mask);

            EXPECT_TRUE(o.ok) << c.what << ": " << describe(o);
            EXPECT_EQ(read_file("f"), c.bytes) << c.what;
            EXPECT_EQ(testing_support::mode_of("f"), c.mode) << c.what << std::oct << " " << c.mode;
            // The old file still exists while its replacement is made, so the two cannot share an
            // inode number; an equal number would mean that the file had been written in place.
            EXPECT_NE(stat_of("f").st_ino, old_inode) << c.what << ": a new file, renamed over";
            EXPECT_EQ(names(), std::vector<std::string>{"f"}) << c.what;
        }
    }
}

TEST_F(WriteFile, WhatCannotBeReplacedIsRefusedAsItStands)
{
    struct Case {
        const char* what;
        // A plain function pointer is enough: the lambdas capture nothing and work on "f" in the
        // current directory.
        void (*make)();
        const char* reason;
    };
    const Case cases[] = {
        {"a directory", [] { fs::create_directory("f"); }, "Is a directory"},
        {"a path ending in a slash", [] { fs::create_directory("f"); }, "Is a directory"},
        {"a link to itself", [] { fs::create_symlink("f", "f"); }, "Too many levels of symbolic links"},
        {"a link into a missing directory", [] { fs::create_symlink("none/f", "f"); },
         "No such file or directory"},
        {"a write-protected file (not for root)",
         [] {
             // Renaming over "f" would need rights on the directory alone, so this refusal has to
             // come from the file's own missing write permission.
             write_bytes("f", "old");
             chmod("f", 0444);
         },
         "Permission denied"},
    };
    for (const Rules rules : rule_sets) {
        for (const Case& c : cases) {
            testing_support::empty_dir(dir_.path());
            c.make();
            // The wording of `what` steers the test: "slash" makes the path "f/", and "not for
            // root" drops the checks when root runs it. Rewording a case can therefore change what
            // is tested.
            const std::string path = std::strstr(c.what, "slash") ? "f/" : "f";
            // Root passes over permission bits, so a mode of 0444 does not stop it and the
            // expected refusal would not come.
            const bool skip = std::strstr(c.what, "not for root") && testing_support::is_root();
            const std::vector<std::string> before = names();
            // The overload taking an error code gives false for the link to itself instead of
            // throwing, so this case goes on to the write.
            std::error_code error;
            const std::string old = fs::is_regular_file("f", error) ? read_file("f") : "";
            const Outcome o = put(path, "new", rules);
            if (skip)
                continue;
            // The "opening" stage shows that the refusal came before any byte was to be written.
            EXPECT_EQ(describe(o), std::string("opening: ") + c.reason) << c.what;
            EXPECT_EQ(names(), before) << c.what;
            // `old` is filled just for the write-protected file; the other cases have no readable
            // regular file at "f" to compare.
            if (!old.empty()) {
                EXPECT_EQ(read_file("f"), old) << c.what;
            }
        }
    }
}

// Whether a data file or a picture goes into what is not a regular file, and
// the FIFO never makes it wait. Each write runs in a child that a hang would
// let run out of time.
TEST_F(WriteFile, AFifoIsWrittenOnlyAsAPictureAndNeverWaitedOn)
{
    // The one FIFO serves all four cases, so each of them also depends on the earlier ones having
    // left it in place.
    ASSERT_EQ(mkfifo("f", 0600), 0);
    struct Case {
        Rules rules;
        // Whether the test holds a reading end open while the child writes.
        bool reader;
        const char* outcome;
    };
    const Case cases[] = {
        {data_rules, false, "opening: not a regular file"},
        {data_rules, true, "opening: not a regular file"},
        {picture_rules, false, "opening: a FIFO with no reader"},
        {picture_rules, true, "done"},
    };
    const std::string bytes(100000, 'p');  // more than a pipe holds at once
    for (const Case& c : cases) {
        // The reader reads until every writer is gone; our own write end
        // keeps it from taking "no writer yet" for the end.
        const int reader = c.reader ? open("f", O_RDONLY | O_NONBLOCK) : -1;
        // Opened after the reader, because opening a FIFO for writing alone waits until someone
        // has it open for reading. The reader could open first without waiting thanks to
        // O_NONBLOCK.
        const int keeper = c.reader ? open("f", O_WRONLY) : -1;
        std::string got;
        std::thread reading;
        if (c.reader) {
            // Clears O_NONBLOCK again. Otherwise a read from the still empty FIFO would fail at
            // once with EAGAIN, and the loop below would take that for the end.
            fcntl(reader, F_SETFL, 0);
            // The reading runs beside the child because the child cannot finish its 100000 bytes
            // unless someone empties the pipe meanwhile.
            reading = std::thread([&] {
                char buffer[4096];
                for (ssize_t n; (n = read(reader, buffer, sizeof buffer)) > 0;)
                    got.append(buffer, static_cast<std::size_t>(n));
            });
        }
        // The child compares the outcome itself and hands back 0 or 1, since its exit status is
        // what reaches this process.
        const int status = testing_support::in_child(
            [&] { return describe(put("f", bytes, c.rules)) == c.outcome ? 0 : 1; }, false, 10);
        if (c.reader) {
            // The order counts. Closing the keeper lets the thread see the end of the data, the
            // join waits until `got` is complete, and the descriptor the thread reads from may be
            // closed after that.
            close(keeper);
            reading.join();
            close(reader);
        }
        EXPECT_EQ(status, 0) << c.outcome << (status == 128 + SIGALRM ? ": it waited" : "");
        // A data file refused while a reader is listening must not have let a single byte through,
        // so `got` is empty in every case but the last.
        EXPECT_EQ(got, std::strcmp(c.outcome, "done") == 0 && c.reader ? bytes : "") << c.outcome;
        EXPECT_TRUE(S_ISFIFO(stat_of("f").st_mode)) << c.outcome << ": the FIFO stays";
        EXPECT_EQ(names(), std::vector<std::string>{"f"});
    }
}

TEST_F(WriteFile, ADeviceIsWrittenDirectlyAsAPictureAndNeverRemoved)
{
    // Copies of /dev/null and /dev/full: only root may make device nodes.
    if (mknod("null", S_IFCHR | 0666, makedev(1, 3)) != 0 || mknod("full", S_IFCHR | 0666, makedev(1, 7)) != 0)
        GTEST_SKIP() << "no device nodes here: " << std::strerror(errno);
    // Writing to "link" must reach the device behind it and so fail as "full" does, with the link
    // itself left standing.
    fs::create_symlink("full", "link");
    struct Case {
        const char* path;
        Rules rules;
        const char* outcome;
    };
    const Case cases[] = {
        {"null", picture_rules, "done"},
        {"full", picture_rules, "writing: No space left on device"},
        {"link", picture_rules, "writing: No space left on device"},
        {"null", data_rules, "opening: not a regular file"},
        {"full", data_rules, "opening: not a regular file"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(describe(put(c.path, std::string(5000, 'p'), c.rules)), c.outcome) << c.path;
        EXPECT_EQ(names(), (std::vector<std::string>{"full", "link", "null"})) << c.path;
        // The names alone would not show a regular file renamed over a device node; the device
        // numbers would.
        EXPECT_EQ(stat_of("full").st_rdev, makedev(1, 7));
        EXPECT_EQ(stat_of("null").st_rdev, makedev(1, 3));
        EXPECT_TRUE(S_ISLNK(stat_of("link").st_mode));
    }
}

// The kernel's protected_symlinks rule, kept whatever the system's setting:
// in a sticky world-writable directory only a link of the user's own or of
// the directory's owner is followed.
TEST_F(WriteFile, APlantedLinkInAStickyDirectoryIsNotFollowed)
{
    // Giving the directory and the link to another user, as the cases need, takes root. The writes
    // then run as user 0, which is "our own" below.
    if (!testing_support::is_root())
        GTEST_SKIP() << "needs two users: run as root";
    using testing_support::other_uid;
    struct Case {
        const char* what;
        const char* path;    // written
        uid_t link_owner;    // of shared/f
        uid_t shared_owner;  // of the directory shared
        mode_t shared_mode;
        bool followed;
    };
    // A link is refused when four things hold together: the directory is sticky, all may write to
    // it, and the link's owner is neither the writer nor the directory's owner. Each followed case
    // breaks one: 0777 has no sticky bit, 01775 gives others no write permission, and the two
    // owner cases match an owner. "mine" is our own link, yet the second link it leads to is still
    // checked.
    const Case cases[] = {
        {"another user's link", "shared/f", other_uid, 0, 01777, false},
        {"reached through a link of our own", "mine", other_uid, 0, 01777, false},
        {"our own link", "shared/f", 0, 0, 01777, true},
        {"the directory owner's link", "shared/f", other_uid, other_uid, 01777, true},
        {"not sticky", "shared/f", other_uid, 0, 0777, true},
        {"not writable by all", "shared/f", other_uid, 0, 01775, true},
    };
    for (const Case& c : cases) {
        testing_support::empty_dir(dir_.path());
        write_bytes("secret", "root only\n");
        ASSERT_EQ(chmod("secret", 0600), 0);
        fs::create_directory("shared");
        ASSERT_EQ(chown("shared", c.shared_owner, c.shared_owner), 0);
        ASSERT_EQ(chmod("shared", c.shared_mode), 0);
        // The target is looked up from the directory that holds the link, so "../secret" is the
        // file in the scratch directory.
        fs::create_symlink("../secret", "shared/f");
        // lchown changes the link itself; chown would follow it and give away "secret" instead.
        ASSERT_EQ(lchown("shared/f", c.link_owner, c.link_owner), 0);
        fs::create_symlink("shared/f", "mine");

        for (const Rules rules : rule_sets) {
            const Outcome o = put(c.path, "overwritten\n", rules);
            EXPECT_EQ(describe(o), c.followed ? "done" : "opening: a link another user made") << c.what;
            // Root could write to "secret" in any case, so permissions do not protect it here; the
            // rule about links alone does.
            EXPECT_EQ(read_file("secret"), c.followed ? "overwritten\n" : "root only\n") << c.what;
            EXPECT_TRUE(S_ISLNK(stat_of("shared/f").st_mode)) << c.what << ": the link stays";
            EXPECT_EQ(names("shared"), std::vector<std::string>{"f"}) << c.what;
            // The second rule set runs in the same setup, so the bytes a followed link let in are
            // put back first.
            write_bytes("secret", "root only\n");
        }
    }
}

TEST_F(WriteFile, AReplacedFileKeepsItsOwnerAndGroup)
{
    if (!testing_support::is_root())
        GTEST_SKIP() << "only root may give a file to another user";
    using testing_support::other_gid;
    using testing_support::other_uid;
    for (const Rules rules : rule_sets) {
        for (const mode_t mode : {0640, 06755}) {
            testing_support::empty_dir(dir_.path());
            write_bytes("f", "theirs\n");
            // The owner is given before the mode: Linux clears the set-ID bits of an executable
            // file when its owner changes, so 06755 set first would be down to 0755 here.
            ASSERT_EQ(chown("f", other_uid, other_gid), 0);
            ASSERT_EQ(chmod("f", mode), 0);
            EXPECT_TRUE(put("f", "saved by root\n", rules).ok);
            const struct stat now = stat_of("f");
            EXPECT_EQ(now.st_uid, other_uid);
            EXPECT_EQ(now.st_gid, other_gid);
            // The mask 07777 leaves out the file type and keeps the set-ID and sticky bits along
            // with the permissions.
            EXPECT_EQ(now.st_mode & 07777, mode) << std::oct << mode << ": after the owner is given";
            EXPECT_EQ(read_file("f"), "saved by root\n");
        }
    }
}

// A file system that keeps no owners or modes (FAT) answers fchmod and
// fchown with ENOSYS or EOPNOTSUPP: nothing to keep, no failure.
TEST_F(WriteFile, AFileSystemWithoutOwnersOrModesIsWrittenAllTheSame)
{
    using files::sys::Call;
    // The four loops make sixteen writes: two calls, two answers, a new or an existing file, and
    // both rule sets.
    for (const Call call : {Call::chmod, Call::chown}) {
        for (const int error : {ENOSYS, EOPNOTSUPP}) {
            for (const bool existing : {false, true}) {
                for (const Rules rules : rule_sets) {
                    const std::string what = std::string(files::sys::call_name(call)) + " answering " +
                                             std::strerror(error) + (existing ? ", replacing" : ", a new file");
                    testing_support::empty_dir(dir_.path());
                    if (existing)
                        write_bytes("f", "old");
                    // Made anew for each pass, so an answer set for one call does not carry over
                    // to the next combination.
                    testing_support::Faults faults;
                    faults.always(call, error);
                    EXPECT_EQ(describe(put("f", "new", rules)), "done") << what;
                    EXPECT_EQ(read_file("f"), "new") << what;
                    EXPECT_EQ(names(), std::vector<std::string>{"f"}) << what;
                }
            }
        }
    }
    // Other answers are failures as before.
    testing_support::Faults faults;
    // EPERM means that modes exist but this one was refused. The save then stops in its writing
    // stage, before the rename, and "f" keeps its old bytes.
    faults.always(Call::chmod, EPERM);
    write_bytes("f", "old");
    EXPECT_EQ(describe(put("f", "new", data_rules)), "writing: Operation not permitted");
    EXPECT_EQ(read_file("f"), "old");
}

// Without hard links (a browser's file system, FAT) the new file, made under
// a temporary name, is renamed to its own: no other file takes the name
// first, so a new file gets 0666 less the umask, and a process killed at any
// call leaves either no file or the whole one.
TEST_F(WriteFile, WithoutHardLinksANewFileIsRenamedToItsName)
{
    using files::sys::Call;
    struct Way {
        const char* what;
        std::vector<std::pair<Call, int>> faults;
    };
    // Each way takes away one more means of naming the new file. The first leaves the rename that
    // refuses a taken name; the second answers that with EINVAL too, so a plain rename remains.
    const Way ways[] = {
        {"without hard links", {{Call::open_unnamed, EOPNOTSUPP}, {Call::link, EPERM}}},
        {"without hard links or a rename that keeps a name",
         {{Call::open_unnamed, EOPNOTSUPP}, {Call::link, EOPNOTSUPP}, {Call::rename_noreplace, EINVAL}}},
    };
    for (const Way& way : ways) {
        for (const Rules rules : rule_sets) {
            testing_support::empty_dir(dir_.path());
            testing_support::Faults faults;
            for (const auto& [call, error] : way.faults)
                faults.always(call, error);
            const mode_t old_mask = umask(022);
            EXPECT_EQ(describe(put("f", "new", rules)), "done") << way.what;
            umask(old_mask);
            EXPECT_EQ(read_file("f"), "new") << way.what;
            EXPECT_EQ(testing_support::mode_of("f"), 0644u) << way.what;
            EXPECT_EQ(names(), std::vector<std::string>{"f"}) << way.what;

            // Counted from the write that succeeded, so that the loop stops the process before
            // each of its calls in turn.
            const std::size_t calls = faults.calls().size();
            for (std::size_t i = 0; i < calls; ++i) {
                // The directory must be empty again, else "f" would be there already and the write
                // would replace it by other calls than those counted.
                testing_support::empty_dir(dir_.path());
                const int status = testing_support::in_child([&] {
                    // Starts the count afresh, so that `i` means the i-th call of this write. It
                    // happens in the child, and the parent's record is not touched.
                    faults.clear_calls();
                    faults.kill_at(static_cast<int>(i));
                    return put("f", "new", rules).ok ? 0 : 1;
                });
                // Any other status would mean that call `i` was not reached, and so that this
                // write took fewer calls than the counted one.
                EXPECT_EQ(status, 128 + SIGKILL) << way.what << ", call " << i;
                std::error_code error;
                // A killed process may leave its temporary name behind, so the directory's names
                // are not checked; "f" itself must be missing or whole.
                if (fs::exists("f", error)) {
                    EXPECT_EQ(read_file("f"), "new") << way.what << ": killed before " << i;
                }
            }
        }
    }
}

// Where the directory takes no new file (made so through the seam: root
// would get round a read-only directory), the data file is written where it
// stands; the picture is refused.
class InPlace : public WriteFile {
protected:
    // EACCES ends the attempt to make a new file. EOPNOTSUPP would merely send the write on to a
    // temporary name, and the file would still be replaced.
    void SetUp() override { faults_.always(files::sys::Call::open_unnamed, EACCES); }
    testing_support::Faults faults_;
};

TEST_F(InPlace, TheFileIsWrittenOverWhereItStands)
{
    // The old file has 300 bytes, so the sizes cover growing, shrinking and emptying. Without the
    // cut to length, the seven bytes of "short\r\n" would be followed by 293 old ones.
    for (const std::string& bytes : {std::string(5000, 'n'), std::string("short\r\n"), std::string()}) {
        write_bytes("f", std::string(300, 'x'));
        ASSERT_EQ(chmod("f", 0604), 0);
        const ino_t inode = stat_of("f").st_ino;
        const Outcome o = put("f", bytes, data_rules);
        EXPECT_TRUE(o.ok) << describe(o);
        EXPECT_EQ(read_file("f"), bytes);
        // The same inode shows that the file was written over, the opposite of what the replacing
        // tests ask for.
        EXPECT_EQ(stat_of("f").st_ino, inode);
        EXPECT_EQ(testing_support::mode_of("f"), 0604u);
        EXPECT_EQ(names(), std::vector<std::string>{"f"});
    }
    EXPECT_EQ(describe(put("f", "picture", picture_rules)), "opening: Permission denied");
    // The last pass of the loop left "f" empty, so empty is what the refused picture must leave.
    EXPECT_EQ(read_file("f"), "");
}

TEST_F(InPlace, AFileLockedByAnotherWriterIsInUse)
{
    write_bytes("f", "old\r\n");
    // A flock lock belongs to the open file, not to the process, so this second descriptor stands
    // for another writer without a second process. Reading rights are enough to take it.
    const int other = open("f", O_RDONLY);
    ASSERT_EQ(flock(other, LOCK_EX), 0);
    EXPECT_EQ(describe(put("f", "new\r\n", data_rules)), "opening: in use");
    EXPECT_EQ(read_file("f"), "old\r\n");
    // Closing the descriptor drops the lock, and the same write then goes through.
    close(other);
    EXPECT_TRUE(put("f", "new\r\n", data_rules).ok);
    EXPECT_EQ(read_file("f"), "new\r\n");
}

// The new length is reserved before a byte is written: a limit it would
// pass leaves the file as it was, where truncating first left it empty.
TEST_F(InPlace, ALengthThatDoesNotFitLeavesTheFileAsItWas)
{
    const std::string old(32, 'o');
    write_bytes("f", old);
    {
        // The limit ends with this block. 805 bytes would pass 100, while the old 32 lie below it.
        testing_support::FileSizeLimit limit(100);
        EXPECT_EQ(describe(put("f", std::string(805, 'n'), data_rules)), "writing: File too large");
    }
    EXPECT_EQ(read_file("f"), old);
    {
        // Ten bytes would fit within the old 32, so the file need not grow here; a limit of 0
        // still refuses them, and the old bytes must stand.
        testing_support::FileSizeLimit limit(0);
        EXPECT_EQ(describe(put("f", "0123456789", data_rules)), "writing: File too large");
    }
    EXPECT_EQ(read_file("f"), old);
}

// A small file system of our own, filled up: needs root (mount), else skipped.
class FullDisk : public WriteFile {
protected:
    void SetUp() override
    {
        fs::create_directory("disk");
        if (mount("tmpfs", "disk", "tmpfs", 0, "size=64k") != 0)
            GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(errno);
        // TearDown runs after a skipped SetUp too, so it needs to know whether there is anything
        // to unmount.
        mounted_ = true;
        // Written before the filler, while there is still room for it.
        write_bytes("disk/f", std::string(805, 'o'));
        std::FILE* filler = std::fopen("disk/filler", "wb");
        ASSERT_TRUE(filler);
        const std::string block(4096, 'z');
        // Flushing after each block brings a full disk to light at that block rather than leaving
        // the bytes in the buffer. The loop ends at the first block that does not go through.
        while (std::fwrite(block.data(), 1, block.size(), filler) == block.size() && std::fflush(filler) == 0) {
        }
        std::fclose(filler);
    }
    void TearDown() override
    {
        // MNT_DETACH takes the mount out of the tree even if something in it is still open. This
        // comes before the fixture's members are destroyed, so the scratch directory no longer has
        // a mounted disk in it when it goes.
        if (mounted_)
            umount2("disk", MNT_DETACH);
    }
    bool mounted_ = false;
};

TEST_F(FullDisk, AWriteThatFindsNoRoomLeavesTheOldFile)
{
    const std::string bytes(20000, 'n');
    // A data file goes in place when no new file can be made for want of room; here the room runs
    // out for the bytes, and the failure is told instead.
    EXPECT_EQ(describe(put("disk/f", bytes, data_rules)), "writing: No space left on device");
    EXPECT_EQ(read_file("disk/f"), std::string(805, 'o'));
    EXPECT_EQ(describe(put("disk/f", bytes, picture_rules)), "writing: No space left on device");
    {
        // The same full disk met by a write in place: the old 805 bytes must survive although no
        // second file holds the new ones.
        testing_support::Faults in_place;
        in_place.always(files::sys::Call::open_unnamed, EACCES);
        EXPECT_EQ(describe(put("disk/f", bytes, data_rules)), "writing: No space left on device");
    }
    EXPECT_EQ(read_file("disk/f"), std::string(805, 'o'));
    // The new files that found no room must be gone, with no temporary name left beside these two.
    EXPECT_EQ(names("disk"), (std::vector<std::string>{"f", "filler"}));

    // With the filler gone there is room for both files at once, as a replacement needs: 20000
    // bytes take five pages of 4096, and the old file one, out of 64k.
    fs::remove("disk/filler");
    EXPECT_TRUE(put("disk/f", bytes, data_rules).ok);
    EXPECT_EQ(read_file("disk/f"), bytes);
}

void numbered(unsigned number, std::span<char> name)
{
    // The number is padded to at least three digits: 7 gives "shot-007.png" and 1000 gives
    // "shot-1000.png". snprintf keeps within the span and ends the name with a zero byte.
    std::snprintf(name.data(), name.size(), "shot-%03u.png", number);
}

TEST_F(WriteFile, ANumberedFileTakesTheFirstFreeNameAndReplacesNothing)
{
    write_bytes("shot-001.png", "one");
    // A link to nothing still takes its name. A check that followed it would call the name free,
    // and writing through it would create "nowhere".
    fs::create_symlink("nowhere", "shot-002.png");
    fs::create_directory("shot-003.png");
    const mode_t old_mask = umask(022);
    char name[32];
    // The first call finds 001 to 003 taken and gets 004; the second starts over, finds that one
    // taken too and gets 005.
    for (const char* expected : {"shot-004.png", "shot-005.png"}) {
        const Outcome o = files::create_first_free(numbered, name, {"png", 3});
        EXPECT_TRUE(o.ok) << describe(o);
        EXPECT_STREQ(name, expected);
        EXPECT_EQ(read_file(expected), "png");
        EXPECT_EQ(testing_support::mode_of(expected), 0644u);
    }
    {
        // The faults add up through this block: first no unnamed files, then no hard links either,
        // then no rename that refuses a taken name. Each step must still find the next free
        // number.
        testing_support::Faults no_unnamed_files;
        no_unnamed_files.always(files::sys::Call::open_unnamed, EOPNOTSUPP);
        EXPECT_TRUE(files::create_first_free(numbered, name, {"png", 3}).ok);
        EXPECT_STREQ(name, "shot-006.png");
        // Without hard links the rename must keep the names taken, with
        // RENAME_NOREPLACE or, where there is none, by looking first.
        no_unnamed_files.always(files::sys::Call::link, EPERM);
        EXPECT_TRUE(files::create_first_free(numbered, name, {"png", 3}).ok);
        EXPECT_STREQ(name, "shot-007.png");
        no_unnamed_files.always(files::sys::Call::rename_noreplace, EINVAL);
        EXPECT_TRUE(files::create_first_free(numbered, name, {"png", 3}).ok);
        EXPECT_STREQ(name, "shot-008.png");
    }
    // Restored this late because all the files made above, down to 008, are to be made under 022.
    umask(old_mask);
    EXPECT_EQ(read_file("shot-001.png"), "one");
    EXPECT_EQ(fs::read_symlink("shot-002.png"), "nowhere");
    EXPECT_EQ(testing_support::mode_of("shot-008.png"), 0644u);
    // The full list also shows that no temporary name stayed behind and that nothing was created
    // at "nowhere".
    EXPECT_EQ(names(), (std::vector<std::string>{"shot-001.png", "shot-002.png", "shot-003.png", "shot-004.png",
                                                 "shot-005.png", "shot-006.png", "shot-007.png", "shot-008.png"}));
}

}  // namespace
