// Switches for this executable's own operator new and delete (replaced_new.cpp,
// built only into the tests that link it): counting every C++ allocation, or
// failing every one as a full memory would.
#pragma once

#include <atomic>

namespace testing_support {

// While set, every operator new adds one to allocations.
extern std::atomic<bool> counting_allocations;
extern std::atomic<long> allocations;
// While set, every operator new throws std::bad_alloc (the nothrow forms
// return null).
extern std::atomic<bool> no_memory;

}  // namespace testing_support
