/*
 * Measures the loudness of a magnitude response as one number. The constructor fixes the
 * frequencies, the weights and the weights' own level; level() then weights the squared
 * magnitudes, integrates them and divides by that stored level.
 */
#include "dsp/filters/AutoGainGrid.h"

#include <algorithm>
#include <cmath>

AutoGainGrid::AutoGainGrid (double lowestFrequency, double highestFrequency, bool weighted) noexcept
{
    const double logLow = std::log (lowestFrequency);
    const double logHigh = std::log (highestFrequency);

    for (int i = 0; i < size; ++i)
    {
        const double f = std::exp (logLow + (i / double (size - 1)) * (logHigh - logLow));
        const double magnitude = weighted ? analogWeightingMagnitude (f) : 1.0;
        frequencies[(size_t) i] = f;
        // Dividing by f makes the integral over hertz count equal frequency ratios equally.
        weights[(size_t) i] = magnitude * magnitude / f;
    }

    // Needs the finished frequencies and weights, and lowest below highest, since level() divides
    // by the result.
    weightsLevel = integrate (weights.data(), size);
}

double AutoGainGrid::integrate (const double* values, int count) const noexcept
{
    const auto valueAt = [&] (int i) { return i < count ? values[i] : 0.0; };
    double sum = 0.0;

    for (int i = 0; i < size - 1; ++i)
        sum += (frequencies[(size_t) i + 1] - frequencies[(size_t) i]) * (valueAt (i) + valueAt (i + 1)) * 0.5;

    return std::sqrt (sum);
}

double AutoGainGrid::level (const double* magnitudes, int count) const noexcept
{
    std::array<double, size> powers {};
    const int n = std::clamp (count, 0, size);

    for (int i = 0; i < n; ++i)
        powers[(size_t) i] = magnitudes[i] * magnitudes[i] * weights[(size_t) i];

    return integrate (powers.data(), n) / weightsLevel;
}

double analogWeightingMagnitude (double frequency) noexcept
{
    const double w = 2.0 * 3.141592653589793 * frequency;
    const double w2 = w * w;
    // The double pole contributes its squared magnitude, hence no root there. The large overall
    // scale, about 76900 at 1 kHz, cancels in level().
    return 5.91797e9 * w2 / ((w2 + 129.4 * 129.4) * std::sqrt (w2 + 76655.0 * 76655.0));
}
