#pragma once

#include <array>
#include <functional>

namespace smartops
{
// Asked between the passes of a search: true when the computation should give up (the learn
// thread is told to exit, or its run is no longer wanted).
using StopCheck = std::function<bool()>;

// The targets of an operation, in the order of the panel's target buttons.
enum TargetIndex : int
{
    targetBand1 = 0, // bands I to VI are targetBand1 + 0 to 5
    targetWideBand = 6,
    targetHighPass = 7,
    targetLowPass = 8,
    operationTargetCount = 9
};

// One operation run's choices, as the learn controller builds them from the panel's request.
struct OperationSettings
{
    double lowestFrequency = 10.0; // Hz
    double highestFrequency = 40000.0;
    double amount = 0.0;           // -1 to 1; a negative amount inverts the result
    bool matchLoudness = false;
    std::array<bool, operationTargetCount> targets {};
    bool extendedSlopes = false;   // the cut-filter fit tries all seven slopes
};

inline bool isTarget (const OperationSettings& settings, int target) noexcept
{
    return settings.targets[(size_t) target];
}

// The same choices with every number usable: the amount within -1..1 (0 when it is not a number)
// and a frequency range of finite numbers (10 Hz to 40 kHz where one is not).
OperationSettings sanitised (const OperationSettings& settings);
} // namespace smartops
