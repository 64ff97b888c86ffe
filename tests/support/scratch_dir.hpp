// Scratch directories: fresh, empty, private to the one who made them. Used by
// the tests, the fuzzer and the benchmarks; needs no test framework.
#pragma once

#include <string>

namespace testing_support {

// Where a scratch directory goes: under $TMPDIR (else /tmp), among a user's
// temporary files; or on /dev/shm where it can be written (else as before),
// so that the many saves of the fuzzer and the benchmark touch no disk.
enum class ScratchPlace { temporary_files, memory };

// A new empty directory named PREFIX-XXXXXX, removed by the caller with
// remove_tree. Throws std::runtime_error saying why when none can be made.
std::string make_scratch_dir(ScratchPlace place = ScratchPlace::temporary_files,
                             const char* prefix = "catalogue-test");

// Removes `path` and all it holds, as far as it can.
void remove_tree(const std::string& path);

}  // namespace testing_support
