#include "catalogue/last_session_offer.hpp"

namespace catalogue {

std::string offer_text(int entries)
{
    return "Last session: " + std::to_string(entries) + (entries == 1 ? " entry" : " entries") +
           " not saved. Ctrl+R brings it back";
}

LastSessionOffer::LastSessionOffer(std::unique_ptr<gfx::Frontend> inner, frontends::Replay& replay,
                                   frontends::Journal* journal, frontends::Recording* recording)
    : WrappedFrontend(std::move(inner)), replay_(replay), journal_(journal), recording_(recording)
{
}

// Once, at the first wait: the first frame is up before the search.
void LastSessionOffer::look(const gfx::Surface& screen)
{
    looked_ = true;
    inner().present(screen);
    // A signal meanwhile ends the search: the window then ends the session.
    SessionSearch search = find_last_session(&inner());
    if (!search.found || search.found->saved)
        return;
    offered_ = std::move(search.found);
    inner().offer_bring_back(offer_text(offered_->entries));
}

std::optional<std::uint8_t> LastSessionOffer::wait_key(const gfx::Surface& screen)
{
    if (!looked_)
        look(screen);
    for (;;) {
        try {
            const std::optional<std::uint8_t> key = inner().wait_key(screen);
            offered_.reset();  // the offer goes with the first key
            return key;
        } catch (const gfx::BringBackAsked&) {
            if (offered_)
                bring_back();
        }
    }
}

// As --resume: the journal and the recording start with the keys, which
// the replay then gives.
void LastSessionOffer::bring_back()
{
    if (journal_)
        journal_->begin_with(offered_->keys);
    if (recording_)
        recording_->begin_with(offered_->keys);
    replay_.bring_back(std::move(offered_->keys));
    offered_.reset();
}

}  // namespace catalogue
