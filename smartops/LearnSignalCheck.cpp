/*
 * Each check is classed by the loudest previous level and the largest change, which drives two
 * counters whose warnings stay raised until a check with moving signal, or an outside call, runs
 * reset().
 */
#include "smartops/LearnSignalCheck.h"

#include <algorithm>
#include <cmath>

void LearnSignalCheck::reset() noexcept
{
    lowVarianceCount = 0;
    noSignalCount = 0;
    lowVarianceWarning = false;
    noSignalWarning = false;
}

void LearnSignalCheck::update (const Levels& previous, const Levels& next) noexcept
{
    double loudestPrevious = BandStatistics::floorLevel;
    double largestChange = 0.0;

    for (std::size_t i = 0; i < previous.size(); ++i)
    {
        loudestPrevious = std::max (loudestPrevious, previous[i]);
        largestChange = std::max (largestChange, std::abs (next[i] - previous[i]));
    }

    // The level test looks at previous alone: a jump from -60 to -20 dB still counts as no signal.
    if (largestChange < lowVarianceStep && loudestPrevious > signalThreshold)
    {
        // The count passes 60 on the 61st such check.
        if (++lowVarianceCount > lowVarianceChecks)
            lowVarianceWarning = true;
    }
    else if (loudestPrevious <= signalThreshold)
    {
        lowVarianceCount = 0;

        if (++noSignalCount == noSignalChecks)
        {
            noSignalWarning = true;
            noSignalCount = 0;
        }
    }
    else
    {
        reset();
    }
}

bool LearnSignalCheck::isTooLow (const Levels& gatedLevels) noexcept
{
    return *std::max_element (gatedLevels.begin(), gatedLevels.end()) < signalThreshold;
}
