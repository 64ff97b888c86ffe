// The program is a core of layers with its front ends plugged in at one
// place, so that what may call what can be read off the tree:
//
//   catalogue/  ------------------>  frontends/   script/ sdl/ web/, and what
//       |                               |         they share at frontends/
//   editing/  storage/                  |
//       |                               |
//   screen/                             |
//       |                               |
//   record/                             |
//       |                               |
//   graphics/  <------------------------+
//       |                               |
//   files/     <------------------------+
//
// Each core folder includes only core folders below it, and only catalogue/
// (where a front end is chosen) includes frontends/. A front end includes
// graphics/, files/, the code the front ends share at the top of frontends/
// and itself, never another front end; the shared code includes no front end.
// A folder inside a front end is a module it loads (sdl/accessible/): the
// module includes its own files and what a front end may, never the rest of
// its front end, which includes of the module only its interface,
// NAME/NAME_module.hpp.
// tests/ and bench/ may include anything.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The core's layers, higher first; folders of one layer do not include each
// other.
const std::vector<std::vector<std::string>> layers = {
    {"catalogue"}, {"editing", "storage"}, {"screen"}, {"record"}, {"graphics"}, {"files"},
};

const std::string front_ends = "frontends";
// The one core folder that plugs in a front end.
const std::string plug = "catalogue";
// The core folders a front end builds on.
const std::vector<std::string> under_front_ends = {"graphics", "files"};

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

// Why code in frontends/ (its folders `from`) may not include a file of
// frontends/ (its folders `to`), or nothing when it may.
std::optional<std::string> refusal_within_front_ends(const std::vector<std::string>& from,
                                                     const std::vector<std::string>& to,
                                                     const std::string& to_name)
{
    const std::string from_sub = from.size() > 1 ? from[1] : "";
    const std::string to_sub = to.size() > 1 ? to[1] : "";
    if (to_sub.empty())
        return std::nullopt;
    if (to_sub == from_sub) {
        const std::string from_module = from.size() > 2 ? from[2] : "";
        const std::string to_module = to.size() > 2 ? to[2] : "";
        if (from_module == to_module)
            return std::nullopt;
        if (!from_module.empty())
            return "the module " + from_module + " includes its front end's own code";
        if (to_name != to_module + "_module.hpp")
            return "the front end " + from_sub + " includes more of its module " + to_module +
                   " than " + to_module + "_module.hpp";
        return std::nullopt;
    }
    return from_sub.empty() ? "shared code includes the front end " + to_sub
                            : "the front end " + from_sub + " includes the front end " + to_sub;
}

// Why `file` may not include `included` (both relative to the source root),
// or nothing when it may.
std::optional<std::string> refusal(const std::string& file, const std::string& included)
{
    const std::vector<std::string> from = folders_of(file), to = folders_of(included);
    const bool from_front_end = !from.empty() && from[0] == front_ends;
    const std::optional<std::size_t> from_layer = from.empty() ? std::nullopt : layer_of(from[0]);
    // Folders outside the program (tests/, bench/, tools/) are free.
    if (!from_layer && !from_front_end)
        return std::nullopt;
    if (included == test_only_header)
        return "only tests include " + test_only_header;
    const bool to_front_end = !to.empty() && to[0] == front_ends;
    const std::optional<std::size_t> to_layer = to.empty() ? std::nullopt : layer_of(to[0]);
    // A file outside the program's folders (one generated into the build
    // tree, say) is no layer's.
    if (!to_layer && !to_front_end)
        return std::nullopt;
    if (from_front_end && to_front_end)
        return refusal_within_front_ends(from, to, fs::path(included).filename().string());
    if (from_front_end) {
        for (const std::string& folder : under_front_ends)
            if (to[0] == folder)
                return std::nullopt;
        return "a front end includes " + to[0] + "/: front ends build on graphics/ and files/ only";
    }
    if (to_front_end) {
        if (from[0] == plug)
            return std::nullopt;
        return from[0] + "/ includes " + front_ends + "/: only " + plug + "/ plugs in a front end";
    }
    if (from[0] == to[0] || *to_layer > *from_layer)
        return std::nullopt;
    return *to_layer == *from_layer ? from[0] + "/ and " + to[0] + "/ are one layer"
                                    : to[0] + "/ lies above " + from[0] + "/";
}

