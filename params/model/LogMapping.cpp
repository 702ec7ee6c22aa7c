/*
 * Converts between values and positions using stored logarithms of the range ends. setRange has to
 * run before either conversion, with a range that canMap accepts and that matches the minimum and
 * maximum passed later.
 */
#include "params/model/LogMapping.h"

#include "params/model/ParameterText.h"

#include <cmath>

bool LogMapping::canMap (double minimum, double maximum) noexcept
{
    return std::isfinite (minimum) && std::isfinite (maximum) && minimum > 0.0 && minimum < maximum;
}

void LogMapping::setRange (double minimum, double maximum) noexcept
{
    logMinimum = std::log (minimum);
    logMaximum = std::log (maximum);
}

float LogMapping::toNormalised (double x, double minimum, double maximum) const noexcept
{
    const double low = logMinimum;
    const double high = logMaximum;
    // For 10 to 1000, x = 100 lands at 0.5. canMap refuses equal ends, which would make the
    // divisor zero.
    return (float) ((std::log (parameterText::clampTo (x, minimum, maximum)) - low) / (high - low));
}

double LogMapping::fromNormalised (float n, double minimum, double maximum) const noexcept
{
    if (n <= 0.0f)
        return minimum;

    if (n >= 1.0f)
        return maximum;

    const double low = logMinimum;
    const double high = logMaximum;
    return std::exp (low + (double) n * (high - low));
}
