#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

// Tells a host value that only hands back a value the plug-in sent before the latest restore from
// a change of the host's own.
//
// A value the plug-in sends (a limit moved it, the editor changed it) goes through the host back
// to the processor. On some systems the plug-in sends from a thread of its own, beside the host's:
// a value read just before a restore can then reach the host after it flushed its queues for the
// restore, and the host hands it back once the restore is done, over the restored value. Such a
// value is refused; a change the host makes itself, which differs from the value sent, is taken.
//
// Lock-free and allocation-free after construction: sent() on the thread that tells the host,
// restoring() where restores happen, isStaleEcho() on any thread the host sets values from, the
// audio thread included.
class HostEchoFilter
{
public:
    explicit HostEchoFilter (int numParameters);

    // The restore count; read it before the value that is sent.
    uint32_t epoch() const noexcept { return currentEpoch.load (std::memory_order_acquire); }

    // The host is about to be sent the value (host scale), read at the given epoch. A later value
    // sent for the parameter replaces it.
    void sent (int index, float hostValue, uint32_t epochRead) noexcept;

    // A restore begins (a state block, a program): what was sent before it is of the values it
    // replaces.
    void restoring() noexcept;

    // A host value for the parameter arrives. True when it is the value sent before the latest
    // restore, to be refused: the host may hand it back twice (to its controller and to its
    // processor), and no more than that is refused. A different value from the host ends the
    // wait for it.
    bool isStaleEcho (int index, float hostValue) noexcept;

    static constexpr uint32_t refusalsPerValue = 2;

private:
    // One word per parameter: the value's bits above, then the epoch, then the refusals left in
    // the lowest two bits (0: nothing is waited for).
    static constexpr int epochShift = 2;
    static constexpr uint32_t refusalMask = (1u << epochShift) - 1u;
    static constexpr uint32_t epochMask = 0xffffffffu >> epochShift;

    int size = 0;
    std::unique_ptr<std::atomic<uint64_t>[]> records;
    std::atomic<uint32_t> currentEpoch { 0 };
};
