#pragma once

#include <juce_core/juce_core.h>

namespace platform
{
// An event that releases one waiting thread per signal and then resets itself.
// A signal given while nobody waits is kept until the next wait.
class AutoResetEvent
{
public:
    void signal() noexcept;
    void reset() noexcept;

    // Returns true when the event was signalled within timeoutMs; a negative timeout waits forever.
    bool wait (int timeoutMs) noexcept;

private:
    juce::WaitableEvent event { false };
};
} // namespace platform
