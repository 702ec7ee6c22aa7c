#pragma once

#include <atomic>
#include <cstdint>

// A count that moves on every time a parameter of a list is flagged dspPending. The audio
// thread reads it before a scan of the list's flags; when it still reads the count of its last
// complete scan, no flag was raised since and the scan can be skipped.
//
// A parameter raises its flag first and advances the count after it, with release order; the
// reader loads the count with acquire order before it scans. A flag raised before the count the
// reader loaded is therefore seen by the scan; a flag raised during the scan (or whose count
// came after the load) moves the count past the one the reader keeps, so the next block scans
// again. No change is lost. Lock-free and allocation-free; 64 bits never wrap in practice.
class PendingGeneration
{
public:
    // After a dspPending flag was raised: any thread.
    void advance() noexcept { count.fetch_add (1, std::memory_order_release); }

    // Before a scan of the flags.
    std::uint64_t read() const noexcept { return count.load (std::memory_order_acquire); }

private:
    std::atomic<std::uint64_t> count { 0 };
};
