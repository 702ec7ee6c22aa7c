#pragma once

#include "dsp/filters/FrequencyGrid.h"

#include <vector>

// One display curve of an engine: the editor's frequencies, their evaluation grid at the rate the
// bank runs at, and the flags that tell the processor when the editor needs new values.
struct ResponseCurve
{
    std::vector<double> frequencies;
    FrequencyGrid grid;
    double gridRate = 0.0;

    // The curve must be computed again.
    bool staticDirty = false;

    // The threshold curve (drawn over curve 0's frequencies) must be computed again.
    bool liveRequested = false;

    // Takes a new list and builds the grid at rate.
    void setFrequencies (const double* newFrequencies, int count, double rate)
    {
        frequencies.assign (newFrequencies, newFrequencies + (count > 0 ? count : 0));
        rebuildGrid (rate);
    }

    // Rebuilds the grid only when the rate has changed since it was built.
    void followRate (double rate)
    {
        if (gridRate != rate)
            rebuildGrid (rate);
    }

    int size() const noexcept { return (int) frequencies.size(); }

private:
    void rebuildGrid (double rate)
    {
        gridRate = rate;
        grid.build (frequencies.data(), size(), rate);
    }
};
