#include "files/temporary_name.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <unistd.h>

namespace files {
namespace {

constexpr char tag[] = ".catalogue-";
constexpr std::size_t tag_length = sizeof tag - 1;
constexpr std::size_t letter_count = 6;
constexpr char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr std::size_t letter_kinds = sizeof letters - 1;

// How much of `leaf` a temporary name holds: the dot, the tag and the
// letters must fit beside it.
std::size_t kept_of(const char* leaf)
{
    return std::min(std::strlen(leaf), std::size_t{NAME_MAX} - 1 - tag_length - letter_count);
}

// Letters for temporary names, as mkstemp's. They need not be secret: a name
// someone else took is only another try, never their file.
std::uint64_t next_random()
{
    static std::uint64_t state = 0;
    if (state == 0) {
        timespec now{};
        clock_gettime(CLOCK_REALTIME, &now);
        state = (static_cast<std::uint64_t>(now.tv_nsec) ^ (static_cast<std::uint64_t>(now.tv_sec) << 30) ^
                 (static_cast<std::uint64_t>(getpid()) << 20)) | 1;
    }
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return state;
}

}  // namespace

void make_temporary_name(const char* leaf, char (&name)[NAME_MAX + 1])
{
    const std::size_t kept = kept_of(leaf);
    char* at = name;
    *at++ = '.';
    at = std::copy_n(leaf, kept, at);
    at = std::copy_n(tag, tag_length, at);
    std::uint64_t bits = next_random();
    for (std::size_t i = 0; i < letter_count; ++i, bits /= letter_kinds)
        *at++ = letters[bits % letter_kinds];
    *at = '\0';
}

bool is_temporary_name(const char* name, const char* leaf)
{
    const std::size_t kept = kept_of(leaf);
    if (std::strlen(name) != 1 + kept + tag_length + letter_count || name[0] != '.' ||
        std::memcmp(name + 1, leaf, kept) != 0 || std::memcmp(name + 1 + kept, tag, tag_length) != 0)
        return false;
    const char* suffix = name + 1 + kept + tag_length;
    return std::all_of(suffix, suffix + letter_count,
                       [](char c) { return c != '\0' && std::strchr(letters, c) != nullptr; });
}

}  // namespace files
