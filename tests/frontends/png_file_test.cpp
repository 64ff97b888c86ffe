// Screenshots on disk: what becomes of what stood at the path, whether the
// shot is written or fails: an old shot, a device or a FIFO the user named, a
// full disk, a directory that takes no new file, each system call failing in
// turn, no memory for the PNG; and the numbered shots that never replace a
// file.
#include "frontends/png_file.hpp"
#include "graphics/surface.hpp"
#include "tests/support/faults.hpp"
#include "tests/support/file_checks.hpp"
#include "tests/support/png_read.hpp"
#include "tests/support/replaced_new.hpp"
#include "tests/support/run_program.hpp"
#include "tests/support/scratch_dir.hpp"
#include "tests/support/scratch_test.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <thread>
#include <unistd.h>
#include <new>
#include <vector>

namespace {

namespace fs = std::filesystem;
using testing_support::names;
using testing_support::no_memory;
using testing_support::read_file;
using testing_support::write_bytes;

// A screen with something on it: colour numbers by position.
gfx::Surface test_screen()
{
    gfx::Surface screen;
    for (int y = 0; y < gfx::screen_height; ++y)
        for (int x = 0; x < gfx::screen_width; ++x)
            screen.plot(x, y, static_cast<std::uint8_t>((x / 40 + y / 30) % 16));
    return screen;
}

// The reason a shot failed, or "written".
std::string shoot(const std::string& path)
{
    std::string reason;
    return frontends::write_png(test_screen(), path, reason) ? "written" : reason;
}

// Whether `path` holds the test screen as a PNG.
bool holds_the_shot(const std::string& path)
{
    try {
        const testing_support::PngImage image = testing_support::read_png(path);
        const gfx::Surface screen = test_screen();
        return image.width == gfx::screen_width && image.height == gfx::screen_height &&
               std::equal(image.pixels.begin(), image.pixels.end(), screen.pixels().begin());
    } catch (const std::exception&) {
        return false;
    }
}

const std::string old_shot = "an older shot\n";

class PngFile : public testing_support::InScratchDir {};

TEST_F(PngFile, AShotReplacesAnOldOneWholeKeepingItsBits)
{
    write_bytes("shot.png", old_shot);
    ASSERT_EQ(chmod("shot.png", 0640), 0);
    EXPECT_EQ(shoot("shot.png"), "written");
    EXPECT_TRUE(holds_the_shot("shot.png"));
    EXPECT_EQ(testing_support::mode_of("shot.png"), 0640u);
    EXPECT_EQ(names(), std::vector<std::string>{"shot.png"});
}

// A file size limit stands for a full disk: the old shot stays, and a shot
// that could not be made leaves nothing.
TEST_F(PngFile, AShotThatFindsNoRoomLeavesWhatStoodThere)
{
    write_bytes("shot.png", old_shot);
    {
        testing_support::FileSizeLimit limit(100);
        EXPECT_EQ(shoot("shot.png"), "File too large");
        EXPECT_EQ(shoot("new.png"), "File too large");
    }
    EXPECT_EQ(read_file("shot.png"), old_shot);
    EXPECT_EQ(names(), std::vector<std::string>{"shot.png"});
}

// Where the directory takes no new file the shot fails with its reason; it
// is never written over the old one in place.
TEST_F(PngFile, ADirectoryThatTakesNoNewFileLeavesTheOldShot)
{
    write_bytes("shot.png", old_shot);
    ASSERT_EQ(chmod("shot.png", 0666), 0);
    ASSERT_EQ(chmod(".", 0555), 0);
    const int said = testing_support::in_child([] { return shoot("shot.png") == "Permission denied" ? 0 : 1; },
                                               true);
    EXPECT_EQ(said, 0);
    EXPECT_EQ(read_file("shot.png"), old_shot);
    EXPECT_EQ(names(), std::vector<std::string>{"shot.png"});
}

TEST_F(PngFile, ADeviceTheUserNamedIsWrittenDirectlyAndStays)
{
    // Copies of /dev/full and /dev/null: only root may make device nodes.
    if (mknod("myfull", S_IFCHR | 0666, makedev(1, 7)) != 0 || mknod("mynull", S_IFCHR | 0666, makedev(1, 3)) != 0)
        GTEST_SKIP() << "no device nodes here: " << std::strerror(errno);
    EXPECT_EQ(shoot("myfull"), "No space left on device");
    EXPECT_EQ(shoot("mynull"), "written");

    // As the user meets it: the status and the line, and the device kept.
    const auto run = testing_support::run_catalogue({"--keys", "-", "--screenshot", "myfull"}, "x", dir_.path());
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "catalogue: cannot write myfull: No space left on device\n");

