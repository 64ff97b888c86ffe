// The rules the program writes its files by, and a write's outcome as the
// tests compare it: what the user is told, with the stage it failed in.
#pragma once

#include "files/write_file.hpp"

#include <string>

namespace testing_support {

// A table (as storage/save.cpp writes one): in place where no new file may
// be made, never into a device, what dead saves left removed first.
constexpr files::Rules data_rules{.in_place_fallback = true, .into_non_regular = false, .remove_dead_saves = true};
// A picture or a text file the user names (frontends/png_file.cpp,
// frontends/text/text_file.cpp): into a device or FIFO as named, never in place.
constexpr files::Rules picture_rules{.in_place_fallback = false, .into_non_regular = true};

// "done", or "opening: REASON" / "writing: REASON".
inline std::string describe(const files::Outcome& o)
{
    if (o.ok)
        return "done";
    return std::string(o.stage == files::Stage::opening ? "opening" : "writing") + ": " + o.reason();
}

}  // namespace testing_support
