#pragma once

#include <atomic>

// A field that several threads read and write without a lock (the audio thread, the message
// thread, the host's threads). Each access is whole, never torn; it orders nothing by itself:
// the change flags, written after the values with release order, publish them.
template <typename T>
class RelaxedAtomic
{
public:
    static_assert (std::atomic<T>::is_always_lock_free, "must be usable on the audio thread");

    RelaxedAtomic (T initial = T()) noexcept : value (initial) {}

    RelaxedAtomic (const RelaxedAtomic&) = delete;
    RelaxedAtomic& operator= (const RelaxedAtomic&) = delete;

    operator T() const noexcept { return value.load (std::memory_order_relaxed); }

    RelaxedAtomic& operator= (T newValue) noexcept
    {
        value.store (newValue, std::memory_order_relaxed);
        return *this;
    }

private:
    std::atomic<T> value;
};
