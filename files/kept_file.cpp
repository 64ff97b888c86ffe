// replace_file and create_first_free of write_file.hpp for the browser
// build: the bytes are kept, by name, for the page (see kept_file.hpp). No
// file system is linked into the page, which keeps it smaller.
#include "files/kept_file.hpp"

#include "files/write_file.hpp"

#include <cerrno>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace files {

namespace {
std::vector<std::pair<std::string, std::vector<char>>> kept;
}

Outcome replace_file(const char* path, std::span<const char> bytes, Rules /*rules*/)
{
    for (auto& [name, contents] : kept)
        if (name == path) {
            contents.assign(bytes.begin(), bytes.end());
            return succeeded();
        }
    kept.emplace_back(path, std::vector<char>(bytes.begin(), bytes.end()));
    return succeeded();
}

// The page names no new files (recordings, journals): none is made.
Outcome create_first_free(NameFor /*name_for*/, std::span<char> /*name*/, std::span<const char> /*bytes*/)
{
    return failed(Stage::opening, ENOSYS);
}

std::span<const char> kept_file(const char* path)
{
    for (const auto& [name, contents] : kept)
        if (name == path)
            return contents;
    return {};
}

}  // namespace files
