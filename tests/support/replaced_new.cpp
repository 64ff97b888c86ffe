// Replaces the global operator new and delete of the test executable it is
// built into: each new counted or refused as the switches in
// replaced_new.hpp say, then served by malloc. Not part of the test_support
// library: an archive member that defines operator new would be linked into
// every test.
#include "tests/support/replaced_new.hpp"

#include <cstdlib>
#include <new>

namespace testing_support {

std::atomic<bool> counting_allocations{false};
std::atomic<long> allocations{0};
std::atomic<bool> no_memory{false};

}  // namespace testing_support

namespace {

using testing_support::allocations;
using testing_support::counting_allocations;
using testing_support::no_memory;

// Counts the allocation when asked to; true when it is to succeed.
bool admit()
{
    if (counting_allocations.load(std::memory_order_relaxed))
        allocations.fetch_add(1, std::memory_order_relaxed);
    return !no_memory.load(std::memory_order_relaxed);
}

void* allocate(std::size_t size)
{
    if (admit())
        if (void* p = std::malloc(size ? size : 1))
            return p;
    throw std::bad_alloc();
}

void* allocate_aligned(std::size_t size, std::align_val_t align)
{
    const std::size_t a = static_cast<std::size_t>(align);
    if (admit())
        if (void* p = std::aligned_alloc(a, (size + a - 1) / a * a))
            return p;
    throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    try {
        return allocate(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void* operator new(std::size_t size, std::align_val_t align) { return allocate_aligned(size, align); }
void* operator new[](std::size_t size, std::align_val_t align) { return allocate_aligned(size, align); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
