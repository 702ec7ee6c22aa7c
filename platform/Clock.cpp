/*
 * Wraps JUCE's millisecond counter and thread sleep, so callers need only standard integer types.
 */
#include "platform/Clock.h"

#include <juce_core/juce_core.h>

namespace platform
{
uint32_t millisecondCounter() noexcept
{
    return juce::Time::getMillisecondCounter();
}

void sleepMilliseconds (int milliseconds) noexcept
{
    juce::Thread::sleep (milliseconds);
}
} // namespace platform
