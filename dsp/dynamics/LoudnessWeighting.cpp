/*
 * Weights each point of a curve by two cascaded filter responses and integrates the resulting
 * power over frequency, giving the square root as one level.
 */
#include "dsp/dynamics/LoudnessWeighting.h"

#include "dsp/core/LevelMaths.h"
#include "dsp/filters/FilterDesigns.h"
#include "dsp/filters/FrequencyResponse.h"

#include <cmath>

namespace
{
constexpr double weightingRate = 192000.0;

struct WeightingSections
{
    // The first argument is a corner as a fraction of weightingRate, so a new rate needs both
    // values worked out again.
    BiquadSection<MonoFrame> shelf = designHighShelf (0.007832937864583334, 0.7071067811865476, decibelsToGain (4.0));
    BiquadSection<MonoFrame> highPass = designHighPass (0.00019808003124999998, 0.5);
};

// Built on first use; a function-local static is initialised once, safely across threads.
const WeightingSections& weightingSections() noexcept
{
    static const WeightingSections sections;
    return sections;
}
} // namespace

double weightingMagnitude (double frequency) noexcept
{
    const auto& sections = weightingSections();
    const double x = frequency / weightingRate;
    return std::abs (responseAt (sections.shelf, x) * responseAt (sections.highPass, x));
}

double weightedCurveLevel (const std::vector<CurvePoint>& curve) noexcept
{
    if (curve.size() < 2)
        return 0.0;

    const auto weightedPower = [] (const CurvePoint& point) {
        const double weighted = weightingMagnitude (point.frequency) * point.magnitude;
        // Dividing by frequency gives equal frequency ratios equal weight; frequencies must be
        // above zero.
        return weighted * weighted / point.frequency;
    };

    double sum = 0.0;
    double previous = weightedPower (curve[0]);

    for (size_t i = 1; i < curve.size(); ++i)
    {
        const double current = weightedPower (curve[i]);
        // Points must ascend in frequency: falling steps add negative area, and a negative total
        // makes the root NaN.
        sum += (curve[i].frequency - curve[i - 1].frequency) * (previous + current) * 0.5;
        previous = current;
    }

    return std::sqrt (sum);
}
