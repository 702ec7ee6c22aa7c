/*
 * Spaces frequencies by a constant ratio: 100 to 10000 in 3 points gives 100, 1000 and 10000.
 */
#include "dsp/analysis/LogFrequencyAxis.h"

#include <cmath>

void LogFrequencyAxis::build (double lowest, double highest, int count)
{
    const double first = std::log (lowest);
    // A single point has no step.
    logStep = count > 1 ? (std::log (highest) - first) / (count - 1) : 0.0;

    frequencies.resize (size_t (count > 0 ? count : 0));
    logs.resize (frequencies.size());

    for (size_t j = 0; j < frequencies.size(); ++j)
    {
        frequencies[j] = std::exp (first + double (j) * logStep);
        logs[j] = std::log (frequencies[j]);
    }
}
