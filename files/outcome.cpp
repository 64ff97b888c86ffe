/*
 * Words a failed Outcome, our own reason before the system's.
 */
#include "files/outcome.hpp"

#include <cstring>

namespace files {

const char* Outcome::reason() const
{
    if (ok)
        return "";
    return own_reason ? own_reason : std::strerror(error);
}

}  // namespace files
