#pragma once

#include "smartops/OperationData.h"

#include <functional>

namespace smartops
{
// Asked between the passes of a search: true when the computation should give up (the learn
// thread is told to exit, or its run is no longer wanted).
using StopCheck = std::function<bool()>;

inline bool isTarget (const OperationSettings& settings, int target) noexcept
{
    return settings.targets[(size_t) target];
}

// The same choices with every number usable: the amount within -1..1 (0 when it is not a number)
// and a frequency range of finite numbers (10 Hz to 40 kHz where one is not).
OperationSettings sanitised (const OperationSettings& settings);
} // namespace smartops
