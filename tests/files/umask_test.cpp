// A new file's mode is 0666 less the umask, read without setting the mask:
// umask(2) answers only by setting it, and while the window's threads run a
// file made by another between the two calls would get mode 0666. This
// executable's umask counts its callers and passes the call on.
#include "files/new_file.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

int umask_calls = 0;

}  // namespace

// Takes the C library's place in this executable, files layer included.
extern "C" mode_t umask(mode_t mask)
{
    ++umask_calls;
    return static_cast<mode_t>(syscall(SYS_umask, mask));
}

namespace {

TEST(NewFileMode, IsTheUmaskAsItStandsReadWithoutSettingIt)
{
    const mode_t old_mask = umask(0);
    for (const mode_t mask : {mode_t{022}, mode_t{077}, mode_t{0}, mode_t{027}}) {
        umask(mask);
        umask_calls = 0;
        EXPECT_EQ(files::new_file_mode(), 0666u & ~mask) << std::oct << mask;
        EXPECT_EQ(umask_calls, 0) << "the mask was set to read it";
    }
    umask(old_mask);
}

}  // namespace
