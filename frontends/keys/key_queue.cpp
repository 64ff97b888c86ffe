/*
 * Queues keys, actions and pastes together and settles what each one gives when pop reaches it. A
 * paste's text waits in pastes_ until take_paste turns it into codes, using the prompt, row count
 * and typed length last reported. These reports must therefore come before the pop they are to
 * affect. pop finishes a paste's codes and message before it goes on with the ring.
 */
#include "frontends/keys/key_queue.hpp"

#include "frontends/text/paste.hpp"

#include <utility>

namespace frontends {

KeyQueue::KeyQueue() : ring_(soft_capacity) {}

void KeyQueue::push_key(std::uint8_t code, char place_letter, bool stand_in)
{
    push({EntryKind::key, code, place_letter, stand_in});
}

void KeyQueue::push_action(std::uint8_t action) { push({EntryKind::action, action, 0, false}); }

void KeyQueue::push_paste(std::string_view bytes) { push_paste(read_text(bytes)); }

void KeyQueue::push_paste(ReadText text)
{
    // Texts and paste entries are added in step, so the front text belongs to the first paste
    // entry left in the ring.
    pastes_.push_back(std::move(text));
    push({EntryKind::paste, 0, 0, false});
}

void KeyQueue::push(Entry entry)
{
    if (count_ == ring_.size()) {
        // Twice the size, the entries in order from the start.
        std::vector<Entry> larger(ring_.size() * 2);
        for (std::size_t i = 0; i < count_; ++i)
            larger[i] = ring_[(first_ + i) & (ring_.size() - 1)];
        ring_.swap(larger);
        first_ = 0;
    }
    // With 1024 slots, first_ 1000 and count_ 30, the entry goes to 1030 & 1023 = slot 6.
    ring_[(first_ + count_) & (ring_.size() - 1)] = entry;
    ++count_;
}

std::optional<KeyQueue::Next> KeyQueue::pop()
{
    for (;;) {
        if (pasted_at_ < paste_.codes.size())
            return Next{Next::Kind::key, static_cast<std::uint8_t>(paste_.codes[pasted_at_++])};
        if (!paste_told_) {
            paste_told_ = true;
            message_ = paste_.message();
            return Next{Next::Kind::message, 0};
        }
        if (count_ == 0)
            return std::nullopt;
        const Entry entry = ring_[first_];
        first_ = (first_ + 1) & (ring_.size() - 1);
        --count_;
        switch (entry.kind) {
        case EntryKind::paste:
            take_paste();
            // Round again: the paste's first code is given next, or its message at once if it has
            // no codes.
            continue;
        case EntryKind::action:
            return Next{Next::Kind::action, entry.value};
        case EntryKind::key:
            break;
        }
        if (entry.place_letter != 0 && !prompt_waiting_ &&
            command_letters.find(entry.place_letter) != std::string_view::npos)
            return Next{Next::Kind::key, static_cast<std::uint8_t>(entry.place_letter)};
        if (entry.stand_in && !prompt_waiting_)
            continue;
        return Next{Next::Kind::key, entry.value};
    }
}

void KeyQueue::table_shown(std::span<const gfx::RowText> rows)
{
    entries_ = rows.size();
    // Once its last code is read, the table the program shows holds what
    // the paste's entries kept; counted then, before its message is given.
    if (!paste_told_ && !paste_.into_prompt && pasted_at_ == paste_.codes.size())
        paste_.count_cuts(rows, paste_first_row_);
}

// Decided now, as the program stands: a prompt waiting, so many entries.
void KeyQueue::take_paste()
{
    paste_ = type_paste(pastes_.front(), prompt_waiting_, entries_, typed_);
    // Rows are counted from 0, so with 5 entries in the table the paste's first one becomes row 5.
    paste_first_row_ = entries_;
    pastes_.erase(pastes_.begin());
    pasted_at_ = 0;
    paste_told_ = false;
}

}  // namespace frontends
