#pragma once

#include <cstdint>

namespace platform
{
// Turns on flush-to-zero and denormals-are-zero for the current thread and restores the
// caller's floating-point mode when it goes out of scope.
class ScopedFlushDenormals
{
public:
    ScopedFlushDenormals() noexcept;
    ~ScopedFlushDenormals() noexcept;

    ScopedFlushDenormals (const ScopedFlushDenormals&) = delete;
    ScopedFlushDenormals& operator= (const ScopedFlushDenormals&) = delete;

private:
    uintptr_t savedMode;
};

// True when the current thread flushes denormal results to zero.
bool flushesDenormals() noexcept;
} // namespace platform
