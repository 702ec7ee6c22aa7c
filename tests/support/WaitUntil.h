#pragma once

#include <chrono>
#include <functional>
#include <thread>

// Polls until the condition holds or timeoutMs pass, yielding between polls; returns whether it
// held. A bounded wait for something another thread does, never a fixed sleep.
inline bool waitUntil (const std::function<bool()>& condition, int timeoutMs = 5000)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);

    while (! condition())
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;

        std::this_thread::yield();
    }

    return true;
}
