#pragma once

#include <cstdint>

namespace platform
{
// Milliseconds since an arbitrary start, wrapping at 2^32 like the system's multimedia timer.
uint32_t millisecondCounter() noexcept;

// Milliseconds from `earlier` to `later`, correct across one wrap of the counter.
constexpr uint32_t millisecondsBetween (uint32_t earlier, uint32_t later) noexcept
{
    return later - earlier;
}

void sleepMilliseconds (int milliseconds) noexcept;
} // namespace platform
