/*
 * Turns level curves into the numbers a fit works with: averages, filtered points, a peak located
 * between its neighbours, and a shelf or bell type. To place a peak, parabolicPeakOffset comes
 * first and its offset then steers interpolateLogFrequency. The functions work on their arguments
 * alone; only the logarithms of fixed frequencies are kept, computed once on first use.
 */
#include "smartops/solver/CurveShape.h"

#include <cmath>

namespace smartops
{
double lowestLogFrequency() noexcept
{
    static const double value = std::log10 (lowestFitFrequency);
    return value;
}

double highestLogFrequency() noexcept
{
    static const double value = std::log10 (highestFitFrequency);
    return value;
}

double parabolicPeakOffset (double a, double b, double c) noexcept
{
    const double curvature = a - 2.0 * b + c;

    if (curvature == 0.0)
        return 0.0;

    // Levels 1, 3, 2 give a curvature of -3 and t = 0.5 * (1 - 2) / -3 = 0.17, towards the higher
    // right neighbour. At a strict peak or dip t stays within half a point.
    const double t = 0.5 * (a - c) / curvature;
    return std::isfinite (t) ? t : 0.0;
}

double interpolateLogFrequency (double t, double left, double middle, double right) noexcept
{
    const double logMiddle = std::log10 (middle);
    const double neighbour = t < 0.0 ? left : right;

    // The negated comparison refuses a NaN neighbour along with zero and negative ones.
    if (! (neighbour > 0.0) || ! std::isfinite (t))
        return logMiddle;

    const double step = t < 0.0 ? logMiddle - std::log10 (neighbour) : std::log10 (neighbour) - logMiddle;
    return logMiddle + t * step;
}

BandType chooseBandType (BandKind kind, double logFrequency) noexcept
{
    if (kind == BandKind::bell)
        return BandType::bell;

    static const double logShelfSplit = std::log10 (2000.0);
    return logFrequency < logShelfSplit ? BandType::lowShelf : BandType::highShelf;
}

const char* bandTypeName (BandType type) noexcept
{
    switch (type)
    {
        case BandType::lowShelf:
            return "Low S";
        case BandType::bell:
            return "Bell";
        case BandType::highShelf:
            return "High S";
    }

    return "Bell";
}

double meanLevel (const Curve& curve) noexcept
{
    if (curve.empty())
        return 0.0;

    double sum = 0.0;

    for (const auto& point : curve)
        sum += point.level;

    return sum / (double) curve.size();
}

Curve positiveFrequencyPoints (const Curve& curve)
{
    Curve points;
    points.reserve (curve.size());

    // Order is kept, which the trimming of trailing points in fitCutFilters relies on.
    for (const auto& point : curve)
        if (point.frequency > 0.0 && std::isfinite (point.frequency) && std::isfinite (point.level))
            points.push_back (point);

    return points;
}

double decibelsToLinear (double decibels) noexcept
{
    return std::pow (10.0, decibels / 20.0);
}

double linearToDecibels (double gain) noexcept
{
    return 20.0 * std::log10 (gain);
}
} // namespace smartops
