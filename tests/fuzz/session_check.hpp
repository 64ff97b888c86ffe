// Runs the whole program on an arbitrary key stream, with some system calls
// of its saves failing, and checks, after every command it completes, the
// record table (counts, terminators, unused slots all zero, what the command
// may have changed), the saved file and the message of a save that failed,
// and after a redraw the rows the list viewport shows. Shared by the fuzzer
// and by the ordinary test that replays the kept inputs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace session_check {

// Makes a fresh scratch directory (on tmpfs when /dev/shm is writable), which
// each run makes the current directory while it runs, so that saves land
// there; it is removed at exit. Call once, before the first run.
void use_scratch_directory();

// Runs the program, in the scratch directory, from its state at start (empty
// table, graphics just started, no data.dat). The input is a plan of the
// system calls its saves meet failing (save_faults.hpp), then every key the
// program reads, until X or the end of the keys, which may come in the middle
// of a command. Returns "" when every check held, else what broke first, with
// the key's position (counted in the keys).
std::string run(const std::uint8_t* input, std::size_t size);

}  // namespace session_check
