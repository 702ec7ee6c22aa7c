#include "dsp/analysis/FrequencySmoothing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

TEST (FrequencySmoothing, BinsWhoseCutoffReachesHalfPassUnchanged)
{
    // Width 0.25: bins 1 and 2 have cutoffs 2 and 1 cycles per bin; bin 3 has 0.67.
    std::vector<double> powers { 5.0, 1.0, 7.0, 2.0, 9.0 };
    FrequencySmoothingCache cache;
    smoothAcrossFrequency (powers.data(), 8, 0.25, cache);

    EXPECT_EQ (powers[0], 5.0);
    EXPECT_EQ (powers[1], 1.0);
    EXPECT_EQ (powers[2], 7.0);
    EXPECT_EQ (powers[3], 2.0);
    EXPECT_EQ (powers[4], 9.0);
    EXPECT_EQ (cache.fftSize, 8);
    EXPECT_EQ (cache.width, 0.25);
}

// Forward and backward through the same low-pass: the smoothing has no phase, so a symmetric
// peak stays centred, and it spreads wider where the bins are higher (constant relative width).
TEST (FrequencySmoothing, IsZeroPhaseAndWidensWithFrequency)
{
    constexpr int size = 8192;
    const auto smoothedPeak = [] (int bin) {
        std::vector<double> powers (size / 2 + 1, 1.0);
        powers[(size_t) bin] = 1001.0;
        FrequencySmoothingCache cache;
        smoothAcrossFrequency (powers.data(), size, std::log (2.0) / 3.0, cache);
        return powers;
    };

    for (const int bin : { 300, 1200 })
    {
        const auto powers = smoothedPeak (bin);
        const auto peak = std::max_element (powers.begin() + 10, powers.end() - 10) - powers.begin();
        EXPECT_NEAR ((double) peak, bin, 1.0);
        EXPECT_GT (powers[(size_t) bin - 5], 1.0);
        EXPECT_GT (powers[(size_t) bin + 5], 1.0);
    }

    const auto low = smoothedPeak (300);
    const auto high = smoothedPeak (1200);
    EXPECT_GT (low[300], high[1200]); // the same energy spread over more bins
}
