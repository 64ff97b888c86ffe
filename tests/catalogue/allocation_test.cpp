// The program's own code allocates nothing while it handles keys: the
// catalogue lives in fixed globals, and the headless front end reads into a
// fixed buffer. Every C++ allocation of this executable is counted; the count
// is taken over a long session after its first round (the warm-up), through
// the real key-script front end, recorded as --record does, saves included. The C library's own buffers
// (malloc inside stdio or the directory calls) are not C++ allocations and are
// not counted; the program's code calls no malloc of its own.
#include "catalogue/commands.hpp"
#include "record/record.hpp"
#include "graphics/graphics.hpp"
#include "frontends/wrappers/recording.hpp"
#include "frontends/script/key_script.hpp"
#include "tests/support/replaced_new.hpp"
#include "tests/support/run_program.hpp"
#include "tests/support/scratch_dir.hpp"
#include "tests/support/session_keys.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>

namespace {

using testing_support::allocations;
using testing_support::counting_allocations;

// The real headless front end, with the count switched on once the warm-up
// keys have been read and off again when the program asks past the end.
class CountAfterWarmUp final : public gfx::Frontend {
public:
    CountAfterWarmUp(gfx::Frontend& keys, std::size_t warm_up) : keys_(keys), warm_up_(warm_up) {}
    std::optional<std::uint8_t> wait_key(const gfx::Surface& screen) override
    {
        if (read_ == warm_up_)
            counting_allocations = true;
        const std::optional<std::uint8_t> key = keys_.wait_key(screen);
        if (key)
            ++read_;
        else
            counting_allocations = false;
        return key;
    }
    void show_message(std::string_view text, std::string_view reason) override
    {
        keys_.show_message(text, reason);
    }
    std::size_t read() const { return read_; }

private:
    gfx::Frontend& keys_;
    std::size_t warm_up_;
    std::size_t read_ = 0;
};

TEST(Allocation, CountsWhatItShouldCount)
{
    // The count works: an allocation made while counting is seen.
    counting_allocations = true;
    ::operator delete(::operator new(16));
    counting_allocations = false;
    EXPECT_EQ(allocations.exchange(0), 1);
}

TEST(Allocation, NoneWhileTheProgramHandlesKeys)
{
    const testing_support::SessionKeys session = testing_support::session_keys(40000);
    // The saves land in the scratch directory.
    const testing_support::ScratchDir dir(testing_support::ScratchDir::Enter::yes);
    const std::string keys_path = dir.path("keys");
    {
        std::FILE* f = std::fopen(keys_path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        ASSERT_EQ(std::fwrite(session.keys.data(), 1, session.keys.size(), f), session.keys.size());
        ASSERT_EQ(std::fclose(f), 0);
    }

    reset_record_table();
    gfx::on_closegraph(nullptr);
    const std::string record_path = dir.path("recorded");
    std::string reason;
    frontends::RecordFile record_file;
    ASSERT_TRUE(record_file.open(record_path, reason)) << reason;
    frontends::Recording recording(
        std::make_unique<frontends::KeyScript>(files::UniqueFd(open(keys_path.c_str(), O_RDONLY | O_CLOEXEC))),
        std::move(record_file));
    CountAfterWarmUp frontend(recording, session.first_round_end);
    gfx::attach_frontend(&frontend);
    allocations = 0;
    catalogue_main();  // ends with the X after the last round
    counting_allocations = false;
    gfx::attach_frontend(nullptr);
    const long counted = allocations.exchange(0);

    const std::string saved = testing_support::read_file(dir.path("data.dat"));
    const std::string recorded = testing_support::read_file(record_path);

    EXPECT_EQ(frontend.read(), session.keys.size()) << "the session did not run to its end";
    EXPECT_TRUE(recorded == session.keys) << "the recording differs from the keys read";
    EXPECT_GT(session.rounds, 1);
    EXPECT_EQ(saved, "") << "the last save of each round writes the empty table";
    EXPECT_EQ(counted, 0) << "C++ allocations while handling keys after the first round";
}

}  // namespace
