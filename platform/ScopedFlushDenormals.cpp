/*
 * Reads and writes the processor's floating-point control register through one pair of functions
 * per architecture. The constructor saves the mode and adds the flush bits; the destructor writes
 * the whole saved value back, so nested scopes must end in reverse order, on the thread that began
 * them.
 */
#include "platform/ScopedFlushDenormals.h"

#if defined(__SSE__) || defined(__x86_64__) || defined(_M_X64)
#include <xmmintrin.h>
#endif

namespace platform
{
namespace
{
#if defined(__SSE__) || defined(__x86_64__) || defined(_M_X64)
constexpr uintptr_t flushBits = 0x8040; // FTZ | DAZ

uintptr_t readMode() noexcept
{
    return _mm_getcsr();
}
void writeMode (uintptr_t mode) noexcept
{
    _mm_setcsr (static_cast<unsigned int> (mode));
}
#elif defined(__aarch64__)
constexpr uintptr_t flushBits = uintptr_t (1) << 24; // FPCR.FZ

uintptr_t readMode() noexcept
{
    uintptr_t mode;
    asm volatile("mrs %0, fpcr" : "=r"(mode));
    return mode;
}

void writeMode (uintptr_t mode) noexcept
{
    asm volatile("msr fpcr, %0" : : "r"(mode));
}
#else
constexpr uintptr_t flushBits = 0;

uintptr_t readMode() noexcept
{
    return 0;
}
void writeMode (uintptr_t) noexcept {}
#endif
} // namespace

ScopedFlushDenormals::ScopedFlushDenormals() noexcept : savedMode (readMode())
{
    writeMode (savedMode | flushBits);
}

ScopedFlushDenormals::~ScopedFlushDenormals() noexcept
{
    writeMode (savedMode);
}

bool flushesDenormals() noexcept
{
    // Without the first test, an architecture with no flush bits would report true, as 0 equals 0.
    return flushBits != 0 && (readMode() & flushBits) == flushBits;
}
} // namespace platform
