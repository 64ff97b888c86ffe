/*
 * Works out what an earlier session left by feeding its recorded keys to catalogue_main again and
 * looking at the table afterwards. dry_run does this with a scripted front end, and its outcome
 * gives both the entries left and the place to cut the keys. find_last_session tries the listed
 * journals this way, while keys_to_resume takes a named file or falls back on that search. The
 * table and the attached front end are shared by the whole program, so a dry run has to come
 * before the session that will use them.
 */
#include "catalogue/resume.hpp"

#include "catalogue/commands.hpp"
#include "files/read_file.hpp"
#include "frontends/wrappers/journal.hpp"
#include "frontends/wrappers/journal_end.hpp"
#include "frontends/wrappers/journal_folder.hpp"
#include "graphics/graphics.hpp"
#include "record/record.hpp"

namespace catalogue {
namespace {

// A journal longer than this is no session anybody typed.
constexpr std::size_t longest_journal = std::size_t{64} << 20;

// The keys of a dry run, from memory; told as a replay, so saves write
// nothing, and quiet, so its messages go to no standard error.
class DryKeys final : public gfx::Frontend {
public:
    DryKeys(std::span<const std::uint8_t> keys, const gfx::Frontend* watched)
        : keys_(keys), watched_(watched)
    {
    }
    std::optional<std::uint8_t> wait_key(const gfx::Surface&) override
    {
        // Stopping here leaves ran_out_ false, so the outcome looks like a session ended by its
        // last key; a caller that passes `watched` must ask ending() before using it.
        if (watched_ && watched_->ending())
            return std::nullopt;
        // Set only when the program asks for a key past the last one. With 5 keys, a program that
        // returns after reading the fifth leaves this false.
        if (read_ == keys_.size()) {
            ran_out_ = true;
            return std::nullopt;
        }
        return keys_[read_++];
    }
    bool replaying() const override { return true; }
    bool quiet() const override { return true; }

    std::size_t read() const { return read_; }
    bool ran_out() const { return ran_out_; }

private:
    // Not a copy: the caller's keys must stay in place for the whole run.
    std::span<const std::uint8_t> keys_;
    const gfx::Frontend* watched_;
    std::size_t read_ = 0;
    bool ran_out_ = false;
};

// The front end attached while this lives; then the one before it again.
class Attached {
public:
    // The old front end is noted before the new one is attached, or the destructor would put back
    // the wrong one.
    explicit Attached(gfx::Frontend& frontend) : previous_(gfx::attached_frontend())
    {
        gfx::attach_frontend(&frontend);
    }
    ~Attached() { gfx::attach_frontend(previous_); }
    Attached(const Attached&) = delete;
    Attached& operator=(const Attached&) = delete;

private:
    gfx::Frontend* previous_;
};

// The keys up to, not including, the one that ended the session.
void cut_at_end(std::vector<std::uint8_t>& keys, const ReplayOutcome& outcome)
{
    // If the fifth of 5 keys ended the session, 4 are kept; if all 5 were read and more were asked
    // for, 5 are kept. Keeping the ending key would close the resumed session at once.
    keys.resize(outcome.ended_by_x ? outcome.keys_read - 1 : outcome.keys_read);
}

}  // namespace

ReplayOutcome dry_run(std::span<const std::uint8_t> keys, const gfx::Frontend* watched)
{
    const gfx::GraphicsPutAside graphics;
    reset_record_table();
    DryKeys script(keys, watched);
    {
        // The inner scope detaches the script before it is destroyed, even if catalogue_main
        // throws.
        const Attached attached(script);
        catalogue_main();
    }
    // Taken before the second reset, which would lose the count.
    const ReplayOutcome outcome{number, script.read(), !script.ran_out()};
    reset_record_table();
    return outcome;
}

bool read_keys(const std::string& path, std::vector<std::uint8_t>& keys, std::string& reason)
{
    const files::ReadEnd end =
        files::read_whole_file(path, longest_journal, keys, reason, files::Takes::regular_files);
    if (end == files::ReadEnd::too_long)
        reason = "longer than any session (64 MiB)";
    return end == files::ReadEnd::done;
}

SessionSearch find_last_session(const gfx::Frontend* watched)
{
    SessionSearch search;
    std::string reason;
    const std::string folder = frontends::journal_folder(reason);
    if (folder.empty()) {
        search.problem = "no earlier session to bring back (" + reason + ")";
        return search;
    }
    std::string untrusted;
    const std::vector<frontends::ListedJournal> journals =
        frontends::list_journals_with_ends(folder, untrusted);
    if (journals.empty() && !untrusted.empty()) {
        search.problem = "no earlier session to bring back (" + untrusted + ")";
        return search;
    }
    // Another user's journal among the user's own is never replayed: said.
    if (!untrusted.empty())
        search.unread.push_back("not read: " + untrusted);
    std::size_t looked_at = 0;
    for (const frontends::ListedJournal& journal : journals) {
        // An ended session with an empty table needs no replay to pass over.
        if ((journal.end && journal.end->entries == 0) || frontends::journal_held(journal.path))
            continue;
        ++looked_at;
        LastSession session{journal.path, {}, 0, journal.end && journal.end->saved};
        if (!read_keys(journal.path, session.keys, reason)) {
            search.unread.push_back("cannot read " + journal.path + ": " + reason);
            continue;
        }
        // Run even when the end file gives the count, since only the replay shows where to cut the
        // keys.
        const ReplayOutcome outcome = dry_run(session.keys, watched);
        if (watched && watched->ending()) {
            search.problem = "the session is ending";
            return search;
        }
        session.entries = journal.end ? journal.end->entries : outcome.entries;
        if (session.entries > 0) {
            cut_at_end(session.keys, outcome);
            search.found = std::move(session);
            return search;
        }
    }
    if (looked_at > 0 && search.unread.size() == looked_at)
        search.problem = "none of the journals in " + folder + " could be read";
    else
        search.problem = "no earlier session with entries to bring back in " + folder;
    return search;
}

bool keys_to_resume(const std::optional<std::string>& file, std::vector<std::uint8_t>& keys,
                    std::string& problem, std::vector<std::string>& unread)
{
    keys.clear();
    if (file) {
        std::string reason;
        if (!read_keys(*file, keys, reason)) {
            problem = "cannot read " + *file + ": " + reason;
            return false;
        }
        // The replay is over before the cut starts, so the span it read is no longer in use.
        // Unlike the search, a named file is accepted even if its table ends empty.
        cut_at_end(keys, dry_run(keys));
        return true;
    }
    SessionSearch search = find_last_session();
    // Handed over before the result is tested, so the caller gets these lines on failure too.
    unread = std::move(search.unread);
    if (!search.found) {
        problem = search.problem;
        return false;
    }
    keys = std::move(search.found->keys);
    return true;
}

std::unique_ptr<frontends::Journal> with_journal(std::unique_ptr<gfx::Frontend> window,
                                                 std::span<const std::uint8_t> first_keys)
{
    std::unique_ptr<frontends::Journal> journal = frontends::keep_journal(std::move(window));
    journal->begin_with(first_keys);
    return journal;
}

}  // namespace catalogue
