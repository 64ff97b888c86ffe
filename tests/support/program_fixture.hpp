// Runs the program's own code in-process, keys from a string, starting from
// the state at program start.
#pragma once

#include "display/frontend.hpp"
#include "display/surface.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace testing_support {

// Keys from a string; records the messages it was shown.
class ScriptedKeys final : public gfx::Frontend {
public:
    explicit ScriptedKeys(std::string keys) : keys_(std::move(keys)) {}
    std::optional<std::uint8_t> wait_key(const gfx::Surface&) override;
    void show_message(std::string_view text) override { messages.emplace_back(text); }
    size_t keys_left() const { return keys_.size() - next_; }
    std::vector<std::string> messages;

private:
    std::string keys_;
    size_t next_ = 0;
};

// Each test starts with an empty table, graphics started and no front end.
class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Attaches a key script for the calls that read keys.
    ScriptedKeys& keys(std::string codes);
    // Runs the whole program (frame, command loop) on `codes` until X or the
    // end of the keys; the screen is left as it stood then.
    void run_session(std::string codes);

    const gfx::Surface& screen() const;
    // The colour numbers of the screen rectangle, row by row: "." for 0, hex digits else.
    std::string picture(int left, int top, int right, int bottom) const;

private:
    std::unique_ptr<ScriptedKeys> keys_;
};

}  // namespace testing_support
