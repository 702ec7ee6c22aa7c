#pragma once

#include <array>

// The level statistics of one analysis band in dB, in the order in which they travel together
// everywhere (the processor's band table, reference files, the controller's tables):
// long-term average, gated mean (the level that stands for the band wherever one level is
// shown or used) and the 95 % percentile.
struct BandStatistics
{
    static constexpr double floorLevel = -200.0;

    double average = floorLevel;
    double gated = floorLevel;
    double percentile = floorLevel;

    bool operator== (const BandStatistics& other) const noexcept
    {
        return average == other.average && gated == other.gated && percentile == other.percentile;
    }

    bool operator!= (const BandStatistics& other) const noexcept { return ! operator== (other); }
};

constexpr int analysisBandCount = 49;

// One BandStatistics per analysis band, in ascending frequency.
using BandTable = std::array<BandStatistics, analysisBandCount>;

// Every statistic of every band at one level.
inline BandTable makeLevelBandTable (double level) noexcept
{
    BandTable table;
    table.fill ({ level, level, level });
    return table;
}
