#pragma once

namespace platform
{
// Whether the calling thread runs under a real-time scheduling policy, as a host's audio threads
// do where the system lets them: work that allocates or computes at length is never done on
// one. Takes no lock and allocates nothing.
bool isRealtimeThread() noexcept;
} // namespace platform
