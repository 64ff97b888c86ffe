// Runs the whole program on an arbitrary key stream and checks, after every
// command it completes, the record table (counts, terminators, unused slots
// all zero, what the command may have changed), the saved file, and after a
// redraw the rows the list viewport shows. Shared by the fuzzer and by the
// ordinary test that replays the kept inputs.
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
// table, graphics just started, no data.dat) with `keys` as every key it reads, until X or the end
// of the keys, which may come in the middle of a command. Returns "" when every
// check held, else what broke first, with the key's position.
std::string run(const std::uint8_t* keys, std::size_t size);

}  // namespace session_check
