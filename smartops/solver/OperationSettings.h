#pragma once

#include <array>
#include <functional>

namespace smartops
{
// Asked between the passes of a search: true when the worker has been told to stop, and the
// operation is abandoned.
using StopQuery = std::function<bool()>;

// The targets of an operation, in the order of the panel's target buttons.
enum OperationTarget : int
{
    targetBand1 = 0,
    targetBand6 = 5,
    targetWideBand = 6,
    targetHighPass = 7,
    targetLowPass = 8,
    operationTargetCount = 9
};

// One operation run's choices, as the learn controller builds them from the panel's request.
struct OperationSettings
{
    double lowestFrequency = 10.0;   // Hz
    double highestFrequency = 40000.0; // Hz
    double amount = 1.0;             // -1..1; a negative amount inverts the result
    bool matchLoudness = false;
    std::array<bool, operationTargetCount> targets {};
    bool extendedSlopes = false;     // offers the cut fit its steeper slopes
    StopQuery shouldStop;            // may be empty

    bool isTarget (int target) const noexcept { return targets[(size_t) target]; }
    bool stopRequested() const { return shouldStop && shouldStop(); }

    // The same choices with every number usable: the amount within -1..1 (0 when it is not a
    // number) and a frequency range of finite numbers (10 Hz to 40 kHz where one is not).
    OperationSettings sanitised() const;
};
} // namespace smartops
