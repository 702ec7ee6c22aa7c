#include "dsp/core/WideVectors.h"

#include <atomic>

namespace
{
bool detect() noexcept
{
#if (defined(__x86_64__) || defined(__i386__)) && defined(__GNUC__)
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx") != 0;
#else
    return false;
#endif
}

// -1 until the first read, so that no order of static initialisation can read it unset.
std::atomic<int> wideState { -1 };
} // namespace

namespace wideVectors
{
bool available() noexcept
{
    static const bool wideAvailable = detect();
    return wideAvailable;
}

bool enabled() noexcept
{
    int state = wideState.load (std::memory_order_relaxed);

    if (state < 0)
    {
        state = available() ? 1 : 0;
        wideState.store (state, std::memory_order_relaxed);
    }

    return state != 0;
}

void setEnabled (bool on) noexcept { wideState.store (on && available() ? 1 : 0, std::memory_order_relaxed); }
} // namespace wideVectors
