/*
 * Checks that ScopedAllocationCount sees C++ and C heap calls made on its own thread and ignores
 * those of a second thread running at the same time.
 */
#include "tests/support/AllocationCounter.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

namespace
{
// Keeps the optimiser from eliding allocations whose memory is never read.
void* volatile sink = nullptr;
} // namespace

TEST (AllocationCounter, SeesNewDeleteAndTheMallocFamily)
{
    const ScopedAllocationCount count;

    {
        std::vector<double> values (10);
        sink = values.data();
        juce::HeapBlock<float> block (64);
        sink = block.get();
        auto aligned = std::make_unique<std::aligned_storage_t<64, 64>>();
        sink = aligned.get();
        void* raw = std::realloc (nullptr, 16);
        sink = raw;
        std::free (raw);
    }

    // One each for the vector, the heap block, the aligned object and realloc, which allocates
    // when given null. The inner scope has closed by now, so its owners have released theirs.
    EXPECT_EQ (count.allocations(), 4);
    EXPECT_EQ (count.deallocations(), 4);
}

TEST (AllocationCounter, CountsOnlyTheCallingThreadWhileInScope)
{
    std::atomic<bool> go { false }, done { false };
    // Started before the count, because creating a thread allocates on the calling thread; go then
    // holds back the vector until the count is running.
    std::thread other ([&] {
        while (! go)
            std::this_thread::yield();

        std::vector<int> elsewhere (100);
        done = elsewhere.size() == 100;
    });

    {
        const ScopedAllocationCount count;
        go = true;

        while (! done)
            std::this_thread::yield();

        EXPECT_EQ (count.allocations(), 0);
        EXPECT_EQ (count.deallocations(), 0);
    }

    other.join();

    std::vector<int> afterwards (100);
    EXPECT_EQ (afterwards.size(), 100u);
}
