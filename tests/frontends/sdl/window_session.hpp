// A test fixture for the program's real window on a private X server: the
// server for each test (the test skipped where the X tools are missing), the
// window started in a scratch directory and found, its exit awaited, and the
// program killed if a test leaves it running.
#pragma once

#include "tests/frontends/sdl/x_display.hpp"
#include "tests/support/scratch_dir.hpp"

#include <gtest/gtest.h>

#include <sys/types.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace testing_support {

class WindowSession : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Starts the program's window in the scratch directory (its output in
    // "out" and "err" there, `unset` left out of its environment) and waits
    // until a window whose title matches the pattern `title` shows and has
    // the keyboard.
    void open_window(const std::vector<std::string>& args = {}, const std::string& title = "^catalogue$",
                     const std::vector<std::string>& unset = {});

    // The program's exit status once it ended; -1 when it did not end in time.
    int exit_status();

    // The window's title as it stands, without its line end.
    std::string title();
    // Waits until the window's title is `want`; the title last seen.
    std::string wait_for_title(const std::string& want);

    std::unique_ptr<XServer> server_;
    const ScratchDir dir_;
    pid_t pid_ = -1;
    unsigned long window_ = 0;

private:
    std::optional<std::string> saved_state_home_;
};

}  // namespace testing_support
