/*
 * Cleans the numbers of a settings copy before they enter any arithmetic.
 */
#include "smartops/solver/OperationSettings.h"

#include "smartops/solver/CurveShape.h"

#include <algorithm>
#include <cmath>

namespace smartops
{
OperationSettings sanitised (const OperationSettings& settings)
{
    OperationSettings result = settings;
    // std::clamp lets NaN through, hence the finiteness test first; an infinite amount also
    // becomes 0, not 1.
    result.amount = std::isfinite (settings.amount) ? std::clamp (settings.amount, -1.0, 1.0) : 0.0;

    if (! std::isfinite (settings.lowestFrequency))
        result.lowestFrequency = lowestFitFrequency;

    if (! std::isfinite (settings.highestFrequency))
        result.highestFrequency = highestFitFrequency;

    return result;
}
} // namespace smartops
