// libFuzzer target: every input is the whole key stream of one session.
#include "tests/fuzz/session_check.hpp"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    session_check::use_scratch_directory();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string broken = session_check::run(data, size);
    if (!broken.empty()) {
        std::fprintf(stderr, "catalogue session check: %s\n", broken.c_str());
        std::abort();
    }
    return 0;
}
