// Recording a session: every key code the inner front end delivers is in the
// file before the next key is asked for; a failed write is told once and the
// keys keep coming.
#include "frontends/wrappers/recording.hpp"
#include "seam/messages.hpp"
#include "graphics/surface.hpp"
#include "tests/support/program_fixture.hpp"
#include "tests/support/run_program.hpp"
#include "tests/support/scratch_dir.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

using testing_support::read_file;
using testing_support::ScriptedKeys;

// Runs a recording front end over scripted keys and real files, and checks what lands on disk,
// what reaches the wrapped front end and what goes to stderr. record() builds the chain: scripted
// keys go into a Recording together with an opened file, and the Recording is attached as the
// program's front end. Tests then either pull keys with wait_key() or speak through the gfx calls,
// and look at the far end through inner_. The last two tests work on RecordFile directly and need
// no attached front end.
class RecordingTest : public ::testing::Test {
protected:
    // gfx is handed a raw pointer to the object recording_ owns. TearDown runs before the
    // fixture's members are destroyed, so detaching here keeps that pointer from dangling.
    void TearDown() override { gfx::attach_frontend(nullptr); }

    // A recording of `keys` into `path`, attached as the program's front end.
    frontends::Recording& record(const std::string& keys, const std::string& path)
    {
        auto inner = std::make_unique<ScriptedKeys>(keys);
        // Taken before the move below, which leaves inner empty. The Recording owns the object
        // from then on, so inner_ is good only as long as recording_ lives.
        inner_ = inner.get();
        std::string reason;
        frontends::RecordFile file;
        // EXPECT rather than ASSERT, because a fatal assertion returns without a value and this
        // function must return a reference.
        EXPECT_TRUE(file.open(path, reason)) << reason;
        recording_ = std::make_unique<frontends::Recording>(std::move(inner), std::move(file));
        gfx::attach_frontend(recording_.get());
        return *recording_;
    }

    // Declared first, so destroyed last: the Recording and its file go before the scratch
    // directory.
    const testing_support::ScratchDir dir_;
    gfx::Surface screen_;
    ScriptedKeys* inner_ = nullptr;
    std::unique_ptr<frontends::Recording> recording_;
};

TEST_F(RecordingTest, EachKeyIsInTheFileAsSoonAsItIsDelivered)
{
    const std::string path = dir_.path("rec");
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // recording opens the file.
    std::ofstream(path) << "an older session, longer than this one";
    // The length is given because the fourth byte is zero; without it the string would stop after
    // three bytes.
    const std::string keys("n\xE0\r\0;\x08x", 7);  // Cyrillic, an extended key, Backspace
    frontends::Recording& recording = record(keys, path);
    EXPECT_EQ(read_file(path), "") << "emptied at the start";

    for (std::size_t n = 1; n <= keys.size(); ++n) {
        const std::optional<std::uint8_t> key = recording.wait_key(screen_);
        ASSERT_TRUE(key);
        // Where char is signed, \xE0 would read as -32 and not match the key code 224, hence the
        // cast.
        EXPECT_EQ(*key, static_cast<std::uint8_t>(keys[n - 1]));
        // Read while the recording is still open, so a byte left in a buffer would show. After key
        // 4 the file must hold exactly four bytes, the zero included.
        EXPECT_EQ(read_file(path), keys.substr(0, n)) << "after key " << n;
    }
    EXPECT_FALSE(recording.wait_key(screen_)) << "the inner front end's end passes through";
    EXPECT_EQ(read_file(path), keys);
}

TEST_F(RecordingTest, WhatTheProgramSaysReachesTheInnerFrontEnd)
{
    record("", dir_.path("rec"));
    testing::internal::CaptureStderr();
    gfx::show_message("Cannot open output file.", "Read-only file system");
    // Only the message goes to stderr; the reason is checked below, at the inner front end.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Cannot open output file.\n");
    gfx::show_prompt("Enter num:");
    const gfx::RowText row{{"1", "Milk", "10d", "2w", "Dairy", "+4"}};
    gfx::show_table(std::span(&row, 1));
    gfx::show_unsaved(true);

    EXPECT_EQ(inner_->messages, std::vector<std::string>{"Cannot open output file."});
    EXPECT_EQ(inner_->reasons, std::vector<std::string>{"Read-only file system"});
    EXPECT_EQ(inner_->prompts, std::vector<std::string>{"Enter num:"});
    EXPECT_EQ(inner_->table, std::vector<std::string>{"1|Milk|10d|2w|Dairy|+4"});
    EXPECT_EQ(inner_->unsaved_states, std::vector<bool>{true});
}

