#include "catalogue/resume.hpp"

#include "catalogue/commands.hpp"
#include "files/read_file.hpp"
#include "frontends/wrappers/journal.hpp"
#include "frontends/wrappers/journal_folder.hpp"
#include "graphics/graphics.hpp"
#include "record/record.hpp"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

namespace catalogue {
namespace {

// A journal longer than this is no session anybody typed.
constexpr std::size_t longest_journal = std::size_t{64} << 20;

// The keys of a dry run, from memory; told as a replay, so saves write nothing.
class DryKeys final : public gfx::Frontend {
public:
    explicit DryKeys(std::span<const std::uint8_t> keys) : keys_(keys) {}
    std::optional<std::uint8_t> wait_key(const gfx::Surface&) override
    {
        if (read_ == keys_.size()) {
            ran_out_ = true;
            return std::nullopt;
        }
        return keys_[read_++];
    }
    bool replaying() const override { return true; }

    std::size_t read() const { return read_; }
    bool ran_out() const { return ran_out_; }

private:
    std::span<const std::uint8_t> keys_;
    std::size_t read_ = 0;
    bool ran_out_ = false;
};

[[noreturn]] void run_dry(std::span<const std::uint8_t> keys, int report)
{
    const int null = open("/dev/null", O_RDWR | O_CLOEXEC);
    if (null >= 0) {
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
    }
    reset_record_table();
    gfx::on_closegraph(nullptr);
    DryKeys script(keys);
    gfx::attach_frontend(&script);
    catalogue_main();
    gfx::attach_frontend(nullptr);
    const ReplayOutcome outcome{number, script.read(), !script.ran_out()};
    const bool told = write(report, &outcome, sizeof outcome) == static_cast<ssize_t>(sizeof outcome);
    // No exit handlers: they belong to the parent.
    _exit(told ? 0 : 1);
}

// The keys up to, not including, the one that ended the session.
void cut_at_end(std::vector<std::uint8_t>& keys, const ReplayOutcome& outcome)
{
    keys.resize(outcome.ended_by_x ? outcome.keys_read - 1 : outcome.keys_read);
}

}  // namespace

std::optional<ReplayOutcome> dry_run(std::span<const std::uint8_t> keys)
{
    int pipe_fds[2];
    if (pipe2(pipe_fds, O_CLOEXEC) != 0)
        return std::nullopt;
    const pid_t child = fork();
    if (child == 0) {
        close(pipe_fds[0]);
        run_dry(keys, pipe_fds[1]);
    }
    close(pipe_fds[1]);
    ReplayOutcome outcome;
    std::size_t got = 0;
    while (child > 0 && got < sizeof outcome) {
        const ssize_t n = read(pipe_fds[0], reinterpret_cast<char*>(&outcome) + got, sizeof outcome - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    close(pipe_fds[0]);
    if (child < 0)
        return std::nullopt;
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (got != sizeof outcome || !WIFEXITED(status) || WEXITSTATUS(status) != 0 ||
        outcome.keys_read > keys.size() || (outcome.ended_by_x && outcome.keys_read == 0))
        return std::nullopt;
    return outcome;
}

bool read_keys(const std::string& path, std::vector<std::uint8_t>& keys, std::string& reason)
{
    const files::ReadEnd end = files::read_whole_file(path, longest_journal, keys, reason);
    if (end == files::ReadEnd::too_long)
        reason = "longer than any session (64 MiB)";
    return end == files::ReadEnd::done;
}

bool keys_to_resume(const std::optional<std::string>& file, std::vector<std::uint8_t>& keys,
                    std::string& problem)
{
    std::string reason;
    if (file) {
        if (!read_keys(*file, keys, reason)) {
            problem = "cannot read " + *file + ": " + reason;
            return false;
        }
        const std::optional<ReplayOutcome> outcome = dry_run(keys);
        if (!outcome) {
            problem = "cannot replay " + *file;
            return false;
        }
        cut_at_end(keys, *outcome);
        return true;
    }
    const std::string folder = frontends::journal_folder(reason);
    if (folder.empty()) {
        problem = "no earlier session to bring back (" + reason + ")";
        return false;
    }
    for (const std::string& journal : frontends::list_journals(folder)) {
        if (frontends::journal_held(journal) || !read_keys(journal, keys, reason))
            continue;
        const std::optional<ReplayOutcome> outcome = dry_run(keys);
        if (outcome && outcome->entries > 0) {
            cut_at_end(keys, *outcome);
            return true;
        }
    }
    keys.clear();
    problem = "no earlier session with entries to bring back in " + folder;
    return false;
}

std::unique_ptr<gfx::Frontend> with_journal(std::unique_ptr<gfx::Frontend> window,
                                            std::span<const std::uint8_t> first_keys)
{
    std::unique_ptr<frontends::Journal> journal = frontends::keep_journal(std::move(window));
    journal->begin_with(first_keys);
    return journal;
}

}  // namespace catalogue
