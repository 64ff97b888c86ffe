// A front end around another one (the recording, the journal): everything the
// seam carries goes on to the inner front end unless the wrapper takes it, so
// that a call added to the seam reaches every front end through any wrapper.
#pragma once

#include "seam/frontend.hpp"

#include <memory>
#include <utility>

namespace frontends {

class WrappedFrontend : public gfx::Frontend {
public:
    explicit WrappedFrontend(std::unique_ptr<gfx::Frontend> inner) : inner_(std::move(inner)) {}

    std::optional<std::uint8_t> wait_key(const gfx::Surface& screen) override
    {
        return inner_->wait_key(screen);
    }
    void show_message(std::string_view text, std::string_view reason) override
    {
        inner_->show_message(text, reason);
    }
    void show_note(std::string_view text, std::string_view reason) override
    {
        inner_->show_note(text, reason);
    }
    void show_prompt(std::string_view prompt) override { inner_->show_prompt(prompt); }
    void show_typed(std::string_view line) override { inner_->show_typed(line); }
    void show_table(std::span<const gfx::RowText> rows) override { inner_->show_table(rows); }
    void show_unsaved(bool unsaved) override { inner_->show_unsaved(unsaved); }
    void show_saved(std::string_view file) override { inner_->show_saved(file); }
    bool replaying() const override { return inner_->replaying(); }
    bool quiet() const override { return inner_->quiet(); }
    void present(const gfx::Surface& screen) override { inner_->present(screen); }
    bool ending() const override { return inner_->ending(); }
    void offer_bring_back(std::string_view text) override { inner_->offer_bring_back(text); }
    void end_at_once() override { inner_->end_at_once(); }

protected:
    gfx::Frontend& inner() { return *inner_; }

private:
    std::unique_ptr<gfx::Frontend> inner_;
};

}  // namespace frontends
