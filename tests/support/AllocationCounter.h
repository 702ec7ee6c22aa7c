#pragma once

// Counts heap operations (malloc, calloc, realloc, the aligned forms and free, which is
// also what operator new and delete use) made by the calling thread while an instance
// lives. Real-time code must show zero in both counts.
class ScopedAllocationCount
{
public:
    ScopedAllocationCount();
    ~ScopedAllocationCount();

    ScopedAllocationCount (const ScopedAllocationCount&) = delete;
    ScopedAllocationCount& operator= (const ScopedAllocationCount&) = delete;

    long allocations() const;
    long deallocations() const;
};
