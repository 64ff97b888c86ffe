/*
 * Keeps keys and front-end actions in typing order in a ring that doubles when full, and leaves it
 * to pop to choose between a key's own code and its place letter, by whether a prompt waits at
 * that moment.
 */
#include "frontends/key_queue.hpp"

namespace frontends {

KeyQueue::KeyQueue() : ring_(soft_capacity) {}

void KeyQueue::push_key(std::uint8_t code, char place_letter)
{
    push({Next::Kind::key, code, place_letter});
}

void KeyQueue::push_action(std::uint8_t action) { push({Next::Kind::action, action, 0}); }

void KeyQueue::push(Entry entry)
{
    if (count_ == ring_.size()) {
        // Twice the size, the entries in order from the start.
        std::vector<Entry> larger(ring_.size() * 2);
        // Masking wraps an index only while the size is a power of two, which doubling keeps. In a
        // ring of 8 with first_ 6, entry 3 sits at 9 & 7 = 1.
        for (std::size_t i = 0; i < count_; ++i)
            larger[i] = ring_[(first_ + i) & (ring_.size() - 1)];
        ring_.swap(larger);
        first_ = 0;
    }
    ring_[(first_ + count_) & (ring_.size() - 1)] = entry;
    ++count_;
}

std::optional<KeyQueue::Next> KeyQueue::pop()
{
    if (count_ == 0)
        return std::nullopt;
    const Entry entry = ring_[first_];
    first_ = (first_ + 1) & (ring_.size() - 1);
    --count_;
    if (entry.kind == Next::Kind::key && entry.place_letter != 0 && !prompt_waiting_ &&
        command_letters.find(entry.place_letter) != std::string_view::npos)
        return Next{Next::Kind::key, static_cast<std::uint8_t>(entry.place_letter)};
    return Next{entry.kind, entry.value};
}

}  // namespace frontends
