/*
 * Forwards each call to a juce::WaitableEvent constructed with manual reset off, which holds the
 * signalled state.
 */
#include "platform/AutoResetEvent.h"

namespace platform
{
void AutoResetEvent::signal() noexcept
{
    event.signal();
}

void AutoResetEvent::reset() noexcept
{
    event.reset();
}

bool AutoResetEvent::wait (int timeoutMs) noexcept
{
    return event.wait (timeoutMs);
}
} // namespace platform
