#pragma once

#include <cstddef>

// Counts the heap allocations and deallocations made by the current thread while it lives, so
// a test can prove that code allocates nothing. Linking this in replaces the global operator
// new and delete (every form) of the whole test program with counting versions.
class ScopedAllocationCounter
{
public:
    ScopedAllocationCounter() noexcept;

    std::size_t allocations() const noexcept;
    std::size_t deallocations() const noexcept;

private:
    std::size_t allocationsAtStart;
    std::size_t deallocationsAtStart;
};
