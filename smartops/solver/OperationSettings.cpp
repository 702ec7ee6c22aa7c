#include "smartops/solver/OperationSettings.h"

#include "smartops/solver/CurveShape.h"

#include <algorithm>
#include <cmath>

namespace smartops
{
OperationSettings OperationSettings::sanitised() const
{
    OperationSettings settings = *this;
    settings.amount = std::isfinite (amount) ? std::clamp (amount, -1.0, 1.0) : 0.0;

    if (! std::isfinite (lowestFrequency))
        settings.lowestFrequency = lowestFitFrequency;

    if (! std::isfinite (highestFrequency))
        settings.highestFrequency = highestFitFrequency;

    return settings;
}
} // namespace smartops
