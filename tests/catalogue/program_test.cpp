// The executable as a user runs it: options, statuses, key scripts and the
// screenshot file.
#include "record/record.hpp"
#include "graphics/graphics.hpp"
#include "screen/screen.hpp"
#include "tests/support/png_read.hpp"
#include "tests/support/program_fixture.hpp"
#include "tests/support/run_program.hpp"
#include "tests/support/scratch_test.hpp"

#include <gtest/gtest.h>

#include <png.h>

#include <cstdlib>
#include <filesystem>
#include <sys/wait.h>

namespace {

using testing_support::read_png;
using testing_support::run_catalogue;

// The scratch files are a protected base: test bodies still reach their members, since TEST_F
// makes each test a class derived from this one, while code outside cannot.
class ProgramRun : public testing_support::ProgramTest, protected testing_support::ScratchFiles {};

// The single key x ends the session at once, so the picture holds the bare frame before anything
// is typed into it.
TEST_F(ProgramRun, ScreenshotOfTheFrameIsAPalettePngOfColourNumbers)
{
    const auto run = run_catalogue({"--keys", "-", "--screenshot", "frame.png"}, "x", dir_.path());
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "");

    // Pixels are compared as palette numbers, not as RGB values, so two entries that happened to
    // show the same colour would still count as different.
    const auto png = read_png(path("frame.png"));
    EXPECT_EQ(png.width, 640);
    EXPECT_EQ(png.height, 480);
    EXPECT_EQ(png.colour_type, PNG_COLOR_TYPE_PALETTE);
    EXPECT_TRUE(png.bit_depth == 4 || png.bit_depth == 8);
    ASSERT_EQ(png.palette.size(), 16u);
    EXPECT_EQ(png.palette[0], (gfx::Rgb{0xAA, 0x00, 0x00})) << "entry 0 shows red";
    // The loop starts at 1 because entry 0 is the one that departs from vga_palette: the
    // screenshot shows it as red, checked just above.
    for (int c = 1; c < 16; ++c)
        EXPECT_EQ(png.palette[c], gfx::vga_palette[c]) << c;
    // Both ends and the middle of the line are sampled on rows 19 to 21, so a rule that is too
    // short, too thin or shifted by one row fails here with its place named.
    for (int x : {0, 320, 639})
        for (int y : {19, 20, 21})
            EXPECT_EQ(png.at(x, y), 11) << "the rule at " << x << "," << y;

    // The same frame drawn here, pixel for pixel.
    setscr();
    // ASSERT rather than EXPECT: the test stops at the first wrong pixel instead of reporting up
    // to 640 * 480 = 307200 of them.
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            ASSERT_EQ(png.at(x, y), screen().at(x, y)) << "at " << x << "," << y;
}

// The program runs the keys in its own process and the same keys are then run here, so the two
// screens must agree. Any change to the key string has to be made in both places.
TEST_F(ProgramRun, KeyFileRunsTheSessionAndEndsWhenTheKeysRunOut)
{
    write("keys", "N7\rTea\r1y\r\r\r\r");  // no X: the keys simply end
    const auto run = run_catalogue({"--keys", "keys", "--screenshot", "shot.png"}, "", dir_.path());
    ASSERT_EQ(run.status, 0) << run.err;
    const auto png = read_png(path("shot.png"));

    // The record table belongs to this process and may hold entries from an earlier test, whereas
    // the program starts afresh; without the reset the two sessions could draw different rows.
    reset_record_table();
    run_session("N7\rTea\r1y\r\r\r\r");
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            ASSERT_EQ(png.at(x, y), screen().at(x, y)) << "at " << x << "," << y;
    // Two screens on which nothing was drawn would also match, so this asks for a difference
    // between row 39 and row 40 at the left edge.
    EXPECT_NE(png.at(0, 40), png.at(0, 39)) << "sanity: something was drawn in the first row";
}

TEST_F(ProgramRun, EndsAtXWithoutReadingFurther)
{
    const auto run = run_catalogue({"--keys", "-"}, "xN1\r", dir_.path());
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "");
    EXPECT_FALSE(std::filesystem::exists(path("data.dat")));
}

