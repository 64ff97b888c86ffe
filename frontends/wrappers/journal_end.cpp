#include "frontends/wrappers/journal_end.hpp"

#include "files/read_file.hpp"
#include "frontends/wrappers/journal_folder.hpp"

#include <charconv>

namespace frontends {
namespace {

// An end file is one short line; anything longer is none.
constexpr std::size_t longest_end_file = 64;

bool take(std::string_view& text, std::string_view word)
{
    if (text.substr(0, word.size()) != word)
        return false;
    text.remove_prefix(word.size());
    return true;
}

}  // namespace

std::string journal_end_path(const std::string& path) { return path + ".end"; }

std::string journal_end_line(const JournalEnd& end)
{
    return "entries " + std::to_string(end.entries) + (end.saved ? " saved\n" : " unsaved\n");
}

std::optional<JournalEnd> parse_journal_end(std::string_view text)
{
    JournalEnd end;
    if (!take(text, "entries "))
        return std::nullopt;
    const auto [after, error] = std::from_chars(text.data(), text.data() + text.size(), end.entries);
    if (error != std::errc() || after == text.data() || end.entries < 0)
        return std::nullopt;
    text.remove_prefix(static_cast<std::size_t>(after - text.data()));
    if (take(text, " saved\n"))
        end.saved = true;
    else if (!take(text, " unsaved\n"))
        return std::nullopt;
    if (!text.empty())
        return std::nullopt;
    return end;
}

std::vector<ListedJournal> list_journals_with_ends(const std::string& folder, std::string& problem)
{
    problem.clear();
    std::vector<ListedJournal> listed;
    for (std::string& path : list_journals(folder)) {
        std::string text, reason;
        std::optional<JournalEnd> end;
        if (files::read_whole_file(journal_end_path(path), longest_end_file, text, reason,
                                   files::Takes::regular_files) == files::ReadEnd::done)
            end = parse_journal_end(text);
        listed.push_back({std::move(path), end});
    }
    return listed;
}

}  // namespace frontends
