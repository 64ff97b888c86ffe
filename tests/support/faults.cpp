/*
 * Routes the files layer's system calls through one static hook, which records the calls it counts
 * and answers with the error to inject, or 0 for none. The setters only store what is to fail; the
 * hook reads it through the one live object that the constructor registers. Indexes start again
 * from 0 when the recorded calls are cleared.
 */
#include "tests/support/faults.hpp"

#include <csignal>
#include <stdexcept>

namespace testing_support {
namespace {

Faults* current = nullptr;

}  // namespace

bool is_write_step(files::sys::Call call)
{
    using files::sys::Call;
    switch (call) {
    case Call::chown:
    case Call::chmod:
    case Call::fallocate:
    case Call::write:
    case Call::truncate:
    case Call::sync:
    case Call::sync_directory:
    case Call::close:
        return true;
    default:
        return false;
    }
}

bool is_after_the_new_bytes_stand(files::sys::Call call, bool in_place)
{
    return call == files::sys::Call::sync_directory || (in_place && call == files::sys::Call::close);
}

bool is_tidying(files::sys::Call call)
{
    using files::sys::Call;
    return call == Call::list_directory || call == Call::look_at_leftover || call == Call::open_leftover ||
           call == Call::lock_leftover || call == Call::remove_leftover;
}

Faults::Faults()
{
    if (current)
        throw std::logic_error("one Faults at a time");
    // Set before the hook is installed, and reset only after it is removed, because the hook
    // dereferences it unchecked.
    current = this;
    files::sys::set_fault_hook(&Faults::hook);
}

Faults::~Faults()
{
    files::sys::set_fault_hook(nullptr);
    current = nullptr;
}

void Faults::always(files::sys::Call call, int error)
{
    always_.emplace_back(call, error);
}

void Faults::fail_at(int index, int error)
{
    fail_at_ = index;
    error_ = error;
}

void Faults::fail_first(files::sys::Call call, int error)
{
    first_.emplace_back(call, error);
}

void Faults::kill_at(int index)
{
    kill_at_ = index;
}

void Faults::clear_calls()
{
    calls_.clear();
}

std::string Faults::describe() const
{
    std::string out;
    for (const files::sys::Call call : calls_)
        out += (out.empty() ? "" : ", ") + std::string(files::sys::call_name(call));
    return out;
}

int Faults::hook(files::sys::Call call)
{
    Faults& self = *current;
    // Looked at before the call is recorded, so these failures shift no index.
    for (const auto& [kind, error] : self.always_) {
        if (kind == call)
            return error;
    }
    // The count before this call is its index: after two recorded calls, the next is number 2.
    const int index = static_cast<int>(self.calls_.size());
    self.calls_.push_back(call);
    if (index == self.kill_at_)
        std::raise(SIGKILL);
    for (auto first = self.first_.begin(); first != self.first_.end(); ++first) {
        if (first->first == call) {
            // Copied out before the erase invalidates the iterator. Each entry fails one call, so
            // two entries of a kind fail two.
            const int error = first->second;
            self.first_.erase(first);
            return error;
        }
    }
    return index == self.fail_at_ ? self.error_ : 0;
}

}  // namespace testing_support