// Each case stops at its first complaint, and the expected text is the whole of standard error, so
// a second message or a changed word fails the case.
TEST_F(ProgramRun, BadUsageSaysWhatAndWhereHelpIsWithStatus2)
{
    // One directory serves two cases: opening it to read keys and opening it to record must both
    // give the system's own reason, "Is a directory".
    std::filesystem::create_directory(path("adir"));
    // The case that names this file has a stray argument after it, so the command line is refused
    // although --record by itself was good.
    write("kept", "not emptied by a run that stops at bad usage");
    struct Case {
        std::vector<std::string> args;
        std::string err;
    };
    const Case cases[] = {
        {{"--bogus"}, "catalogue: unknown option '--bogus'\n"},
        {{"-z"}, "catalogue: unknown option '-z'\n"},
        {{"--keys"}, "catalogue: option '--keys' needs an argument\n"},
        {{"--keys", "-", "--screenshot"}, "catalogue: option '--screenshot' needs an argument\n"},
        {{"--keys", "-", "stray"}, "catalogue: unexpected argument 'stray'\n"},
        {{"--keys", "missing"}, "catalogue: cannot read keys from missing: No such file or directory\n"},
        {{"--keys", "adir"}, "catalogue: cannot read keys from adir: Is a directory\n"},
        {{"--keys", "-", "--record"}, "catalogue: option '--record' needs an argument\n"},
        {{"--keys", "-", "--record", "adir"}, "catalogue: cannot write adir: Is a directory\n"},
        {{"--record", "no/rec"}, "catalogue: cannot write no/rec: No such file or directory\n"},
        {{"--record", "kept", "stray"}, "catalogue: unexpected argument 'stray'\n"},
        {{"--scale=big"}, "catalogue: --scale takes fit or integer, not 'big'\n"},
        {{"--scale"}, "catalogue: option '--scale' needs an argument\n"},
        // An empty file name names nothing (it is not the current directory).
        {{"--keys", ""}, "catalogue: --keys takes a file name, not ''\n"},
        {{"--keys", "-", "--screenshot", ""}, "catalogue: --screenshot takes a file name, not ''\n"},
        {{"--screenshot=", "--keys", "-"}, "catalogue: --screenshot takes a file name, not ''\n"},
        {{"--record", ""}, "catalogue: --record takes a file name, not ''\n"},
    };
    for (const Case& c : cases) {
        // Said before any window opens: the window would need a display.
        const auto run = run_catalogue(c.args, "x", dir_.path(), {"DISPLAY", "WAYLAND_DISPLAY"});
        // Status 2 tells bad usage from a window that could not be opened. Cases without --keys,
        // such as --record no/rec, would go on to open one if the mistake were missed.
        EXPECT_EQ(run.status, 2) << c.err;
        EXPECT_EQ(run.err, c.err + "Try 'catalogue --help' for more information.\n");
        EXPECT_EQ(run.out, "");
    }
    // Checked once after the loop, which is enough: a case that emptied the file would leave it
    // empty.
    EXPECT_EQ(testing_support::read_file(path("kept")), "not emptied by a run that stops at bad usage");
}

TEST_F(ProgramRun, RecordHoldsTheKeysReadAndReplaysToTheSameScreenAndData)
{
    // Keys after X are never read, so never recorded.
    using namespace std::string_literals;
    // The s suffix keeps the bytes after \0, where a plain literal turned into a string would end.
    // The keys also cover a byte above 127, a backspace, and an x typed into a field, which must
    // not end the session; the final x does.
    const std::string session = "n1\rMilk\r10d\r\xE0\r\0;Dairy\r+4\rqn2\rTea\bx\r\r\r\r\rsx"s;
    const std::string keys = session + "N9\r";
    // N9 and its Enter follow the final x on standard input, so the recording must equal session
    // and not keys.
    auto run = run_catalogue({"--keys", "-", "--record", "rec", "--screenshot", "typed.png"}, keys,
                             dir_.path());
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(testing_support::read_file(path("rec")), session);
    const std::string typed_data = testing_support::read_file(path("data.dat"));
    // Without this, two runs that both saved nothing would agree in the comparison below and prove
    // nothing.
    ASSERT_NE(typed_data, "");

    // The first run's save must go, or the replay could pass on the old file without writing one.
    // The recording ends in sx, so the replay saves by itself.
    std::filesystem::remove(path("data.dat"));
    run = run_catalogue({"--keys", "rec", "--screenshot", "replayed.png"}, "", dir_.path());
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(testing_support::read_file(path("data.dat")), typed_data);
    // Decoded pixels are compared, not file bytes, so the test does not depend on how the PNG is
    // compressed.
    EXPECT_EQ(read_png(path("replayed.png")).pixels, read_png(path("typed.png")).pixels);
}

