#include "tests/support/program_fixture.hpp"

#include "catalogue/commands.hpp"
#include "catalogue/record.hpp"
#include "display/graphics.hpp"

namespace testing_support {

std::optional<std::uint8_t> ScriptedKeys::wait_key(const gfx::Surface&)
{
    if (next_ == keys_.size())
        return std::nullopt;
    return static_cast<std::uint8_t>(keys_[next_++]);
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

void ProgramTest::run_session(std::string codes)
{
    keys(std::move(codes));
    // Keep the last picture: closegraph would empty the screen.
    gfx::Surface last;
    gfx::on_closegraph([&last](const gfx::Surface& s) { last = s; });
    try {
        catalogue_main();
    } catch (const gfx::InputClosed&) {
        closegraph();
    }
    gfx::on_closegraph(nullptr);
    gfx::screen() = last;
}

const gfx::Surface& ProgramTest::screen() const { return gfx::screen(); }

std::string ProgramTest::picture(int left, int top, int right, int bottom) const
{
    static const char digits[] = ".123456789ABCDEF";
    std::string out;
    for (int y = top; y <= bottom; ++y) {
        for (int x = left; x <= right; ++x)
            out += digits[gfx::screen().at(x, y)];
        out += '\n';
    }
    return out;
}

}  // namespace testing_support
