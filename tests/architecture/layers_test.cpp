// The folders are layers: each includes only folders below it, so that what
// may call what can be read off the tree.
//
//   catalogue/           the executable and the command loop
//   editing/  storage/   the commands that change or save the table
//   screen/              the program's screen
//   record/              the record table
//   frontends/           what shows the screen and supplies keys
//   graphics/            the graphics library and the front-end seam
//   files/               writing a file safely
//
// Inside frontends/, each front end (script/, sdl/, web/) uses what the front
// ends share at frontends/ and nothing of its siblings.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Higher layers first; folders of one layer do not include each other.
const std::vector<std::vector<std::string>> layers = {
    {"catalogue"}, {"editing", "storage"}, {"screen"}, {"record"},
    {"frontends"}, {"graphics"}, {"files"},
};

// Only tests may put a picture on the screen directly.
const std::string test_only_header = "graphics/test_hook.hpp";

std::optional<std::size_t> layer_of(const std::string& top_folder)
{
    for (std::size_t i = 0; i < layers.size(); ++i)
        for (const std::string& folder : layers[i])
            if (folder == top_folder)
                return i;
    return std::nullopt;
}

std::vector<std::string> folders_of(const std::string& path)
{
    std::vector<std::string> parts;
    for (const fs::path& part : fs::path(path).parent_path())
        parts.push_back(part.string());
    return parts;
}

// Why `file` may not include `included` (both relative to the source root),
// or nothing when it may.
std::optional<std::string> refusal(const std::string& file, const std::string& included)
{
    if (included == test_only_header)
        return "only tests include " + test_only_header;
    const std::vector<std::string> from = folders_of(file), to = folders_of(included);
    if (from.empty() || to.empty())
        return std::nullopt;
    const std::optional<std::size_t> from_layer = layer_of(from[0]), to_layer = layer_of(to[0]);
    if (!from_layer || !to_layer)
        return std::nullopt;
    if (from[0] == to[0]) {
        // The same folder: a front end reaches only itself and what is shared.
        const std::string from_sub = from.size() > 1 ? from[1] : "";
        const std::string to_sub = to.size() > 1 ? to[1] : "";
        if (to_sub.empty() || to_sub == from_sub)
            return std::nullopt;
        return from_sub.empty() ? "shared code includes the front end " + to_sub
                                : "the front end " + from_sub + " includes the front end " + to_sub;
    }
    if (*to_layer > *from_layer)
        return std::nullopt;
    return *to_layer == *from_layer ? from[0] + "/ and " + to[0] + "/ are one layer"
                                    : to[0] + "/ lies above " + from[0] + "/";
}

TEST(LayerRule, AllowsDownwardAndRefusesTheRest)
{
    struct Case {
        const char* file;
        const char* included;
        bool allowed;
    };
    const Case cases[] = {
        {"screen/screen.cpp", "record/record.hpp", true},
        {"screen/screen.cpp", "screen/screen.hpp", true},
        {"catalogue/main.cpp", "frontends/script/key_script.hpp", true},
        {"storage/save.cpp", "files/safe_file.hpp", true},
        {"frontends/sdl/window_sdl.cpp", "frontends/png_file.hpp", true},
        {"frontends/sdl/window_sdl.cpp", "frontends/sdl/window_keys.hpp", true},
        {"frontends/web/web_page.cpp", "graphics/frontend.hpp", true},
        {"screen/screen.cpp", "catalogue/commands.hpp", false},
        {"record/record.cpp", "screen/screen.hpp", false},
        {"graphics/graphics.cpp", "record/record.hpp", false},
        {"frontends/sdl/window_sdl.cpp", "record/record.hpp", false},
        {"files/safe_file.cpp", "graphics/messages.hpp", false},
        {"editing/add.cpp", "storage/save.hpp", false},
        {"frontends/sdl/window_sdl.cpp", "frontends/web/web_keys.hpp", false},
        {"frontends/key_codes.cpp", "frontends/sdl/window_keys.hpp", false},
        {"screen/screen.cpp", "graphics/test_hook.hpp", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(!refusal(c.file, c.included).has_value(), c.allowed)
            << c.file << " includes " << c.included;
}

// The file named by `#include "..."` on `line`, or nothing.
std::optional<std::string> quoted_include(const std::string& line)
{
    std::size_t at = line.find_first_not_of(" \t");
    if (at == std::string::npos || line[at] != '#')
        return std::nullopt;
    at = line.find_first_not_of(" \t", at + 1);
    if (at == std::string::npos || line.compare(at, 7, "include") != 0)
        return std::nullopt;
    const std::size_t open = line.find_first_not_of(" \t", at + 7);
    if (open == std::string::npos || line[open] != '"')
        return std::nullopt;
    const std::size_t close = line.find('"', open + 1);
    if (close == std::string::npos)
        return std::nullopt;
    return line.substr(open + 1, close - open - 1);
}

TEST(LayerRule, ReadsQuotedIncludesOnly)
{
    EXPECT_EQ(quoted_include("#include \"record/record.hpp\""), "record/record.hpp");
    EXPECT_EQ(quoted_include("  #  include  \"a/b.hpp\" // why"), "a/b.hpp");
    EXPECT_EQ(quoted_include("#include <SDL.h>"), std::nullopt);
    EXPECT_EQ(quoted_include("// #include \"record/record.hpp\""), std::nullopt);
}

TEST(Layers, EveryIncludeRunsDownward)
{
    const fs::path root = CATALOGUE_SOURCE_DIR;
    std::vector<std::string> wrong;
    int includes_read = 0;
    for (const std::vector<std::string>& layer : layers)
        for (const std::string& folder : layer) {
            if (!fs::exists(root / folder))
                continue;
            for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root / folder)) {
                const std::string ext = entry.path().extension().string();
                if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".hpp"))
                    continue;
                const std::string file = fs::relative(entry.path(), root).string();
                std::ifstream in(entry.path());
                std::string line;
                for (int number = 1; std::getline(in, line); ++number) {
                    const std::optional<std::string> included = quoted_include(line);
                    if (!included)
                        continue;
                    ++includes_read;
                    if (const auto why = refusal(file, *included))
                        wrong.push_back(file + ":" + std::to_string(number) + ": " + *included +
                                        ": " + *why);
                }
            }
        }
    EXPECT_GT(includes_read, 50) << "the sources were not found under " << root;
    for (const std::string& w : wrong)
        ADD_FAILURE() << w;
}

}  // namespace