// Each rule, allowed and refused, on made-up and real file names.
TEST(LayerRule, AllowsWhatTheDesignDrawsAndRefusesTheRest)
{
    struct Case {
        const char* file;
        const char* included;
        bool allowed;
    };
    const Case cases[] = {
        // The core: downward only, not within a layer, not upward.
        {"screen/screen.cpp", "record/record.hpp", true},
        {"screen/screen.cpp", "screen/screen.hpp", true},
        {"storage/save.cpp", "files/write_file.hpp", true},
        {"catalogue/commands.cpp", "graphics/graphics.hpp", true},
        {"screen/screen.cpp", "catalogue/commands.hpp", false},
        {"record/record.cpp", "screen/screen.hpp", false},
        {"graphics/graphics.cpp", "record/record.hpp", false},
        {"files/write_file.cpp", "graphics/messages.hpp", false},
        {"editing/add.cpp", "storage/save.hpp", false},
        // Only catalogue/ plugs in a front end, shared code or one front end.
        {"catalogue/main.cpp", "frontends/script/key_script.hpp", true},
        {"catalogue/main.cpp", "frontends/interactive.hpp", true},
        {"record/record.cpp", "frontends/sdl/window_keys.hpp", false},
        {"editing/add.cpp", "frontends/key_codes.hpp", false},
        {"storage/save.cpp", "frontends/png_file.hpp", false},
        {"screen/screen.cpp", "frontends/web/web_keys.hpp", false},
        {"graphics/graphics.cpp", "frontends/pending_keys.hpp", false},
        {"files/write_file.cpp", "frontends/recording.hpp", false},
        // Front ends: graphics/, files/, the shared code and themselves.
        {"frontends/sdl/window_sdl.cpp", "frontends/png_file.hpp", true},
        {"frontends/sdl/window_sdl.cpp", "frontends/sdl/window_keys.hpp", true},
        {"frontends/web/web_page.cpp", "graphics/frontend.hpp", true},
        {"frontends/png_file.cpp", "files/write_file.hpp", true},
        {"frontends/sdl/window_sdl.cpp", "record/record.hpp", false},
        {"frontends/web/web_page.cpp", "screen/screen.hpp", false},
        {"frontends/script/key_script.cpp", "catalogue/commands.hpp", false},
        {"frontends/recording.cpp", "storage/save.hpp", false},
        {"frontends/sdl/window_sdl.cpp", "frontends/web/web_keys.hpp", false},
        {"frontends/script/key_script.cpp", "frontends/sdl/window_sdl.hpp", false},
        {"frontends/key_codes.cpp", "frontends/sdl/window_keys.hpp", false},
        // A front end's module: itself and what a front end may; its front
        // end includes only its interface.
        {"frontends/sdl/accessible/atk_tree.cpp", "frontends/sdl/accessible/atk_nodes.hpp", true},
        {"frontends/sdl/accessible/speakable_text.cpp", "frontends/unicode_text.hpp", true},
        {"frontends/sdl/accessible/accessible_texts.hpp", "graphics/messages.hpp", true},
        {"frontends/sdl/window_accessible.hpp", "frontends/sdl/accessible/accessible_module.hpp", true},
        {"frontends/sdl/window_sdl.cpp", "frontends/sdl/accessible/atk_tree.hpp", false},
        {"frontends/sdl/accessible/atk_view.cpp", "frontends/sdl/window_sdl.hpp", false},
        {"frontends/sdl/accessible/atk_view.cpp", "screen/screen.hpp", false},
        {"frontends/web/web_page.cpp", "frontends/sdl/accessible/accessible_module.hpp", false},
        // Tests and benchmarks include anything; the program never puts a
        // picture on the screen directly.
        {"tests/screen/screen_test.cpp", "frontends/sdl/window_keys.hpp", true},
        {"bench/drawlist_bench.cpp", "screen/screen.hpp", true},
        {"tests/screen/screen_test.cpp", "graphics/test_hook.hpp", true},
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

TEST(Layers, EveryIncludeFollowsTheRules)
{
    const fs::path root = CATALOGUE_SOURCE_DIR;
    std::vector<std::string> wrong;
    int includes_read = 0;
    std::vector<std::string> program_folders = {front_ends};
    for (const std::vector<std::string>& layer : layers)
        program_folders.insert(program_folders.end(), layer.begin(), layer.end());
    for (const std::string& folder : program_folders) {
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
