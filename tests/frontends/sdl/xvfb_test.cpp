// The real window on a private X server, typed into with xdotool as a person
// would (XTEST: the keys come from the server's keyboard, not sent to the
// window), looked at with xwd.
#include "frontends/sdl/window_fit.hpp"
#include "frontends/sdl/window_message.hpp"
#include "tests/frontends/sdl/reference_scale.hpp"
#include "tests/support/png_read.hpp"
#include "tests/support/reference.hpp"
#include "tests/support/run_program.hpp"
#include "tests/support/scratch_dir.hpp"
#include "tests/frontends/sdl/window_session.hpp"
#include "tests/frontends/sdl/x_display.hpp"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <initializer_list>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace testing_support;
using namespace std::chrono_literals;

gfx::Palette palette_of(const PngImage& image)
{
    gfx::Palette palette{};
    for (std::size_t i = 0; i < palette.size() && i < image.palette.size(); ++i)
        palette[i] = image.palette[i];
    return palette;
}

// Whether a 0xRRGGBB pixel is `want` within `tolerance` in each channel.
bool near(std::uint32_t got, const gfx::Rgb& want, int tolerance)
{
    return std::abs(int(got >> 16 & 0xFF) - want.r) <= tolerance &&
           std::abs(int(got >> 8 & 0xFF) - want.g) <= tolerance &&
           std::abs(int(got & 0xFF) - want.b) <= tolerance;
}

// Window rows not looked at: [first, first + count).
struct Rows {
    int first = 0, count = 0;
};

// Generous: waits, not measurements.
constexpr auto patience = 60s;

std::string cp866(const std::string& utf8)
{
    std::string out;
    if (run_shell("printf '%s' '" + utf8 + "' | iconv -f UTF-8 -t CP866", out) != 0)
        ADD_FAILURE() << "iconv failed";
    return out;
}

// The pixels and palette of two screenshots agree; says where they first do not.
void expect_same_screen(const std::string& got_path, const std::string& want_path)
{
    const PngImage got = read_png(got_path), want = read_png(want_path);
    ASSERT_EQ(got.width, want.width);
    ASSERT_EQ(got.height, want.height);
    EXPECT_EQ(got.palette, want.palette);
    std::size_t differ = 0, first = 0;
    for (std::size_t i = 0; i < got.pixels.size(); ++i)
        if (got.pixels[i] != want.pixels[i] && differ++ == 0)
            first = i;
    EXPECT_EQ(differ, 0u) << "first at x=" << first % got.width << " y=" << first / got.width;
}

class WindowTest : public WindowSession {
protected:
    void type(const std::string& text)
    {
        ASSERT_EQ(run_shell("LC_ALL=C.UTF-8 xdotool type --delay 20 '" + text + "'"), 0);
    }
    void key(const std::string& keys)
    {
        ASSERT_EQ(run_shell("xdotool key --delay 20 " + keys), 0);
    }


    bool still_running() const { return waitpid(pid_, nullptr, WNOHANG) == 0; }

    // The screenshot of the same codes given with --keys.
    std::string key_script_screenshot(const std::string& codes)
    {
        const std::string path = dir_.path("keys.png");
        const RunResult run = run_catalogue({"--keys", "-", "--screenshot", path}, codes, dir_.path());
        EXPECT_EQ(run.status, 0) << run.err;
        return path;
    }

    XImageDump window_picture()
    {
        std::string dump;
        EXPECT_EQ(run_shell("xwd -silent -id " + std::to_string(window_), dump), 0);
        return parse_xwd(dump);
    }

    // How many window pixels outside `skipped` differ by more than
    // `tolerance` in a channel from `picture` placed at `left`, `top`, with
    // black all around.
    static std::size_t differences(const XImageDump& seen, const RgbImage& picture, int left,
                                   int top, int tolerance, Rows skipped)
    {
        std::size_t differ = 0;
        for (int y = 0; y < seen.height; ++y)
            for (int x = 0; x < seen.width; ++x) {
                if (y >= skipped.first && y < skipped.first + skipped.count)
                    break;
                const int px = x - left, py = y - top;
                gfx::Rgb want{0, 0, 0};
                if (px >= 0 && py >= 0 && px < picture.width && py < picture.height)
                    want = picture.at(px, py);
                differ += !near(seen.at(x, y), want, tolerance);
            }
        return differ;
    }

    // Waits until a `width` x `height` window shows `screen` scaled to
    // `picture` (window pixels); the differences left. Whole multiples must
    // be exact, other sizes as the literal reference within rounding.
    std::size_t wait_for_picture(const PngImage& screen, int width, int height,
                                 const frontends::PictureRect& picture, Rows skipped = {})
    {
        const RgbImage want = reference_scale(screen.pixels, screen.width, screen.height,
                                              palette_of(screen), picture.width, picture.height);
        const bool whole = picture.width % screen.width == 0 &&
                           picture.width / screen.width * screen.height == picture.height;
        const auto deadline = std::chrono::steady_clock::now() + patience;
        std::size_t differ = 0;
        do {
            const XImageDump seen = window_picture();
            differ = seen.width == width && seen.height == height
                         ? differences(seen, want, picture.x, picture.y, whole ? 0 : 2, skipped)
                         : seen.rgb.size() + 1;
            if (differ == 0)
                break;
            std::this_thread::sleep_for(50ms);
        } while (std::chrono::steady_clock::now() < deadline);
        return differ;
    }

    struct Sized {
        int width, height;
        frontends::PictureRect picture;  // where the screen goes at that size
    };

    // Resizes the window to each size in turn and expects `screen` shown as said.
    void expect_pictures(const PngImage& screen, std::initializer_list<Sized> sizes)
    {
        for (const Sized& s : sizes) {
            resize(s.width, s.height);
            EXPECT_EQ(wait_for_picture(screen, s.width, s.height, s.picture), 0u)
                << s.width << " x " << s.height;
        }
    }

    void resize(int width, int height)
    {
        ASSERT_EQ(run_shell("xdotool windowsize --sync " + std::to_string(window_) + " " +
                            std::to_string(width) + " " + std::to_string(height)),
                  0);
    }

