/*
 * Runs the program as a child process against a private X server and steers it with xdotool
 * through the shell. SetUp sets the environment first, because the child inherits its display and
 * state directory when open_window starts it. open_window leaves the process and window numbers
 * that the later calls work on, and exit_status clears the process number once it has collected
 * the child, so TearDown kills only one still uncollected.
 */
#include "tests/frontends/sdl/window_session.hpp"

#include "tests/support/run_program.hpp"

#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace testing_support {

using namespace std::chrono_literals;

namespace {

constexpr auto patience = 60s;  // a wait, not a measurement

}  // namespace

void WindowSession::SetUp()
{
    std::string missing;
    if (!x_tools_present(missing))
        GTEST_SKIP() << missing << " is not installed";
    server_ = std::make_unique<XServer>();
    // Each test's sessions keep their journals apart: a journal another test
    // left with entries would be offered in this one's window.
    if (const char* value = std::getenv("XDG_STATE_HOME"))
        saved_state_home_ = value;
    setenv("XDG_STATE_HOME", dir_.path("state").c_str(), 1);
}

void WindowSession::TearDown()
{
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    server_.reset();
    saved_state_home_ ? setenv("XDG_STATE_HOME", saved_state_home_->c_str(), 1)
                      : unsetenv("XDG_STATE_HOME");
}

void WindowSession::open_window(const std::vector<std::string>& args, const std::string& title,
                                const std::vector<std::string>& unset)
{
    pid_ = start_catalogue(args, dir_.path(), "/dev/null", dir_.path("out"), dir_.path("err"), unset);
    std::string out;
    // With --sync the search waits for a match on its own; timeout ends it after 60 seconds with a
    // non-zero status.
    ASSERT_EQ(run_shell("timeout 60 xdotool search --sync --onlyvisible --name '" + title + "'", out), 0)
        << "no window appeared";
    window_ = std::stoul(out);
    ASSERT_EQ(run_shell("xdotool windowfocus --sync " + std::to_string(window_)), 0);
}

int WindowSession::exit_status()
{
    const auto deadline = std::chrono::steady_clock::now() + patience;
    int wstatus = 0;
    while (std::chrono::steady_clock::now() < deadline) {
        // WNOHANG makes waitpid return 0 while the child runs, so the loop can keep to its
        // deadline.
        if (waitpid(pid_, &wstatus, WNOHANG) == pid_) {
            pid_ = -1;
            // A child ended by a signal gives -1 too, but then pid_ is already cleared, unlike
            // after a timeout.
            return WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
        }
        std::this_thread::sleep_for(20ms);
    }
    return -1;
}

std::string WindowSession::title()
{
    std::string name;
    EXPECT_EQ(run_shell("xdotool getwindowname " + std::to_string(window_), name), 0);
    if (!name.empty() && name.back() == '\n')
        name.pop_back();
    return name;
}

std::string WindowSession::wait_for_title(const std::string& want)
{
    const auto deadline = std::chrono::steady_clock::now() + patience;
    std::string seen = title();
    while (seen != want && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(50ms);
        seen = title();
    }
    return seen;
}

}  // namespace testing_support
