/*
 * Packs each parameter's last sent value, its epoch and its remaining refusals into one atomic
 * word, so that the sending and receiving threads need no lock. sent() writes the word,
 * restoring() advances the epoch, and isStaleEcho() compares value and epoch before it uses up a
 * refusal.
 */
#include "processor/HostEchoFilter.h"

#include <cstring>

namespace
{
uint32_t bitsOf (float value) noexcept
{
    uint32_t bits;
    std::memcpy (&bits, &value, sizeof bits);
    return bits;
}
} // namespace

HostEchoFilter::HostEchoFilter (int numParameters)
    : size (numParameters > 0 ? numParameters : 0), records (std::make_unique<std::atomic<uint64_t>[]> ((size_t) size))
{
    for (int index = 0; index < size; ++index)
        records[(size_t) index].store (0, std::memory_order_relaxed);
}

void HostEchoFilter::sent (int index, float hostValue, uint32_t epochRead) noexcept
{
    if (index < 0 || index >= size)
        return;

    // Epoch 5 gives (5 << 2) | 2 = 22, a value of epoch 5 with two refusals left.
    const uint32_t low = ((epochRead & epochMask) << epochShift) | refusalsPerValue;
    records[(size_t) index].store ((uint64_t) bitsOf (hostValue) << 32 | low, std::memory_order_release);
}

void HostEchoFilter::restoring() noexcept
{
    currentEpoch.fetch_add (1, std::memory_order_acq_rel);
}

bool HostEchoFilter::isStaleEcho (int index, float hostValue) noexcept
{
    if (index < 0 || index >= size)
        return false;

    auto& record = records[(size_t) index];
    auto word = record.load (std::memory_order_acquire);

    for (;;)
    {
        const auto low = (uint32_t) word;
        const uint32_t refusalsLeft = low & refusalMask;

        if (refusalsLeft == 0)
            return false;

        const bool sameValue = (uint32_t) (word >> 32) == bitsOf (hostValue);

        // The host handing back a value sent in this session's epoch is no news: it stays awaited,
        // since the host may hand it back again once a restore followed.
        if (sameValue && (low >> epochShift) == (epoch() & epochMask))
            return false;

        // The count is not 0 here, so subtracting 1 cannot borrow from the epoch above it; a
        // different value clears the count instead.
        const auto next = sameValue ? word - 1 : word & ~(uint64_t) refusalMask;

        // A failed exchange reloads word, so the next pass decides from the record's new state.
        if (record.compare_exchange_weak (word, next, std::memory_order_acq_rel, std::memory_order_acquire))
            return sameValue;
    }
}