// On Linux /dev/full can be opened for writing but refuses each write with "No space left on
// device", so the failure comes after the session has started and not as bad usage.
TEST_F(ProgramRun, RecordThatStopsWorkingIsSaidOnceAndTheSessionGoesOn)
{
    if (!std::filesystem::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full";
    const auto run = run_catalogue({"--keys", "-", "--record", "/dev/full"},
                                   "n1\rMilk\r10d\r2w\rDairy\r+4\rsx", dir_.path());
    EXPECT_EQ(run.status, 0);
    // Equality with the entire error output is what proves the message comes once, although many
    // more keys follow the one that failed.
    EXPECT_EQ(run.err, "Recording stopped: cannot write /dev/full: No space left on device\n");
    // The s is the last key but one, so this line exists because the session ran on without its
    // recording. It holds the six typed fields 1, Milk, 10d, 2w, Dairy and +4 in order.
    EXPECT_EQ(testing_support::read_file(path("data.dat")), "1 Milk10d 2wDairy +4\r\n");
}

TEST_F(ProgramRun, HelpAndVersion)
{
    const auto help = run_catalogue({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.err, "");
    for (const char* text :
         {"--keys", "--record", "--screenshot", "--version", "data.dat", "Alt+Enter", "Ctrl+F5"})
        EXPECT_NE(help.out.find(text), std::string::npos) << text;
    const auto short_help = run_catalogue({"-h"});
    EXPECT_EQ(short_help.status, 0);
    EXPECT_EQ(short_help.out, help.out);

    const auto version = run_catalogue({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, std::string("catalogue ") + CATALOGUE_VERSION + "\n");
}

// Keys that fail to be read to their end and standard output that cannot be
// written are status 1 with the reason, as GNU tools check their output.
TEST_F(ProgramRun, UnreadableKeysAndUnwritableOutputAreStatus1)
{
    // /proc/self/mem opens, but reading from offset 0 fails because nothing is mapped there. That
    // is a failure during the read, status 1, unlike a key file that cannot be opened, which is
    // bad usage with status 2.
    const auto keys = run_catalogue({"--keys", "/proc/self/mem"}, "", dir_.path());
    EXPECT_EQ(keys.status, 1);
    EXPECT_EQ(keys.err, "catalogue: cannot read keys: Input/output error\n");

    for (const char* option : {"--help", "--version"}) {
        // A shell is needed to point standard output at /dev/full; the reason still arrives
        // because standard error goes to a file of its own.
        const std::string command = std::string(CATALOGUE_EXECUTABLE) + " " + option + " > /dev/full 2> " + path("err");
        const int status = std::system(command.c_str());
        // std::system returns a wait status, so the exit code means something only when the
        // process ended normally.
        EXPECT_TRUE(WIFEXITED(status)) << option;
        EXPECT_EQ(WEXITSTATUS(status), 1) << option;
        EXPECT_EQ(testing_support::read_file(path("err")),
                  "catalogue: cannot write standard output: No space left on device\n")
            << option;
    }
}

// A screenshot that cannot be written is status 1 without the help hint, whereas a --record path
// in a missing directory is refused as bad usage with status 2.
TEST_F(ProgramRun, UnwritableScreenshotIsStatus1WithTheReason)
{
    const auto run = run_catalogue({"--keys", "-", "--screenshot", "no/such/dir/s.png"}, "x", dir_.path());
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "catalogue: cannot write no/such/dir/s.png: No such file or directory\n");
}

}  // namespace
