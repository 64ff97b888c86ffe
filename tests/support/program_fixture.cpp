/*
 * Runs the program's main loop inside a test, with a scripted frontend that supplies the keys and
 * records the tables shown. The fixture owns the script while the graphics layer is handed a plain
 * pointer to it, so teardown detaches it. After a session the last picture is put back on the
 * screen, where the comparison and text helpers can read it.
 */
#include "tests/support/program_fixture.hpp"

#include "catalogue/commands.hpp"
#include "record/record.hpp"
#include "graphics/graphics.hpp"
#include "graphics/test_hook.hpp"

#include <algorithm>

namespace testing_support {

std::optional<std::uint8_t> ScriptedKeys::wait_key(const gfx::Surface&)
{
    // Tested before the end of the keys, so with three keys an index of 3 still takes a picture,
    // at the wait that finds none left.
    if (next_ == snapshot_index_)
        snapshot_ = gfx::screen();
    if (next_ == keys_.size())
        return std::nullopt;
    return static_cast<std::uint8_t>(keys_[next_++]);
}

void ScriptedKeys::show_table(std::span<const gfx::RowText> rows)
{
    table.clear();
    for (const gfx::RowText& row : rows) {
        std::string line;
        for (std::string_view field : row.fields)
            line.append(field).append("|");
        // Drops the bar after the last field: "a" and "b" become "a|b".
        line.pop_back();
        table.push_back(line);
    }
}

void ProgramTest::SetUp()
{
    reset_record_table();
    gfx::on_closegraph(nullptr);
    int driver = 0, mode = 0;
    initgraph(&driver, &mode, "");
}

void ProgramTest::TearDown() { gfx::attach_frontend(nullptr); }

ScriptedKeys& ProgramTest::keys(std::string codes)
{
    keys_ = std::make_unique<ScriptedKeys>(std::move(codes));
    gfx::attach_frontend(keys_.get());
    return *keys_;
}

ScriptedKeys& ProgramTest::run_session(std::string codes,
                                       const std::function<void(ScriptedKeys&)>& prepare)
{
    ScriptedKeys& script = keys(std::move(codes));
    if (prepare)
        prepare(script);
    // Keep the last picture: closegraph would empty the screen.
    gfx::Surface last;
    // The callback refers to the local `last`, so it must be removed before this function returns.
    gfx::on_closegraph([&last](const gfx::Surface& s) { last = s; });
    catalogue_main();
    gfx::on_closegraph(nullptr);
    gfx::replace_screen_for_test(last);
    return script;
}

const gfx::Surface& ProgramTest::screen() const { return gfx::screen(); }

bool ProgramTest::same(const gfx::Surface& a, const gfx::Surface& b)
{
    // The length comes from `a` alone, so `b` must have at least as many pixels.
    return std::equal(a.pixels().begin(), a.pixels().end(), b.pixels().begin()) && a.palette() == b.palette();
}

std::string ProgramTest::picture(int left, int top, int right, int bottom) const
{
    return picture(gfx::screen(), left, top, right, bottom);
}

std::string ProgramTest::picture(const gfx::Surface& s, int left, int top, int right, int bottom)
{
    // The colour is the index into this string: 0 prints as a dot, 10 as A, and values must stay
    // within 0 to 15. Both corners are included, so columns 2 to 4 give three characters a line.
    static const char digits[] = ".123456789ABCDEF";
    std::string out;
    for (int y = top; y <= bottom; ++y) {
        for (int x = left; x <= right; ++x)
            out += digits[s.at(x, y)];
        out += '\n';
    }
    return out;
}

}  // namespace testing_support
