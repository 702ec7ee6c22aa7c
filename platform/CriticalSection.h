#pragma once

#include <juce_core/juce_core.h>

namespace platform
{
// A recursive lock that a thread can also try to take without waiting: the framework's own, so
// that the processor's callback lock is one too. Every lock outside the signal-processing layer
// is one of these (that layer is free of the framework and takes the standard library's); they
// are only ever held for short sections.
using CriticalSection = juce::CriticalSection;
using ScopedLock = juce::CriticalSection::ScopedLockType;
using ScopedTryLock = juce::CriticalSection::ScopedTryLockType;
} // namespace platform