TEST_F(RecordingTest, AFailedWriteIsToldOnceAndTheKeysGoOn)
{
    if (!std::filesystem::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full";
    // /dev/full opens normally and refuses writes with "No space left on device", so the failure
    // comes with the first key and not in record().
    frontends::Recording& recording = record("abc", "/dev/full");
    const std::string message = "Recording stopped: cannot write /dev/full: No space left on device";
    testing::internal::CaptureStderr();
    std::string delivered;
    // The loop tests the optional, not the key, so it ends when the script runs out and a zero key
    // code would not stop it.
    while (const std::optional<std::uint8_t> key = recording.wait_key(screen_))
        delivered += static_cast<char>(*key);
    // Three keys are delivered but the text must match exactly, so a second report would fail
    // here.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), message + "\n");
    EXPECT_EQ(delivered, "abc");
    EXPECT_EQ(inner_->messages, std::vector<std::string>{message});
}

TEST_F(RecordingTest, StartsWithTheKeysOfASessionBroughtBack)
{
    const std::string path = dir_.path("rec");
    frontends::Recording& recording = record("d", path);
    recording.begin_with(std::vector<std::uint8_t>{'a', 'b', 'c'});
    // No key has been asked for yet: begin_with() writes these by itself, and "d" is still waiting
    // in the script.
    EXPECT_EQ(read_file(path), "abc");
    ASSERT_TRUE(recording.wait_key(screen_));
    EXPECT_EQ(read_file(path), "abcd");
}

TEST_F(RecordingTest, AFailureWithTheKeysBroughtBackReachesTheWindowBeforeItIsAttached)
{
    if (!std::filesystem::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full";
    frontends::Recording& recording = record("", "/dev/full");
    // Undoes the attachment made by record(). With nothing attached to gfx, the message can reach
    // inner_ only through the Recording itself.
    gfx::attach_frontend(nullptr);
    testing::internal::CaptureStderr();
    recording.begin_with(std::vector<std::uint8_t>{'a', 'b', 'c'});
    const std::string message = "Recording stopped: cannot write /dev/full: No space left on device";
    EXPECT_EQ(testing::internal::GetCapturedStderr(), message + "\n");
    EXPECT_EQ(inner_->messages, std::vector<std::string>{message});
}

// The file is opened before the session and emptied only when it starts; a
// run that does not start removes it only if it made it, and only while its
// name still names it.
TEST_F(RecordingTest, TheFileIsEmptiedWhenTheSessionStartsAndDiscardedOnlyIfMade)
{
    const std::string older = "an older session";
    const std::string path = dir_.path("rec");
    std::string reason;
    {
        std::ofstream(path) << older;
        frontends::RecordFile file;
        ASSERT_TRUE(file.open(path, reason)) << reason;
        EXPECT_EQ(read_file(path), older) << "not emptied when opened";
        file.discard();
        EXPECT_EQ(read_file(path), older) << "not ours to remove";
        // Constructing the Recording is what empties the file; open() and discard() above left the
        // older text alone.
        frontends::Recording recording(std::make_unique<ScriptedKeys>(""), std::move(file));
        EXPECT_EQ(read_file(path), "") << "emptied: the session starts";
    }
    // With the name gone, the next open() has to create the file, which is the case where
    // discard() may remove it.
    std::filesystem::remove(path);
    {
        frontends::RecordFile file;
        ASSERT_TRUE(file.open(path, reason)) << reason;
        EXPECT_TRUE(std::filesystem::exists(path));
        file.discard();
        EXPECT_FALSE(std::filesystem::exists(path)) << "made for a run that does not start";
    }
    {
        frontends::RecordFile file;
        ASSERT_TRUE(file.open(path, reason)) << reason;
        // This file was made by open(), so having made it is not enough: discard() must also
        // notice that the name now belongs to a different file.
        std::filesystem::remove(path);
        std::ofstream(path) << older;  // another file under the name meanwhile
        file.discard();
        EXPECT_EQ(read_file(path), older) << "another file is not removed";
    }
}

TEST_F(RecordingTest, AFileThatCannotBeCreatedSaysWhy)
{
    std::filesystem::create_directory(dir_.path("adir"));
    // The first path is an existing directory; the second lies in a directory that was never
    // created.
    const std::pair<std::string, std::string> cases[] = {
        {dir_.path("adir"), "Is a directory"},
        {dir_.path("missing/rec"), "No such file or directory"},
    };
    for (const auto& [path, why] : cases) {
        // Fresh for each case, so text from the previous failure cannot pass for this one.
        std::string reason;
        EXPECT_FALSE(frontends::RecordFile().open(path, reason)) << path;
        EXPECT_EQ(reason, why) << path;
    }
}

}  // namespace