    // Waits until the window shows a message band from row `top` on, at
    // `scale` (whole) across the window's width: `text` (ASCII) in white on
    // blue, centred, on the 10 rows of a title line.
    bool wait_for_band(int top, int scale, const std::string& text)
    {
        std::vector<bool> lit(gfx::screen_width * 10, false);
        for_each_glyph_pixel(text, (gfx::screen_width - 8 * static_cast<int>(text.size())) / 2, 1,
                             gfx::screen_rect,
                             [&](int x, int y) { lit[std::size_t(y) * gfx::screen_width + x] = true; });
        const auto deadline = std::chrono::steady_clock::now() + patience;
        do {
            const XImageDump seen = window_picture();
            std::size_t differ = 0;
            for (int y = 0; y < 10 * scale; ++y)
                for (int x = 0; x < seen.width && top + y < seen.height; ++x)
                    differ += seen.at(x, top + y) !=
                              (lit[std::size_t(y / scale) * gfx::screen_width + x / scale]
                                   ? 0xFFFFFFu
                                   : 0x0000AAu);
            if (differ == 0 && top + 10 * scale <= seen.height)
                return true;
            std::this_thread::sleep_for(50ms);
        } while (std::chrono::steady_clock::now() < deadline);
        return false;
    }

    // The window rows a message band takes with `picture` in a window
    // `height` tall: below the picture where there is room, else over its
    // top rows (and the softened row after them).
    static Rows band_rows(const frontends::PictureRect& picture, int height)
    {
        const frontends::BorderPlace place = frontends::place_message(picture, height);
        if (place.fits)
            return {place.rect.y, place.rect.height};
        return {picture.y, (frontends::message_band_height * picture.height + gfx::screen_height - 1) /
                                   gfx::screen_height + 1};
    }

};

TEST_F(WindowTest, TypedSessionGivesTheScreenOfTheSameCodes)
{
    open_window({"--screenshot", "window.png"});
    // An entry with a correction; keys with Alt, Ctrl and the window's own
    // keys in the middle of it that must not reach the program, and keys the
    // program ignores. (Cyrillic comes from a Russian layout, below: typing
    // characters the layout lacks makes xdotool remap keys as it goes, which
    // races with the window reading them.)
    type("n7");
    key("Return");
    type("Milk");
    key("ctrl+a alt+x alt+Return alt+Return z BackSpace Return");
    type("12");
    key("Return");
    type("3");
    key("KP_Enter");
    type("Dairy");
    key("Return");
    type("4");
    key("Return F1 Left Alt_R+x alt+s ctrl+F5");
    type("x");
    ASSERT_EQ(exit_status(), 0) << read_file(dir_.path("err"));
    EXPECT_EQ(read_file(dir_.path("out")), "");

    const std::string codes = "n7\rMilk\x01z\b\r12\r3\rDairy\r4\r" +
                              std::string("\0;\0K", 4) + "x";
    const std::string want = key_script_screenshot(codes);
    expect_same_screen(dir_.path("window.png"), want);
    // Ctrl+F5 took the same picture, under the first free name.
    expect_same_screen(dir_.path("catalogue-001.png"), want);
}

TEST_F(WindowTest, RussianLayoutTypesCyrillic)
{
    open_window({"--screenshot", "window.png"});
    key("n");
    if (run_shell("setxkbmap -layout ru") != 0)
        GTEST_SKIP() << "setxkbmap cannot switch the layout";
    // Keys of a Russian keyboard, shifted and not; Ctrl+Ф is Ctrl+A.
    key("Cyrillic_EM Cyrillic_o Cyrillic_el Cyrillic_o Cyrillic_ka Cyrillic_o Cyrillic_io "
        "Cyrillic_ze Cyrillic_HA ctrl+Cyrillic_ef Return Return Return Return Return Return");
    ASSERT_EQ(run_shell("setxkbmap -layout us"), 0);
    type("x");
    ASSERT_EQ(exit_status(), 0) << read_file(dir_.path("err"));
    expect_same_screen(dir_.path("window.png"),
                       key_script_screenshot("n" + cp866("МолокоёзХ") + "\x01\r\r\r\r\r\rx"));
}

