// The browser build: the page keeps its own journal (in the browser's
// storage) and brings sessions back itself.
#include "catalogue/resume.hpp"

namespace catalogue {

std::optional<ReplayOutcome> dry_run(std::span<const std::uint8_t>) { return std::nullopt; }

bool read_keys(const std::string&, std::vector<std::uint8_t>&, std::string& reason)
{
    reason = "no journal files in the page";
    return false;
}

bool keys_to_resume(const std::optional<std::string>&, std::vector<std::uint8_t>&,
                    std::string& problem)
{
    problem = "the page brings back its sessions itself";
    return false;
}

std::unique_ptr<gfx::Frontend> with_journal(std::unique_ptr<gfx::Frontend> window,
                                            std::span<const std::uint8_t>)
{
    return window;
}

}  // namespace catalogue
