#pragma once

#include <juce_core/juce_core.h>

namespace platform
{
// A recursive lock that a thread can also try to take without waiting. Every lock of
// the system is one of these; they are only ever held for short sections.
using CriticalSection = juce::CriticalSection;
using ScopedLock = juce::CriticalSection::ScopedLockType;
using ScopedTryLock = juce::CriticalSection::ScopedTryLockType;
} // namespace platform
