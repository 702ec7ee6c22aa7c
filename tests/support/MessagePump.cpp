#include "tests/support/MessagePump.h"

#include <juce_events/juce_events.h>

#include <algorithm>

namespace juce
{
// The framework's own step of its message loop (not in its headers): dispatches one message, or
// returns false at once when none waits.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace kzvtest
{
namespace
{
juce::uint32 now()
{
    return juce::Time::getMillisecondCounter();
}

bool hasPassed (juce::uint32 start, int milliseconds)
{
    return now() - start >= (juce::uint32) std::max (0, milliseconds);
}

// A sanitized build runs every thread several times slower, the plug-ins' own message threads
// too: the quiet spell that shows nothing more is on its way grows with them.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr int quietScale = 10;
#else
constexpr int quietScale = 1;
#endif
} // namespace

bool dispatchNextMessage()
{
    return juce::dispatchNextMessageOnSystemQueue (true);
}

bool pumpUntil (const std::function<bool()>& condition, int timeoutMilliseconds)
{
    const auto start = now();

    while (! condition())
    {
        if (hasPassed (start, timeoutMilliseconds))
            return condition();

        if (! dispatchNextMessage())
            juce::Thread::sleep (1);
    }

    return true;
}

void pumpFor (int milliseconds)
{
    const auto start = now();

    while (! hasPassed (start, milliseconds))
        if (! dispatchNextMessage())
            juce::Thread::sleep (1);
}

void pumpUntilQuiet (int quietMilliseconds, int timeoutMilliseconds)
{
    const auto start = now();
    auto lastMessage = start;
    const int quiet = quietMilliseconds * quietScale;

    while (! hasPassed (lastMessage, quiet) && ! hasPassed (start, timeoutMilliseconds))
    {
        if (dispatchNextMessage())
            lastMessage = now();
        else
            juce::Thread::sleep (1);
    }
}
} // namespace kzvtest
