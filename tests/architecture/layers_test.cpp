// The program is a core of layers with its front ends plugged in at one
// place, so that what may call what can be read off the tree:
//
//   catalogue/ ------------------> frontends/wrappers/  (put around a front end)
//       |     \                            |
//       |      +-------------------> frontends/script/ sdl/ web/  (the front ends)
//   editing/  storage/                     |
//       |                                  v
//   screen/                         frontends/ top: interactive*.hpp, PNG
//       |                           frontends/keys/ --> frontends/text/
//   record/                                |
//       |  (seam/messages.hpp only)        |
//   seam/      <---------------------------+
//       |                                  |
//   graphics/  <---------------------------+
//       |                                  |
//   files/     <---------------------------+
//
// Each core folder includes only core folders below it; the program's code
// below catalogue/ sees of the seam its messages only. Only catalogue/ (where
// a front end is chosen and wrapped) includes frontends/, and only it
// includes frontends/wrappers/. interactive*.hpp is the interface of the
// front ends, which they, the loader beside it and catalogue/ include. A
// front end (script/, sdl/, web/) includes keys/, text/, the top of
// frontends/, itself, seam/, graphics/ and files/: never wrappers/ or
// another front end. text/ includes no keys/, wrappers/ or front end.
// A folder inside a front end is a module it loads (sdl/accessible/): the
// module includes its own files and what its front end may, never the rest
// of its front end, which includes of the module only its interface,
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
    {"catalogue"}, {"editing", "storage"}, {"screen"}, {"record"}, {"seam"}, {"graphics"}, {"files"},
};

const std::string front_ends = "frontends";
// The one core folder that plugs in a front end.
const std::string plug = "catalogue";
// The core folders the code in frontends/ builds on.
const std::vector<std::string> under_front_ends = {"seam", "graphics", "files"};

// Only tests may put a picture on the screen directly.
const std::string test_only_header = "graphics/test_hook.hpp";
// ... and the hook's own definitions, in a library only tests link.
const std::string test_only_source = "graphics/test_hook.cpp";

// The program's code below catalogue/ (which attaches the front end) sees of
// the seam only what it says to the user and whether keys are replayed.
const std::string seam = "seam";
const std::string seam_for_the_program = "seam/messages.hpp";
const std::vector<std::string> through_seam_messages = {"editing", "storage", "screen", "record"};

// The parts of frontends/, by the folder under it ("" for its top), and what
// each may include of frontends/ besides itself. Any other folder there is a
// front end, which may include these and itself.
struct Part {
    std::string folder;
    std::vector<std::string> may_include;
};
const std::vector<Part> shared_parts = {
    {"", {"keys", "text"}},
    {"keys", {"text"}},
    {"text", {}},
    {"wrappers", {"", "keys", "text"}},
};
const std::vector<std::string> front_end_may_include = {"", "keys", "text"};
const std::string wrappers = "wrappers";

// The interactive front end's interface, at the top of frontends/.
bool is_interactive_header(const std::string& included)
{
    const fs::path path(included);
    return path.parent_path() == front_ends && path.filename().string().rfind("interactive", 0) == 0;
}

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

const Part* shared_part(const std::string& folder)
{
    for (const Part& part : shared_parts)
        if (part.folder == folder)
            return &part;
    return nullptr;
}

bool contains(const std::vector<std::string>& list, const std::string& item)
{
    for (const std::string& each : list)
        if (each == item)
            return true;
    return false;
}

std::string named(const std::string& sub) { return sub.empty() ? "the top of frontends/" : "frontends/" + sub + "/"; }

// Why code in frontends/ (in its folder `from_sub`, "" for the top) may not
// include `included`, a file of frontends/ (in `to_sub`), or nothing when it
// may.
std::optional<std::string> refusal_within_front_ends(const std::string& from_sub, const std::string& to_sub,
                                                     const std::string& included)
{
    const Part* from_part = shared_part(from_sub);
    if (is_interactive_header(included) && from_part && !from_part->folder.empty())
        return named(from_sub) + " includes " + included + ": the interface of the front ends";
    if (to_sub == from_sub)
        return std::nullopt;
    if (to_sub == wrappers)
        return named(from_sub) + " includes frontends/wrappers/: only " + plug + "/ wraps a front end";
    const std::vector<std::string>& allowed = from_part ? from_part->may_include : front_end_may_include;
    if (contains(allowed, to_sub))
        return std::nullopt;
    if (!shared_part(to_sub))
        return named(from_sub) + " includes the front end " + to_sub;
    return named(from_sub) + " includes " + named(to_sub);
}

