// The keys waiting for the program keep their order, screenshots among them.
#include "frontends/pending_keys.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Empties the queue it is given, so a test can check afterwards that all the room is back.
std::vector<std::uint16_t> drain(frontends::PendingKeys& keys)
{
    std::vector<std::uint16_t> out;
    while (!keys.empty())
        out.push_back(keys.pop());
    return out;
}

// capacity - 1 entries go in, capacity / 2 come out and three more go in: capacity + 2 pushes in
// all, so the last ones wrap around. The screenshot entry stands between two keys and has to come
// out between them.
TEST(PendingKeys, KeepTypingOrderAroundTheRing)
{
    frontends::PendingKeys keys;
    std::vector<std::uint16_t> expected;
    // Most of the ring, half read, then past its end.
    for (std::size_t i = 0; i < frontends::PendingKeys::capacity - 1; ++i)
        keys.push(static_cast<std::uint16_t>(i % 256));
    for (std::size_t i = 0; i < frontends::PendingKeys::capacity / 2; ++i)
        EXPECT_EQ(keys.pop(), i % 256);
    for (std::size_t i = frontends::PendingKeys::capacity / 2; i < frontends::PendingKeys::capacity - 1; ++i)
        expected.push_back(static_cast<std::uint16_t>(i % 256));
    for (std::uint16_t entry : {std::uint16_t('a'), frontends::PendingKeys::screenshot, std::uint16_t(13)}) {
        keys.push(entry);
        expected.push_back(entry);
    }
    EXPECT_EQ(drain(keys), expected);
}

TEST(PendingKeys, RoomCountsDownAndAFullRingTakesNoMore)
{
    frontends::PendingKeys keys;
    EXPECT_EQ(keys.room(), frontends::PendingKeys::capacity);
    for (std::size_t i = 0; i < frontends::PendingKeys::capacity; ++i)
        keys.push('a');
    EXPECT_EQ(keys.room(), 0u);
    // Pushed with no room left: the new entry is dropped and the old ones stay, so the last one
    // out is still 'a'.
    keys.push('b');
    const std::vector<std::uint16_t> got = drain(keys);
    EXPECT_EQ(got.size(), frontends::PendingKeys::capacity);
    EXPECT_EQ(got.back(), 'a');
    EXPECT_EQ(keys.room(), frontends::PendingKeys::capacity);
}

}  // namespace
