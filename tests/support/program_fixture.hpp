// Runs the program's own code in-process, keys from a string, starting from
// the state at program start.
#pragma once

#include "seam/frontend.hpp"
#include "graphics/surface.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace testing_support {

// Keys from a string; records the messages it was shown.
class ScriptedKeys final : public gfx::Frontend {
public:
    explicit ScriptedKeys(std::string keys) : keys_(std::move(keys)) {}
    std::optional<std::uint8_t> wait_key(const gfx::Surface&) override;
    void show_message(std::string_view text, std::string_view reason) override
    {
        messages.emplace_back(text);
        reasons.emplace_back(reason);
    }
    void show_prompt(std::string_view prompt) override { prompts.emplace_back(prompt); }
    void show_typed(std::string_view line) override { typed.emplace_back(line); }
    void show_saved(std::string_view file) override { saved.emplace_back(file); }
    void show_table(std::span<const gfx::RowText> rows) override;
    void show_unsaved(bool unsaved) override { unsaved_states.push_back(unsaved); }
    bool replaying() const override { return replaying_keys; }
    size_t keys_left() const { return keys_.size() - next_; }
    // Keeps a copy of the screen as it stands when key number `index` (from 0)
    // is asked for: what the user sees while the program waits for that key.
    void snapshot_before_key(size_t index) { snapshot_index_ = index; }
    const gfx::Surface& snapshot() const { return snapshot_; }

    std::vector<std::string> messages, reasons;
    // What the program told a front end that mirrors the screen as text: each
    // prompt as asked ("" once answered), each state of the typed line, the
    // table's rows at its last redraw (fields joined by "|"), each saved
    // state, each file a save wrote.
    std::vector<std::string> prompts;
    std::vector<std::string> typed;
    std::vector<std::string> saved;
    std::vector<std::string> table;
    std::vector<bool> unsaved_states;
    // Whether the keys are told to be an earlier session's, given again.
    bool replaying_keys = false;

private:
    std::string keys_;
    size_t next_ = 0;
    size_t snapshot_index_ = static_cast<size_t>(-1);
    gfx::Surface snapshot_;
};

// Each test starts with an empty table, graphics started and no front end.
class ProgramTest : public ::testing::Test {
protected:
    using ScriptedKeys = testing_support::ScriptedKeys;

    void SetUp() override;
    void TearDown() override;

    // Attaches a key script for the calls that read keys.
    ScriptedKeys& keys(std::string codes);
    // Runs the whole program (frame, command loop) on `codes` until X or the
    // end of the keys; the screen is left as it stood then. Returns the script,
    // on which snapshot_before_key may be set first through `prepare`.
    ScriptedKeys& run_session(std::string codes,
                              const std::function<void(ScriptedKeys&)>& prepare = {});

    const gfx::Surface& screen() const;
    // Whether two pictures agree in every pixel and in the palette.
    static bool same(const gfx::Surface& a, const gfx::Surface& b);
    // The colour numbers of a screen rectangle, row by row: "." for 0, hex
    // digits else.
    std::string picture(int left, int top, int right, int bottom) const;
    static std::string picture(const gfx::Surface& s, int left, int top, int right, int bottom);

private:
    std::unique_ptr<ScriptedKeys> keys_;
};

}  // namespace testing_support