// The clipboard: copied as the text form, read back with xclip; a paste
// put there with xclip gives what its converted keys typed by hand give.
class ClipboardTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        if (!IsSkipped() && run_shell("command -v xclip >/dev/null") != 0)
            GTEST_SKIP() << "xclip is not installed";
    }
    void TearDown() override
    {
        if (stand_in_ > 0) {
            kill(stand_in_, SIGTERM);
            waitpid(stand_in_, nullptr, 0);
        }
        WindowTest::TearDown();
    }
    // Another client that owns a selection (selection_owner.py MODE), once
    // it says it does; a manager writes what it saved to "saved".
    void start_stand_in(const std::string& mode)
    {
        if (run_shell("/usr/bin/python3 -c 'import Xlib' 2>/dev/null") != 0)
            GTEST_SKIP() << "python3-xlib is not installed";
        const std::string script = CATALOGUE_SOURCE_DIR "/tests/frontends/sdl/selection_owner.py";
        const std::string said = dir_.path("stand-in");
        stand_in_ = fork();
        if (stand_in_ == 0) {
            if (!std::freopen(said.c_str(), "w", stdout))
                _exit(127);
            execl("/usr/bin/python3", "python3", script.c_str(), mode.c_str(),
                  dir_.path("saved").c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        ASSERT_GT(stand_in_, 0);
        const auto deadline = std::chrono::steady_clock::now() + patience;
        while (read_file(said) != "ready\n") {
            if (waitpid(stand_in_, nullptr, WNOHANG) == stand_in_) {
                // Some end once they said it.
                stand_in_ = -1;
                ASSERT_EQ(read_file(said), "ready\n") << "the stand-in ended";
                return;
            }
            ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the stand-in did not start";
            std::this_thread::sleep_for(20ms);
        }
    }
    // Owns `selection` with `text` until something else takes it (xclip
    // stays in the background until then, or until the server ends).
    void offer(const std::string& selection, const std::string& text)
    {
        const std::string file = dir_.path("offered");
        std::FILE* f = std::fopen(file.c_str(), "wb");
        ASSERT_TRUE(f);
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
        ASSERT_EQ(run_shell("xclip -selection " + selection + " -i " + file + " </dev/null >/dev/null 2>&1"), 0);
    }
    void wait_for_title(const std::string& want)
    {
        // xdotool takes a regular expression.
        std::string pattern;
        for (const char c : want) {
            if (std::string_view(".?*+()[]{}|^$\\").find(c) != std::string_view::npos)
                pattern += '\\';
            pattern += c;
        }
        std::string got;
        EXPECT_EQ(run_shell("timeout 60 xdotool search --sync --name '^" + pattern + "$'", got), 0)
            << "no window titled " << want << "; the title is " << title();
    }

    pid_t stand_in_ = -1;
};

// Rows 1 to 35 of a full table (each "Item N" with its other fields), then
// `filler` more, ever the same, that the table has no room for.
std::string table_rows(std::size_t filler)
{
    std::string text;
    for (int i = 1; i <= 35; ++i)
        text += std::to_string(i) + "\tItem " + std::to_string(i) + "\t10d\t2w\tMaker\t+4\n";
    for (std::size_t i = 0; i < filler; ++i)
        text += "99\tNo room left for this one\t1d\t1w\tNobody\t-1\n";
    return text;
}

// The codes typing table_rows() gives.
std::string table_row_codes()
{
    std::string codes;
    for (int i = 1; i <= 35; ++i)
        codes += "n" + std::to_string(i) + "\rItem " + std::to_string(i) + "\r10d\r2w\rMaker\r+4\r";
    return codes;
}

TEST_F(ClipboardTest, CtrlShiftCCopiesTheTableAsText)
{
    open_window({"--screenshot", "window.png"});
    type("n1");
    key("Return");
    type("Milk");
    key("Return Return Return Return Return");
    type("n2");
    key("Return");
    type("Tea");
    key("Return Return Return Return Return ctrl+shift+c");
    wait_for_title("catalogue (not saved) - Copied 2 entries");
    std::string copied;
    ASSERT_EQ(run_shell("timeout 20 xclip -selection clipboard -o", copied), 0);
    EXPECT_EQ(copied, "Num\tName\tGodn\tGarant\tProiz\tTemperature\n1\tMilk\t\t\t\t\n2\tTea\t\t\t\t\n");
    type("x");
    ASSERT_EQ(exit_status(), 0);
    EXPECT_EQ(read_file(dir_.path("err")), "") << "the window's notes never go to standard error";
    // The key never reached the program.
    expect_same_screen(dir_.path("window.png"),
                       key_script_screenshot("n1\rMilk\r\r\r\r\rn2\rTea\r\r\r\r\rx"));
}

TEST_F(ClipboardTest, APasteGivesTheScreenAndDataOfItsKeysTypedByHand)
{
    open_window({"--screenshot", "window.png", "--record", "session.keys"});
    offer("clipboard", "Num\tName\tGodn\tGarant\tProiz\tTemperature\n"
                       "1\tМолоко\t10d\t2w\tCrème\t+4\n"
                       "2\tЧай €\n");
    key("ctrl+shift+v");
    wait_for_title("catalogue (not saved) - Pasted 2 entries; 1 character not in code page 866 became ?");
    // Into a waiting prompt by Shift+Insert: the first line alone.
    offer("clipboard", "3;Jam\nrest\n");
    type("n");
    key("shift+Insert Return");
    type("Jam");
    key("Return Return Return Return Return");
    // The primary selection by a middle click, on a CSV with quotes.
    offer("primary", "4;\"Honey; \"\"wild\"\"\";1y\n");
    ASSERT_EQ(run_shell("xdotool mousemove --window " + std::to_string(window_) + " 300 300 click 2"), 0);
    wait_for_title("catalogue (not saved) - Pasted 1 entry");
    type("s");
    type("x");
    ASSERT_EQ(exit_status(), 0) << read_file(dir_.path("err"));
    EXPECT_EQ(read_file(dir_.path("err")), "");
    const std::string codes = "n1\r" + cp866("Молоко") + "\r10d\r2w\rCreme\r+4\r" +
                              "n2\r" + cp866("Чай") + " ?\r\r\r\r\r" +
                              "n3;Jam\rJam\r\r\r\r\r" + "n4\rHoney; \"wild\"\r1y\r\r\r\rsx";
    // A recording holds the typed text, not the keys that pasted it.
    EXPECT_EQ(read_file(dir_.path("session.keys")), codes);
    const std::string pasted_data = read_file(dir_.path("data.dat"));
    ASSERT_EQ(run_shell("rm " + dir_.path("data.dat")), 0);
    expect_same_screen(dir_.path("window.png"), key_script_screenshot(codes));
    EXPECT_EQ(read_file(dir_.path("data.dat")), pasted_data);
}

TEST_F(ClipboardTest, ImportedRowsComeBeforeTheFirstKeyAndTheWindowSaysSo)
{
    {
        std::FILE* f = std::fopen(dir_.path("in.csv").c_str(), "wb");
        ASSERT_TRUE(f);
        std::fputs("1;Milk\n2;Tea\n", f);
        std::fclose(f);
    }
    // The window opens with the rows typed and the message up.
    pid_ = start_catalogue({"--import", "in.csv", "--screenshot", "window.png"}, dir_.path(),
                           "/dev/null", dir_.path("out"), dir_.path("err"));
    std::string out;
    ASSERT_EQ(run_shell("timeout 60 xdotool search --sync --onlyvisible --name "
                        "'^catalogue \\(not saved\\) - Pasted 2 entries$'",
                        out),
              0);
    ASSERT_EQ(run_shell("xdotool windowfocus --sync " + std::to_string(std::stoul(out))), 0);
    type("qx");
    ASSERT_EQ(exit_status(), 0);
    EXPECT_EQ(read_file(dir_.path("err")), "") << "nothing was left out or changed";
    expect_same_screen(dir_.path("window.png"),
                       key_script_screenshot("n1\rMilk\r\r\r\r\rn2\rTea\r\r\r\r\rqx"));
}

// Text of 1 MiB and more comes in pieces (INCR; xclip sends it so): it is
// pasted whole, from either selection.
class LargePasteTest : public ClipboardTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(LargePasteTest, ComesWhole)
{
    const std::string selection = GetParam();
    const std::size_t filler = 50'000;
    const std::string text = table_rows(filler);
    ASSERT_GT(text.size(), 2u << 20);
    offer(selection, text);
    open_window({"--screenshot", "window.png"});
    if (selection == "clipboard")
        key("ctrl+shift+v");
    else
        ASSERT_EQ(run_shell("xdotool mousemove --window " + std::to_string(window_) + " 300 300 click 2"), 0);
    // Their numbers from 10 on are longer than Num holds.
    wait_for_title("catalogue (not saved) - Pasted 35 entries; 26 fields cut to fit (row 10, Num \"10\" to "
                   "\"1\"); " + std::to_string(filler) + " rows left out: the table is full");
    type("x");
    ASSERT_EQ(exit_status(), 0) << read_file(dir_.path("err"));
    EXPECT_EQ(read_file(dir_.path("err")), "");
    expect_same_screen(dir_.path("window.png"), key_script_screenshot(table_row_codes() + "x"));
}

INSTANTIATE_TEST_SUITE_P(Selections, LargePasteTest, ::testing::Values("clipboard", "primary"),
                         [](const auto& info) { return std::string(info.param); });

// The window's own copy pasted back into it: its reading side asks, its
// owning side answers.
TEST_F(ClipboardTest, ItsOwnCopyPastesBack)
{
    open_window({"--screenshot", "window.png"});
    type("n1");
    key("Return");
    type("Milk");
    key("Return Return Return Return Return ctrl+shift+c");
    wait_for_title("catalogue (not saved) - Copied 1 entry");
    key("ctrl+shift+v");
    wait_for_title("catalogue (not saved) - Pasted 1 entry");
    type("x");
    ASSERT_EQ(exit_status(), 0) << read_file(dir_.path("err"));
    EXPECT_EQ(read_file(dir_.path("err")), "");
    expect_same_screen(dir_.path("window.png"),
                       key_script_screenshot("n1\rMilk\r\r\r\r\rn1\rMilk\r\r\r\r\rx"));
}

// A client that asks for the copy and destroys its window before the
// answer: the server refuses the answer, which is nothing to say.
TEST_F(ClipboardTest, PasteGivenUpElsewhereGoesUnsaid)
{
    open_window();
    key("ctrl+shift+c");
    wait_for_title("catalogue - Copied no entries");
    start_stand_in("asks-and-goes");
    type("x");
    ASSERT_EQ(exit_status(), 0);
    EXPECT_EQ(read_file(dir_.path("err")), "");
}

// The display lost while the window owns the clipboard: its owning thread
// hears of it too, and the end is said once.
TEST_F(ClipboardTest, LostDisplayWhileOwningTheClipboardEndsWithStatus3)
{
    open_window();
    key("ctrl+shift+c");
    wait_for_title("catalogue - Copied no entries");
    server_->stop();
    EXPECT_EQ(exit_status(), 3);
    EXPECT_EQ(read_file(dir_.path("err")), "catalogue: the display closed\n");
}

// A clipboard that cannot be read says why, and the window goes on.
TEST_F(ClipboardTest, UnreadableClipboardSaysWhy)
{
    open_window({"--screenshot", "window.png"});
    // More than any table's text: its owner says so before sending a piece.
    offer("clipboard", std::string((64u << 20) + 1, 'a'));
    key("ctrl+shift+v");
    wait_for_title("catalogue - The clipboard could not be read (larger than 64 MiB)");
    // An owner that never answers.
    start_stand_in("silent-owner");
    key("ctrl+shift+v");
    wait_for_title("catalogue - The clipboard could not be read (no answer from its owner within 5 s)");
    type("n1");
    key("Return Return Return Return Return Return");
    type("x");
    ASSERT_EQ(exit_status(), 0) << read_file(dir_.path("err"));
    EXPECT_EQ(read_file(dir_.path("err")), "");
    expect_same_screen(dir_.path("window.png"), key_script_screenshot("n1\r\r\r\r\r\rx"));
}

// The copy outlives the program where a clipboard manager runs: the
// program hands it over as it ends, owning the clipboard. Without one, or
// with one that never answers, it ends all the same.
struct HandOver {
    const char* name;
    const char* stand_in;  // selection_owner.py's mode, or "" for none
    bool taken_over;       // another client copies after the program did
};

void PrintTo(const HandOver& h, std::ostream* os) { *os << h.name; }

class HandOverTest : public ClipboardTest, public ::testing::WithParamInterface<HandOver> {};

TEST_P(HandOverTest, TheCopyGoesToAClipboardManagerAtTheEnd)
{
    const HandOver& c = GetParam();
    if (*c.stand_in)
        start_stand_in(c.stand_in);
    if (IsSkipped())
        return;
    open_window();
    type("n1");
    key("Return");
    type("Milk");
    key("Return Return Return Return Return ctrl+shift+c");
    wait_for_title("catalogue (not saved) - Copied 1 entry");
    if (c.taken_over)
        offer("clipboard", "taken over");
    type("x");
    ASSERT_EQ(exit_status(), 0) << read_file(dir_.path("err"));
    EXPECT_EQ(read_file(dir_.path("err")), "");

    const std::string table = "Num\tName\tGodn\tGarant\tProiz\tTemperature\n1\tMilk\t\t\t\t\n";
    const bool handed = std::string(c.stand_in) == "manager" && !c.taken_over;
    EXPECT_EQ(std::filesystem::exists(dir_.path("saved")), handed);
    if (handed) {
        EXPECT_EQ(read_file(dir_.path("saved")), table);
    }
    std::string pasted;
    const int read = run_shell("timeout 20 xclip -selection clipboard -o 2>/dev/null", pasted);
    if (c.taken_over) {
        EXPECT_EQ(pasted, "taken over");
    } else if (handed) {
        EXPECT_EQ(read, 0);
        EXPECT_EQ(pasted, table);
    } else {
        EXPECT_NE(read, 0) << "nobody owns the clipboard: " << pasted;
    }
}

INSTANTIATE_TEST_SUITE_P(Managers, HandOverTest,
                         ::testing::Values(HandOver{"Manager", "manager", false},
                                           HandOver{"NoManager", "", false},
                                           HandOver{"SilentManager", "silent-manager", false},
                                           HandOver{"TakenOver", "manager", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(WindowTest, CommandKeysOfARussianLayout)
{
    open_window({"--screenshot", "window.png"});
    if (run_shell("setxkbmap -layout ru") != 0)
        GTEST_SKIP() << "setxkbmap cannot switch the layout";
    // т is N while no prompt waits, and typed as т inside one; ы is S, ч X.
    key("Cyrillic_te Cyrillic_te Return Cyrillic_te Return Return Return Return Return "
        "Cyrillic_yeru Cyrillic_che");
    ASSERT_EQ(exit_status(), 0) << read_file(dir_.path("err"));
    run_shell("setxkbmap -layout us");
    const std::string codes = "n" + cp866("т") + "\r" + cp866("т") + "\r\r\r\r\rsx";
    const std::string typed_data = read_file(dir_.path("data.dat"));
    EXPECT_EQ(typed_data, cp866("т т") + "  \r\n");
    expect_same_screen(dir_.path("window.png"), key_script_screenshot(codes));
}

struct Ending {
    const char* name;
    int signal;  // 0: the window's close button
};

void PrintTo(const Ending& e, std::ostream* os) { *os << e.name; }

class WindowEndingTest : public WindowTest, public ::testing::WithParamInterface<Ending> {};

TEST_P(WindowEndingTest, EndsLikeXWhileAnEntryWaits)
{
    open_window({"--screenshot", "window.png"});
    // An entry added: saved before the close button, which then closes at
    // once; left unsaved for the signals, which never ask.
    const bool save = GetParam().signal == 0;
    type("n1");
    key("Return Return Return Return Return Return");
    if (save)
        type("s");
    type("n12");
    // The entry took the keys once its screen is in the window.
    const std::string want =
        key_script_screenshot(std::string("n1\r\r\r\r\r\r") + (save ? "s" : "") + "n12");
    ASSERT_EQ(wait_for_picture(read_png(want), 1280, 960, {0, 0, 1280, 960}), 0u);
    const std::string state = save ? "catalogue" : "catalogue (not saved)";
    ASSERT_EQ(wait_for_title(state), state);
    if (GetParam().signal)
        kill(pid_, GetParam().signal);
    else
        close_window(window_);
    ASSERT_EQ(exit_status(), 0) << read_file(dir_.path("err"));
    expect_same_screen(dir_.path("window.png"), want);
    EXPECT_EQ(read_file(dir_.path("out")), "");
    EXPECT_EQ(read_file(dir_.path("err")), "");
}

INSTANTIATE_TEST_SUITE_P(Ways, WindowEndingTest,
                         ::testing::Values(Ending{"CloseButton", 0}, Ending{"Sigterm", SIGTERM},
                                           Ending{"Sigint", SIGINT}, Ending{"Sighup", SIGHUP}),
                         [](const auto& info) { return std::string(info.param.name); });

// A storm of ending signals while the program works: the first ends the
// window, and those that come while it closes, and after, must never kill
// the program.
class SignalStormTest : public ClipboardTest, public ::testing::WithParamInterface<const char*> {
protected:
    // SIGTERM, SIGINT and SIGHUP in turn, `count` of them back to back, then
    // one a millisecond for as long as the program runs (it is reaped here,
    // so that no other process can take its number); its exit status, -1
    // when a signal ended it or it did not end in time.
    int storm_until_exit(int count)
    {
        constexpr int kinds[] = {SIGTERM, SIGINT, SIGHUP};
        const auto deadline = std::chrono::steady_clock::now() + patience;
        int wstatus = 0;
        for (int sent = 0; std::chrono::steady_clock::now() < deadline; ++sent) {
            if (waitpid(pid_, &wstatus, WNOHANG) == pid_) {
                pid_ = -1;
                return WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
            }
            kill(pid_, kinds[sent % 3]);
            if (sent >= count)
                std::this_thread::sleep_for(1ms);
        }
        return -1;
    }
};

TEST_P(SignalStormTest, EndsWithStatus0)
{
    const std::string work = GetParam();
    std::string rows;
    for (int i = 1; i <= 35; ++i)
        rows += std::to_string(i) + "\tItem " + std::to_string(i) + "\t10d\t2w\tMaker\t+4\n";
    // A paste of a large text (its rows past the table's left out), or a
    // save of a full table.
    if (work == "paste") {
        std::string text;
        while (text.size() < (2u << 20))
            text += rows;
        offer("clipboard", text);
        open_window();
        key("ctrl+shift+v");
    } else {
        offer("clipboard", rows);
        open_window();
        key("ctrl+shift+v");
        wait_for_title("catalogue (not saved) - Pasted 35 entries; 26 fields cut to fit (row 10, Num \"10\" "
                       "to \"1\")");
        type("s");
    }
    EXPECT_EQ(storm_until_exit(250), 0) << read_file(dir_.path("err"));
    EXPECT_EQ(read_file(dir_.path("out")), "");
}

INSTANTIATE_TEST_SUITE_P(During, SignalStormTest, ::testing::Values("save", "paste"),
                         [](const auto& info) { return std::string(info.param); });

// Started as nohup starts it, with SIGHUP ignored: the hang-up stays ignored.
TEST_F(WindowTest, SighupIgnoredAtStartStaysIgnored)
{
    struct IgnoredHangUp {
        struct sigaction old {};
        IgnoredHangUp()
        {
            struct sigaction ignore {};
            ignore.sa_handler = SIG_IGN;
            sigaction(SIGHUP, &ignore, &old);
        }
        ~IgnoredHangUp() { sigaction(SIGHUP, &old, nullptr); }
    };
    {
        const IgnoredHangUp nohup;
        open_window({"--screenshot", "window.png"});
    }
    kill(pid_, SIGHUP);
    type("n1");
    key("Return Return Return Return Return Return");
    EXPECT_EQ(wait_for_title("catalogue (not saved)"), "catalogue (not saved)");
    type("x");
    ASSERT_EQ(exit_status(), 0);
    expect_same_screen(dir_.path("window.png"), key_script_screenshot("n1\r\r\r\r\r\rx"));
}

TEST_F(WindowTest, UnsavedTableAsksOnTheFirstClose)
{
    const std::string question = "Not saved: close the window again to leave without saving";
    open_window({"--screenshot", "window.png"});
    EXPECT_EQ(title(), "catalogue");
    type("n1");
    key("Return Return Return Return Return Return");
    ASSERT_EQ(wait_for_title("catalogue (not saved)"), "catalogue (not saved)");

    // The first close asks, in the title and the window's band, and the
    // window stays.
    close_window(window_);
    const std::string asked = "catalogue (not saved) - " + question;
    EXPECT_EQ(wait_for_title(asked), asked);
    EXPECT_TRUE(wait_for_band(0, 2, question));
    EXPECT_TRUE(still_running());
    // A key the program reads takes the question away, and the program
    // has it: the next close asks again.
    type("q");
    EXPECT_EQ(wait_for_title("catalogue (not saved)"), "catalogue (not saved)");
    close_window(window_);
    EXPECT_EQ(wait_for_title(asked), asked);
    EXPECT_TRUE(still_running());
    // A second close while it is asked closes the window.
    close_window(window_);
    ASSERT_EQ(exit_status(), 0) << read_file(dir_.path("err"));
    EXPECT_EQ(read_file(dir_.path("err")), "");
    EXPECT_FALSE(std::filesystem::exists(dir_.path("data.dat")));
    // The question was never drawn into the program's screen.
    expect_same_screen(dir_.path("window.png"), key_script_screenshot("n1\r\r\r\r\r\rq"));
}

TEST_F(WindowTest, TitleSaysWhileTheTableIsNotSaved)
{
    open_window();
    EXPECT_EQ(title(), "catalogue");
    type("n1");
    key("Return Return Return Return Return Return");
    EXPECT_EQ(wait_for_title("catalogue (not saved)"), "catalogue (not saved)");
    type("s");
    // Saved: the window's message says where the file went.
    const std::string saved = "catalogue - Saved data.dat in " + dir_.path();
    EXPECT_EQ(wait_for_title(saved), saved);
    // Deleting the entry again: an empty table differs from the one saved.
    type("d0");
    key("Return");
    EXPECT_EQ(wait_for_title("catalogue (not saved)"), "catalogue (not saved)");
    // With a message, both: a save that fails says why.
    ASSERT_EQ(run_shell("rm " + dir_.path("data.dat") + " && mkdir " + dir_.path("data.dat")), 0);
    type("s");
    const std::string failed = "catalogue (not saved) - Cannot open output file. (Is a directory)";
    EXPECT_EQ(wait_for_title(failed), failed);
    type("x");
    EXPECT_EQ(exit_status(), 0);
}

TEST_F(WindowTest, ShowsTheScreenSharpAndWholeAtEverySize)
{
    const PngImage start = read_png(key_script_screenshot(""));
    open_window();
    // A window manager is asked to keep it at least as large as the screen.
    std::string hints;
    ASSERT_EQ(run_shell("xprop -id " + std::to_string(window_) + " WM_NORMAL_HINTS", hints), 0);
    EXPECT_NE(hints.find("minimum size: 640 by 480"), std::string::npos) << hints;
    // 1280 x 1024 desktop: twice the screen.
    EXPECT_EQ(wait_for_picture(start, 1280, 960, {0, 0, 1280, 960}), 0u);
    expect_pictures(start, {
        // Fit: the largest 4:3 picture, black bars on one side only.
        {1000, 600, {100, 0, 800, 600}},
        {1200, 700, {133, 0, 933, 700}},
        {1280, 990, {0, 15, 1280, 960}},
        // Smaller than asked for (no window manager to keep the minimum):
        // the whole picture, shrunk, never cut.
        {500, 400, {0, 12, 500, 375}},
    });
    type("x");
    EXPECT_EQ(exit_status(), 0);
}

TEST_F(WindowTest, IntegerScaleAndCtrlF11SwitchingIt)
{
    const PngImage start = read_png(key_script_screenshot(""));
    open_window({"--scale=integer", "--screenshot", "window.png"});
    EXPECT_EQ(wait_for_picture(start, 1280, 960, {0, 0, 1280, 960}), 0u);
    expect_pictures(start, {
        {1000, 600, {180, 60, 640, 480}},
        {1200, 700, {280, 110, 640, 480}},
    });
    // Each switch says the mode now on, in the title and the window.
    key("ctrl+F11");
    EXPECT_EQ(wait_for_title("catalogue - Scaling: fit"), "catalogue - Scaling: fit");
    const frontends::PictureRect fit{133, 0, 933, 700}, whole{280, 110, 640, 480};
    EXPECT_EQ(wait_for_picture(start, 1200, 700, fit, band_rows(fit, 700)), 0u);
    key("ctrl+F11");
    EXPECT_EQ(wait_for_title("catalogue - Scaling: whole multiples"),
              "catalogue - Scaling: whole multiples");
    EXPECT_EQ(wait_for_picture(start, 1200, 700, whole, band_rows(whole, 700)), 0u);
    // A key the program reads takes the message away.
    type("q");
    EXPECT_EQ(wait_for_title("catalogue"), "catalogue");
    expect_pictures(start, {{500, 400, {0, 12, 500, 375}}});
    type("x");
    ASSERT_EQ(exit_status(), 0);
    // The program never saw Ctrl+F11, and standard error heard nothing.
    expect_same_screen(dir_.path("window.png"), key_script_screenshot("qx"));
    EXPECT_EQ(read_file(dir_.path("err")), "");
}

TEST_F(WindowTest, AltEnterFillsTheDisplayAndComesBack)
{
    const PngImage start = read_png(key_script_screenshot(""));
    open_window();
    EXPECT_EQ(wait_for_picture(start, 1280, 960, {0, 0, 1280, 960}), 0u);
    // Each switch says the mode now on, in the title and the window.
    key("alt+Return");
    EXPECT_EQ(wait_for_title("catalogue - Full screen"), "catalogue - Full screen");
    const frontends::PictureRect full{0, 32, 1280, 960}, windowed{0, 0, 1280, 960};
    EXPECT_EQ(wait_for_picture(start, 1280, 1024, full, band_rows(full, 1024)), 0u);
    EXPECT_TRUE(wait_for_band(band_rows(full, 1024).first, 2, "Full screen"));
    key("alt+Return");
    EXPECT_EQ(wait_for_title("catalogue - Window"), "catalogue - Window");
    EXPECT_EQ(wait_for_picture(start, 1280, 960, windowed, band_rows(windowed, 960)), 0u);
    EXPECT_TRUE(wait_for_band(0, 2, "Window"));
    type("x");
    EXPECT_EQ(exit_status(), 0);
    EXPECT_EQ(read_file(dir_.path("err")), "");
}

TEST_F(WindowTest, UncoveredWindowShowsItsPictureAgain)
{
    // Xvfb keeps no covered pixels: what another window hid must be put back.
    if (run_shell("command -v xlogo >/dev/null") != 0)
        GTEST_SKIP() << "xlogo (x11-apps) is not installed";
    const PngImage start = read_png(key_script_screenshot(""));
    open_window();
    EXPECT_EQ(wait_for_picture(start, 1280, 960, {0, 0, 1280, 960}), 0u);
    const pid_t cover = fork();
    if (cover == 0) {
        execlp("xlogo", "xlogo", "-geometry", "900x700+100+100", static_cast<char*>(nullptr));
        _exit(127);
    }
    ASSERT_GT(cover, 0);
    std::string out;
    const int found = run_shell("timeout 60 xdotool search --sync --onlyvisible --class xlogo", out);
    kill(cover, SIGTERM);
    waitpid(cover, nullptr, 0);
    ASSERT_EQ(found, 0) << "xlogo's window did not show";
    EXPECT_EQ(wait_for_picture(start, 1280, 960, {0, 0, 1280, 960}), 0u);
    type("x");
    EXPECT_EQ(exit_status(), 0);
}

TEST_F(WindowTest, MessageShowsInTheWindowAndTitleUntilTheNextKey)
{
    // A save where no data.dat can be made: a directory has its name.
    ASSERT_EQ(run_shell("mkdir " + dir_.path("data.dat")), 0);
    const PngImage start = read_png(key_script_screenshot(""));
    open_window({"--screenshot", "window.png"});
    type("s");
    std::string title;
    ASSERT_EQ(run_shell("timeout 60 xdotool search --sync --name '^catalogue - ' getwindowname",
                        title),
              0);
    // The title says why, and so does the window; standard error keeps the
    // message alone.
    const std::string message = "Cannot open output file. (Is a directory)";
    EXPECT_EQ(title, "catalogue - " + message + "\n");
    // No border below the picture: the band stands over the title line
    // (rows 0-9, twice as tall), the rest of the picture as it was.
    EXPECT_TRUE(wait_for_band(0, 2, message));
    EXPECT_EQ(wait_for_picture(start, 1280, 960, {0, 0, 1280, 960}, {0, 20}), 0u);
    // With room below the picture, the band goes there and the title line is back.
    ASSERT_EQ(run_shell("xdotool windowmove --sync " + std::to_string(window_) + " 0 0"), 0);
    resize(1280, 1024);
    EXPECT_TRUE(wait_for_band(998, 2, message));
    EXPECT_EQ(wait_for_picture(start, 1280, 1024, {0, 32, 1280, 960}, {998, 20}), 0u);
    // The next key the program reads takes it away, from the window and the title.
    type("q");
    EXPECT_EQ(run_shell("timeout 60 xdotool search --sync --name '^catalogue$'", title), 0);
    EXPECT_EQ(wait_for_picture(start, 1280, 1024, {0, 32, 1280, 960}), 0u);
    type("s");
    EXPECT_TRUE(wait_for_band(998, 2, message));
    type("x");
    EXPECT_EQ(exit_status(), 0);
    EXPECT_EQ(read_file(dir_.path("err")), "Cannot open output file.\nCannot open output file.\n");
    // Never drawn into the program's screen.
    expect_same_screen(dir_.path("window.png"), key_script_screenshot("sqsx"));
}

// The band goes with the message even when the key that takes it away
// changes nothing on the screen, so that no picture change redraws it: a key
// the menu ignores, and a letter dropped at the end of a full line.
TEST_F(WindowTest, AKeyThatDrawsNothingTakesTheMessageBandAway)
{
    const std::string full_line = "n" + std::string(30, 'a');
    ASSERT_EQ(read_png(key_script_screenshot(full_line)).pixels,
              read_png(key_script_screenshot(full_line + "b")).pixels)
        << "a letter past the line's end draws nothing";
    ASSERT_EQ(read_png(key_script_screenshot("")).pixels, read_png(key_script_screenshot("z")).pixels)
        << "the menu ignores z";
    open_window();
    struct Case {
        const char* typed_before;  // with the screen it gives
        const char* dropped;
    };
    std::string typed;
    for (const Case& c : {Case{"", "z"}, Case{full_line.c_str(), "b"}}) {
        type(c.typed_before);
        typed += c.typed_before;
        const PngImage screen = read_png(key_script_screenshot(typed));
        key("ctrl+F11");
        ASSERT_TRUE(wait_for_band(0, 2, "Scaling: whole multiples")) << c.dropped;
        key("ctrl+F11");
        ASSERT_TRUE(wait_for_band(0, 2, "Scaling: fit")) << c.dropped;
        type(c.dropped);
        EXPECT_EQ(wait_for_title("catalogue"), "catalogue");
        EXPECT_EQ(wait_for_picture(screen, 1280, 960, {0, 0, 1280, 960}), 0u) << c.dropped;
    }
    close_window(window_);
    EXPECT_EQ(exit_status(), 0);
}

TEST_F(WindowTest, LostDisplayEndsWithStatus3)
{
    open_window();
    type("n12");
    server_->stop();
    EXPECT_EQ(exit_status(), 3);
    EXPECT_EQ(read_file(dir_.path("err")), "catalogue: the display closed\n");
    EXPECT_EQ(read_file(dir_.path("out")), "");
}

TEST_F(WindowTest, WindowDestroyedUnderTheProgramEndsWithStatus3)
{
    open_window();
    type("n12");
    // Another client destroys the window (a window manager's "kill", a
    // script), while the program waits for a key.
    ASSERT_EQ(run_shell("xdotool windowclose " + std::to_string(window_)), 0);
    EXPECT_EQ(exit_status(), 3);
    EXPECT_EQ(read_file(dir_.path("err")), "catalogue: the window was closed by the display\n");
    EXPECT_EQ(read_file(dir_.path("out")), "");
}

struct Desktop {
    const char* screen;  // as Xvfb takes it
    int width, height;   // the window's first size
};

void PrintTo(const Desktop& d, std::ostream* os) { *os << d.screen; }

class WindowOpeningTest : public WindowTest, public ::testing::WithParamInterface<Desktop> {};

TEST_P(WindowOpeningTest, OpensAtTheLargestHalfStepThatFits)
{
    server_.reset();
    server_ = std::make_unique<XServer>(GetParam().screen);
    const PngImage start = read_png(key_script_screenshot(""));
    open_window();
    const int width = GetParam().width, height = GetParam().height;
    EXPECT_EQ(wait_for_picture(start, width, height, {0, 0, width, height}), 0u);
    type("x");
    EXPECT_EQ(exit_status(), 0);
}

INSTANTIATE_TEST_SUITE_P(Screens, WindowOpeningTest,
                         ::testing::Values(Desktop{"1366x768x24", 960, 720},
                                           Desktop{"1920x1080x24", 1280, 960},
                                           Desktop{"1024x768x24", 960, 720},
                                           Desktop{"800x600x24", 640, 480}));

}  // namespace

// Native Wayland: a Weston compositor showing its output as a window of
// the private X server, and the program's window inside it. SDL 2 has no
// window surface there: the picture goes through a renderer.
class WaylandWindowTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        if (IsSkipped())
            return;
        if (run_shell("command -v weston >/dev/null") != 0)
            GTEST_SKIP() << "weston is not installed";
        runtime_ = dir_.path("runtime");
        ASSERT_EQ(mkdir(runtime_.c_str(), 0700), 0);
        weston_ = fork();
        if (weston_ == 0) {
            setenv("XDG_RUNTIME_DIR", runtime_.c_str(), 1);
            if (!std::freopen("/dev/null", "w", stdout) || !std::freopen("/dev/null", "w", stderr))
                _exit(127);
            execlp("weston", "weston", "--backend=x11-backend.so", "--socket=catalogue-test",
                   "--no-config", "--width=1280", "--height=1020", static_cast<char*>(nullptr));
            _exit(127);
        }
        ASSERT_GT(weston_, 0);
        const auto deadline = std::chrono::steady_clock::now() + patience;
        while (access((runtime_ + "/catalogue-test").c_str(), F_OK) != 0) {
            ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "weston did not start";
            std::this_thread::sleep_for(20ms);
        }
    }

    void TearDown() override
    {
        stop_compositor();
        WindowTest::TearDown();
    }

    void stop_compositor()
    {
        if (weston_ > 0) {
            kill(weston_, SIGTERM);
            waitpid(weston_, nullptr, 0);
            weston_ = -1;
        }
    }

    // Starts the program on the compositor and waits until the X server's
    // screen shows its red background.
    void open_wayland_window()
    {
        setenv("SDL_VIDEODRIVER", "wayland", 1);
        setenv("WAYLAND_DISPLAY", "catalogue-test", 1);
        setenv("XDG_RUNTIME_DIR", runtime_.c_str(), 1);
        pid_ = start_catalogue({}, dir_.path(), "/dev/null", dir_.path("out"), dir_.path("err"));
        for (const char* name : {"SDL_VIDEODRIVER", "WAYLAND_DISPLAY", "XDG_RUNTIME_DIR"})
            unsetenv(name);
        const auto deadline = std::chrono::steady_clock::now() + patience;
        for (;;) {
            std::string dump;
            ASSERT_EQ(run_shell("xwd -silent -root", dump), 0);
            const XImageDump seen = parse_xwd(dump);
            if (std::count(seen.rgb.begin(), seen.rgb.end(), 0xAA0000u) >
                gfx::screen_width * gfx::screen_height)
                return;
            ASSERT_LT(std::chrono::steady_clock::now(), deadline)
                << "no picture; the program said: " << read_file(dir_.path("err"));
            std::this_thread::sleep_for(50ms);
        }
    }

    std::string runtime_;
    pid_t weston_ = -1;
};

TEST_F(WaylandWindowTest, ShowsTheScreenWholeThroughTheRenderer)
{
    const PngImage start = read_png(key_script_screenshot(""));
    open_wayland_window();
    // The compositor's pointer out of the way: to its output's bottom corner.
    ASSERT_EQ(run_shell("xdotool mousemove 1279 1019"), 0);
    // Where the compositor put it (after its fade-in): the box of the red
    // background, 4:3, the screen scaled as the literal reference has it.
    const auto deadline = std::chrono::steady_clock::now() + patience;
    std::size_t differ = 0;
    int left = 0, top = 0, width = 0, height = 0;
    do {
        std::string dump;
        ASSERT_EQ(run_shell("xwd -silent -root", dump), 0);
        const XImageDump seen = parse_xwd(dump);
        int right = -1, bottom = -1;
        left = seen.width;
        top = seen.height;
        for (int y = 0; y < seen.height; ++y)
            for (int x = 0; x < seen.width; ++x)
                if (seen.at(x, y) == 0xAA0000) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
        width = right - left + 1;
        height = bottom - top + 1;
        differ = std::size_t(-1);
        if (width >= gfx::screen_width && width * 3 == height * 4) {
            const RgbImage want = reference_scale(start.pixels, start.width, start.height,
                                                  palette_of(start), width, height);
            differ = 0;
            const int tolerance = width % gfx::screen_width ? 2 : 0;
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                    differ += !near(seen.at(left + x, top + y), want.at(x, y), tolerance);
        }
        if (differ == 0)
            break;
        std::this_thread::sleep_for(50ms);
    } while (std::chrono::steady_clock::now() < deadline);
    EXPECT_EQ(differ, 0u) << width << " x " << height << " at " << left << "," << top;
}

TEST_F(WaylandWindowTest, LostCompositorEndsWithStatus3)
{
    open_wayland_window();
    stop_compositor();
    EXPECT_EQ(exit_status(), 3);
    // Only the last line is ours: libdecor may have spoken before.
    const std::string err = read_file(dir_.path("err"));
    const std::string line = "catalogue: the display closed\n";
    EXPECT_TRUE(err.size() >= line.size() && err.compare(err.size() - line.size(), line.size(), line) == 0)
        << err;
}

// --record around the window: the keys typed, replayed headless, give the same
// screen and the same data.dat.
TEST_F(WindowTest, RecordedSessionReplaysToTheSameScreenAndData)
{
    open_window({"--record", "session.keys", "--screenshot", "window.png"});
    type("n1");
    key("Return");
    type("Milkk");
    key("BackSpace Return F1 Return");  // an extended key inside a field
    type("2w");
    key("Return");
    type("Dairy");
    key("Return alt+Return alt+Return ctrl+F5");  // the window's own keys
    type("+4");
    key("Return");
    type("n2");
    key("Return");
    type("Tea");
    key("Return Return Return Return Return");
    type("qs");
    key("Left");
    type("n3");
    key("Return");
    type("Co");
    // Closed once the window shows all of it, while the entry waits: the
    // replay ends there too, as its keys run out.
    const std::string codes = "n1\rMilkk\b\r" + std::string("\0;", 2) +
                              "\r2w\rDairy\r+4\rn2\rTea\r\r\r\r\rqs" + std::string("\0K", 2) +
                              "n3\rCo";
    ASSERT_EQ(wait_for_picture(read_png(key_script_screenshot(codes)), 1280, 960, {0, 0, 1280, 960}), 0u);
    close_window(window_);
    ASSERT_EQ(exit_status(), 0) << read_file(dir_.path("err"));
    EXPECT_EQ(read_file(dir_.path("session.keys")), codes);
    const std::string typed_data = read_file(dir_.path("data.dat"));
    EXPECT_EQ(typed_data, "1 Milk 2wDairy +4\r\n2 Tea  \r\n");
    ASSERT_EQ(run_shell("rm " + dir_.path("data.dat")), 0);

    const RunResult replay =
        run_catalogue({"--keys", "session.keys", "--screenshot", "replayed.png"}, "", dir_.path());
    ASSERT_EQ(replay.status, 0) << replay.err;
    EXPECT_EQ(read_file(dir_.path("data.dat")), typed_data);
    expect_same_screen(dir_.path("replayed.png"), dir_.path("window.png"));
}
