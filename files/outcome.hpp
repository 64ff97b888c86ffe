// What became of a write: done, or the stage that failed and why.
#pragma once

namespace files {

enum class Stage {
    opening,  // the file could not be opened, created or put in place
    writing,  // a write, the sync or the close failed
};

struct Outcome {
    bool ok = true;
    Stage stage = Stage::opening;
    int error = 0;                     // errno of the failed call; 0 when own_reason says why
    const char* own_reason = nullptr;  // where no errno applies

    // Why, as the user reads it: the system's words for `error`, or ours.
    const char* reason() const;
};

inline Outcome succeeded()
{
    return {};
}
inline Outcome failed(Stage stage, int error)
{
    return {false, stage, error, nullptr};
}
inline Outcome failed(Stage stage, const char* own_reason)
{
    return {false, stage, 0, own_reason};
}

// Our own reasons.
inline constexpr char not_a_regular_file[] = "not a regular file";
inline constexpr char planted_link[] = "a link another user made";
inline constexpr char in_use[] = "in use";
inline constexpr char fifo_without_reader[] = "a FIFO with no reader";
inline constexpr char replaced_meanwhile[] = "replaced while being opened";
inline constexpr char unreadable_in_place[] = "not readable, so not written in place";
inline constexpr char too_large_in_place[] = "larger than 1 MiB, so not written in place";

}  // namespace files
