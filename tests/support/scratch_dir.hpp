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

// A scratch directory under the temporary files for as long as the object
// lives; with Enter::yes it is the current directory meanwhile, and the old
// one is current again at the end. What a test left in it goes with it, also
// where the test took away the right to write to it.
class ScratchDir {
public:
    enum class Enter { no, yes };
    explicit ScratchDir(Enter enter = Enter::no);
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::string& path() const { return path_; }
    std::string path(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
    std::string left_;  // the directory it was entered from, "" when not entered
};

}  // namespace testing_support