    for (const char* device : {"myfull", "mynull"}) {
        struct stat info;
        ASSERT_EQ(lstat(device, &info), 0) << device << " is gone";
        EXPECT_TRUE(S_ISCHR(info.st_mode)) << device;
    }
    EXPECT_EQ(names(), (std::vector<std::string>{"myfull", "mynull"}));
}

// A FIFO the user named gets the shot when someone reads it, and is refused
// at once when nobody does; it stays either way.
TEST_F(PngFile, AFifoTheUserNamedGetsTheShotIfSomeoneReads)
{
    ASSERT_EQ(mkfifo("pipe", 0600), 0);
    EXPECT_EQ(testing_support::in_child([] { return shoot("pipe") == "a FIFO with no reader" ? 0 : 1; }, false, 10),
              0)
        << "refused at once";

    const int reader = open("pipe", O_RDONLY | O_NONBLOCK);
    const int keeper = open("pipe", O_WRONLY);  // no end of input before the shot
    fcntl(reader, F_SETFL, 0);
    std::string got;
    std::thread reading([&] {
        char buffer[4096];
        for (ssize_t n; (n = read(reader, buffer, sizeof buffer)) > 0;)
            got.append(buffer, static_cast<std::size_t>(n));
    });
    EXPECT_EQ(shoot("pipe"), "written");
    close(keeper);
    reading.join();
    close(reader);
    write_bytes("read.png", got);
    EXPECT_TRUE(holds_the_shot("read.png"));
    struct stat info;
    ASSERT_EQ(lstat("pipe", &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
}

TEST_F(PngFile, EachSystemCallFailingInTurnLeavesTheOldShot)
{
    testing_support::Faults faults;
    write_bytes("shot.png", old_shot);
    ASSERT_EQ(shoot("shot.png"), "written");
    const std::vector<files::sys::Call> calls = faults.calls();
    ASSERT_GE(calls.size(), 6u) << "the shot's calls go through the seam";
    for (std::size_t i = 0; i < calls.size(); ++i) {
        const std::string where = files::sys::call_name(calls[i]);
        write_bytes("shot.png", old_shot);
        faults.clear_calls();
        faults.fail_at(static_cast<int>(i), EIO);
        const std::string said = shoot("shot.png");
        faults.fail_at(-1, 0);

        EXPECT_EQ(said, "Input/output error") << where;
        if (testing_support::is_after_the_new_bytes_stand(calls[i], false)) {
            EXPECT_TRUE(holds_the_shot("shot.png")) << where;
        } else {
            EXPECT_EQ(read_file("shot.png"), old_shot) << where;
        }
        EXPECT_EQ(names(), std::vector<std::string>{"shot.png"}) << where;
        EXPECT_EQ(shoot("shot.png"), "written") << where << ": the next shot";
        EXPECT_TRUE(holds_the_shot("shot.png")) << where;
    }
}

// No memory for the PNG's bytes (libpng's error leaves our callback by
// longjmp): the shot fails saying so and leaves what stood at the path.
TEST_F(PngFile, AShotWithNoMemoryForItsBytesSaysSoAndLeavesTheOldShot)
{
    write_bytes("shot.png", old_shot);
    const gfx::Surface screen = test_screen();
    const std::string path = "shot.png";
    std::string reason;
    reason.reserve(64);
    no_memory = true;
    const bool written = frontends::write_png(screen, path, reason);
    no_memory = false;
    EXPECT_FALSE(written);
    EXPECT_EQ(reason, "out of memory");
    EXPECT_EQ(read_file("shot.png"), old_shot);
    EXPECT_EQ(names(), std::vector<std::string>{"shot.png"});
}

TEST_F(PngFile, ANumberedShotTakesTheNextFreeNameAndReplacesNothing)
{
    write_bytes("catalogue-001.png", old_shot);
    fs::create_symlink("elsewhere.png", "catalogue-002.png");
    const gfx::Surface screen = test_screen();
    for (const char* expected : {"catalogue-003.png", "catalogue-004.png"}) {
        std::string path, reason;
        EXPECT_TRUE(frontends::write_numbered_png(screen, path, reason)) << reason;
        EXPECT_EQ(path, expected);
        EXPECT_TRUE(holds_the_shot(expected));
    }
    EXPECT_EQ(read_file("catalogue-001.png"), old_shot);
    EXPECT_EQ(fs::read_symlink("catalogue-002.png"), "elsewhere.png");
    EXPECT_FALSE(fs::exists("elsewhere.png"));
    EXPECT_EQ(names(), (std::vector<std::string>{"catalogue-001.png", "catalogue-002.png", "catalogue-003.png",
                                                 "catalogue-004.png"}));
}

}  // namespace
