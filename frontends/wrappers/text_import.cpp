/*
 * Hands out the keys of one queued paste until the queue runs dry, then the inner front end's.
 * Prompts, typed lines and table rows are told to the queue before they go inward, and the rows
 * are also kept for table_text.
 */
#include "frontends/wrappers/text_import.hpp"

#include <cstdio>
#include <utility>

namespace frontends {

TextImport::TextImport(std::unique_ptr<gfx::Frontend> inner, ReadText text, std::string name)
    : WrappedFrontend(std::move(inner)), name_(std::move(name))
{
    imported_.push_paste(std::move(text));
}

TextImport::TextImport(std::unique_ptr<gfx::Frontend> inner) : WrappedFrontend(std::move(inner)) {}

std::optional<std::uint8_t> TextImport::wait_key(const gfx::Surface& screen)
{
    // An entry that is not a key is reported here and the loop pops again, so the caller still
    // gets a key, or the inner front end's answer, from this same call.
    while (const std::optional<KeyQueue::Next> next = imported_.pop()) {
        if (next->kind == KeyQueue::Next::Kind::key)
            return next->value;
        // The rows are typed: what was left out or changed goes to standard
        // error, the whole summary to the front end that shows messages.
        const PasteOutcome& outcome = imported_.last_paste();
        if (!outcome.changes().empty())
            std::fprintf(stderr, "catalogue: %s: %s\n", name_.c_str(), outcome.changes().c_str());
        inner().show_message(imported_.message(), {});
    }
    return inner().wait_key(screen);
}

void TextImport::show_prompt(std::string_view prompt)
{
    // An empty prompt tells the queue that none is shown.
    imported_.prompt_shown(!prompt.empty());
    inner().show_prompt(prompt);
}

void TextImport::show_typed(std::string_view line)
{
    imported_.typed_shown(line.size());
    inner().show_typed(line);
}

void TextImport::show_table(std::span<const gfx::RowText> rows)
{
    imported_.table_shown(rows);
    table_.keep(rows);
    inner().show_table(rows);
}

}  // namespace frontends
