// The system calls of the file layer that fail during the saves of one
// session, as the first bytes of a fuzz input choose them, and what each save
// met. A fault is named by what it strikes, not by where: the k-th call of a
// kind (files::sys::Call) in the n-th save of the session fails with errno E;
// so a save that makes its calls in another order, or one call more, still
// meets the faults the input meant for it.
#pragma once

#include "files/system_calls.hpp"

#include <cstddef>
#include <cstdint>

namespace session_check {

// What one save met, seen from the seam.
struct SaveCalls {
    int struck = 0;               // calls that failed, all of them made to
    bool struck_opening = false;  // a struck call "Cannot open output file." may come from
    bool struck_writing = false;  // and one "Cannot write output file." may
    // The file was opened where it stands and a write or a truncation of it
    // was asked: a failure from here on is put right by writing the old bytes
    // back, which a second failure may stop, leaving the file neither old nor
    // new.
    bool overwriting = false;
    int struck_overwriting = 0;  // calls that failed from then on
};

// The plan of faults at the front of an input:
//   byte 0: how many faults, modulo 4;
//   then 4 bytes each: the save (modulo 4, from 0), the kind of call (modulo
//   the kinds), which call of that kind in that save (modulo 4, from the
//   first), the errno (modulo the errors that kind of call can give).
// An input too short for its plan has as many faults as it holds whole.
// Returns how many bytes the plan takes; the rest are the keys.
std::size_t read_fault_plan(const std::uint8_t* data, std::size_t size);

// Puts the plan in force (the seam's hook) for one session, and out again.
void arm_faults();
void disarm_faults();

// Called as a save begins: its calls are counted from here, against the
// faults planned for it.
void begin_save();
const SaveCalls& save_calls();
bool any_save();  // since arm_faults

}  // namespace session_check
