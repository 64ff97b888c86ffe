// Keys typed faster than the program reads them, with the screenshots asked
// for between them, in typing order: a screenshot shows the screen after the
// keys typed before it. A fixed ring: nothing is allocated per key.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace frontends {

// Each entry is a key code 0-255, or `screenshot`.
class PendingKeys {
public:
    static constexpr std::uint16_t screenshot = 0x100;
    static constexpr std::size_t capacity = 1024;

    bool empty() const { return count_ == 0; }
    std::size_t room() const { return ring_.size() - count_; }
    // The caller keeps to room(): the window leaves further events in its
    // own queue until the program has read these.
    void push(std::uint16_t entry)
    {
        if (count_ == ring_.size())
            return;
        ring_[(first_ + count_) % ring_.size()] = entry;
        ++count_;
    }
    std::uint16_t pop()
    {
        const std::uint16_t entry = ring_[first_];
        first_ = (first_ + 1) % ring_.size();
        --count_;
        return entry;
    }

private:
    std::array<std::uint16_t, capacity> ring_{};
    std::size_t first_ = 0, count_ = 0;
};

}  // namespace frontends
