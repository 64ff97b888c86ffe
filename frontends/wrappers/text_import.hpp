// --import and --export around whatever front end runs: the imported file's
// rows are typed before the first key of the inner front end, as a paste is
// (see KeyQueue), and the table is kept as the program shows it, for the
// export when the program stops reading keys.
#pragma once

#include "frontends/keys/key_queue.hpp"
#include "frontends/text/text_form.hpp"
#include "frontends/wrappers/wrapped_frontend.hpp"

#include <memory>
#include <string>

namespace frontends {

class TextImport final : public WrappedFrontend {
public:
    // `text` is the file's, as read; `name` names it in what is said about it.
    TextImport(std::unique_ptr<gfx::Frontend> inner, ReadText text, std::string name);
    // The table alone is kept (--export without --import).
    explicit TextImport(std::unique_ptr<gfx::Frontend> inner);

    std::optional<std::uint8_t> wait_key(const gfx::Surface& screen) override;
    void show_prompt(std::string_view prompt) override;
    void show_typed(std::string_view line) override;
    void show_table(std::span<const gfx::RowText> rows) override;

    // The table in the text form, as the program last showed it.
    std::string table_text() const { return table_.text(); }
    // What the table did not take of the imported file (see
    // PasteOutcome::losses), empty when it took all or nothing was imported.
    std::string import_losses() const { return imported_.last_paste().losses(); }

private:
    KeyQueue imported_;
    KeptTable table_;
    std::string name_;
};

}  // namespace frontends