// Why code of a front end or of a module inside it (`from`, its folders) may
// not include `included` of the same front end (`to`), or nothing when it
// may or when this rule does not decide.
std::optional<std::string> refusal_of_module(const std::vector<std::string>& from,
                                             const std::vector<std::string>& to,
                                             const std::string& included)
{
    if (from.size() < 2 || to.size() < 2 || from[1] != to[1])
        return std::nullopt;
    const std::string from_module = from.size() > 2 ? from[2] : "";
    const std::string to_module = to.size() > 2 ? to[2] : "";
    if (from_module == to_module)
        return std::nullopt;
    if (!from_module.empty())
        return "the module " + from_module + " includes its front end's own code";
    if (fs::path(included).filename() != to_module + "_module.hpp")
        return "the front end " + from[1] + " includes more of its module " + to_module + " than " +
               to_module + "_module.hpp";
    return std::nullopt;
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
    if (included == test_only_header && file != test_only_source)
        return "only tests include " + test_only_header;
    const bool to_front_end = !to.empty() && to[0] == front_ends;
    const std::optional<std::size_t> to_layer = to.empty() ? std::nullopt : layer_of(to[0]);
    // A file outside the program's folders (one generated into the build
    // tree, say) is no layer's.
    if (!to_layer && !to_front_end)
        return std::nullopt;
    if (from_front_end && to_front_end) {
        if (const auto why = refusal_of_module(from, to, included))
            return why;
        return refusal_within_front_ends(from.size() > 1 ? from[1] : "", to.size() > 1 ? to[1] : "",
                                         included);
    }
    if (from_front_end) {
        if (contains(under_front_ends, to[0]))
            return std::nullopt;
        return "frontends/ includes " + to[0] + "/: it builds on seam/, graphics/ and files/ only";
    }
    if (to_front_end) {
        if (from[0] == plug)
            return std::nullopt;
        return from[0] + "/ includes " + front_ends + "/: only " + plug + "/ plugs in a front end";
    }
    if (to[0] == seam && included != seam_for_the_program && contains(through_seam_messages, from[0]))
        return from[0] + "/ includes " + included + ": the program reaches the seam through " +
               seam_for_the_program + " only";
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
        {"seam/frontend.cpp", "graphics/graphics.hpp", true},
        {"screen/screen.cpp", "catalogue/commands.hpp", false},
        {"record/record.cpp", "screen/screen.hpp", false},
        {"graphics/graphics.cpp", "record/record.hpp", false},
        {"graphics/graphics.cpp", "seam/frontend.hpp", false},
        {"files/write_file.cpp", "seam/messages.hpp", false},
        {"editing/add.cpp", "storage/save.hpp", false},
        // The program's code sees the seam's messages, not its front end.
        {"storage/save.cpp", "seam/messages.hpp", true},
        {"record/record.cpp", "seam/messages.hpp", true},
        {"catalogue/main.cpp", "seam/frontend.hpp", true},
        {"seam/messages.cpp", "seam/frontend.hpp", true},
        {"storage/save.cpp", "seam/frontend.hpp", false},
        {"screen/screen.cpp", "seam/frontend.hpp", false},
        // Only catalogue/ plugs in a front end and wraps it.
        {"catalogue/main.cpp", "frontends/script/key_script.hpp", true},
        {"catalogue/main.cpp", "frontends/interactive.hpp", true},
        {"catalogue/main.cpp", "frontends/wrappers/journal.hpp", true},
        {"catalogue/main.cpp", "frontends/interactive_module.hpp", true},
        {"record/record.cpp", "frontends/sdl/window_keys.hpp", false},
        {"editing/add.cpp", "frontends/keys/key_codes.hpp", false},
        {"storage/save.cpp", "frontends/png_file.hpp", false},
        {"screen/screen.cpp", "frontends/web/web_keys.hpp", false},
        {"screen/screen.cpp", "frontends/text/text_form.hpp", false},
        {"graphics/graphics.cpp", "frontends/pending_keys.hpp", false},
        {"seam/frontend.cpp", "frontends/interactive.hpp", false},
        {"files/write_file.cpp", "frontends/wrappers/recording.hpp", false},
        {"storage/save.cpp", "frontends/interactive_module.hpp", false},
        // Front ends: keys/, text/, the top, themselves, and the core's seam/,
        // graphics/ and files/.
        {"frontends/sdl/window_sdl.cpp", "frontends/png_file.hpp", true},
        {"frontends/sdl/window_sdl.cpp", "frontends/keys/key_queue.hpp", true},
        {"frontends/web/web_page.cpp", "frontends/text/text_form.hpp", true},
        {"frontends/sdl/window_sdl.cpp", "frontends/sdl/window_keys.hpp", true},
        {"frontends/sdl/window_module.cpp", "frontends/interactive_module.hpp", true},
        {"frontends/web/web_page.cpp", "frontends/interactive.hpp", true},
        {"frontends/web/web_page.cpp", "seam/frontend.hpp", true},
        {"frontends/png_file.cpp", "files/write_file.hpp", true},
        {"frontends/sdl/window_sdl.cpp", "record/record.hpp", false},
        {"frontends/web/web_page.cpp", "screen/screen.hpp", false},
        {"frontends/script/key_script.cpp", "catalogue/commands.hpp", false},
        {"frontends/wrappers/recording.cpp", "storage/save.hpp", false},
        {"frontends/sdl/window_sdl.cpp", "frontends/wrappers/journal.hpp", false},
        {"frontends/web/web_page.cpp", "frontends/wrappers/text_import.hpp", false},
        {"frontends/sdl/window_sdl.cpp", "frontends/web/web_keys.hpp", false},
        {"frontends/script/key_script.cpp", "frontends/sdl/window_sdl.hpp", false},
        // A front end's module: itself and what its front end may; its front
        // end includes only its interface.
        {"frontends/sdl/accessible/atk_tree.cpp", "frontends/sdl/accessible/atk_nodes.hpp", true},
        {"frontends/sdl/accessible/speakable_text.cpp", "frontends/text/unicode_text.hpp", true},
        {"frontends/sdl/accessible/accessible_texts.hpp", "seam/messages.hpp", true},
        {"frontends/sdl/window_accessible.hpp", "frontends/sdl/accessible/accessible_module.hpp", true},
        {"frontends/sdl/window_sdl.cpp", "frontends/sdl/accessible/atk_tree.hpp", false},
        {"frontends/sdl/accessible/atk_view.cpp", "frontends/sdl/window_sdl.hpp", false},
        {"frontends/sdl/accessible/atk_view.cpp", "frontends/wrappers/journal.hpp", false},
        {"frontends/sdl/accessible/atk_view.cpp", "screen/screen.hpp", false},
        {"frontends/web/web_page.cpp", "frontends/sdl/accessible/accessible_module.hpp", false},
        // The shared parts: keys/ builds on text/; text/ on nothing of
        // frontends/; none includes a front end or a wrapper; the interface
        // of the front ends is theirs and the loader's beside it.
        {"frontends/keys/key_queue.hpp", "frontends/text/paste.hpp", true},
        {"frontends/wrappers/text_import.hpp", "frontends/keys/key_queue.hpp", true},
        {"frontends/wrappers/journal.cpp", "frontends/wrappers/journal_folder.hpp", true},
        {"frontends/interactive_module.cpp", "frontends/interactive_module.hpp", true},
        {"frontends/interactive_none.cpp", "frontends/interactive.hpp", true},
        {"frontends/text/paste.cpp", "frontends/text/text_rows.hpp", true},
        {"frontends/text/paste.cpp", "frontends/keys/key_queue.hpp", false},
        {"frontends/text/text_form.cpp", "frontends/wrappers/text_import.hpp", false},
        {"frontends/text/unicode_text.cpp", "frontends/web/web_keys.hpp", false},
        {"frontends/text/paste.cpp", "frontends/png_file.hpp", false},
        {"frontends/text/paste.cpp", "frontends/interactive.hpp", false},
        {"frontends/keys/key_codes.cpp", "frontends/sdl/window_keys.hpp", false},
        {"frontends/keys/key_queue.cpp", "frontends/wrappers/replay.hpp", false},
        {"frontends/wrappers/journal.cpp", "frontends/interactive_module.hpp", false},
        {"frontends/wrappers/replay.cpp", "frontends/sdl/window_sdl.hpp", false},
        {"frontends/png_file.cpp", "frontends/wrappers/recording.hpp", false},
        {"frontends/png_file.cpp", "frontends/script/key_script.hpp", false},
        // Tests and benchmarks include anything; the program never puts a
        // picture on the screen directly.
        {"tests/screen/screen_test.cpp", "frontends/sdl/window_keys.hpp", true},
        {"tests/frontends/sdl/journal_xvfb_test.cpp", "frontends/wrappers/journal.hpp", true},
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
