#pragma once

#include <functional>

namespace kzvtest
{
// Runs the function on a new thread under a real-time scheduling policy (first in, first out, at
// the lowest priority), as a host's audio thread runs, and waits for it to end. False when the
// system refuses the policy (the process lacks the privilege): the function did not run then.
bool runOnRealtimeThread (const std::function<void()>& function);
} // namespace kzvtest
