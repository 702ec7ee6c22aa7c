/*
 * Counts levels in bins and derives the statistics from the counts. Each level enters the running
 * sum as its bin's power from a shared table, so sum and counts agree. The percentile and the
 * gated mean both set a gate relative to the plain mean and look only at the bins from there up.
 */
#include "dsp/analysis/LevelHistogram.h"

#include "dsp/core/LevelMaths.h"

#include <algorithm>
#include <cmath>

namespace
{
// One table for every histogram of the process; built on first use, thread-safely.
const std::array<double, LevelHistogram::binCount>& powerTable() noexcept
{
    static const auto table = [] {
        std::array<double, LevelHistogram::binCount> t {};

        // Doubled because decibelsToGain gives an amplitude gain and the table holds powers.
        for (int i = 0; i < LevelHistogram::binCount; ++i)
            t[size_t (i)] = decibelsToGain ((i / 10.0 - 60.0) * 2.0);

        return t;
    }();

    return table;
}

int nearestBin (double levelDb) noexcept
{
    // Half a bin is added before flooring: -20.03 dB gives floor (400.2) = 400, the bin of -20 dB.
    const double position = std::floor ((levelDb + 60.0) * 10.0 + 0.5);
    return int (std::clamp (position, 0.0, double (LevelHistogram::binCount - 1)));
}
} // namespace

double LevelHistogram::binPower (int bin) noexcept
{
    return powerTable()[size_t (bin)];
}

void LevelHistogram::reset() noexcept
{
    count.fill (0);
    total = 0;
    powerSum = 0.0;
}

void LevelHistogram::addLevel (double levelDb) noexcept
{
    if (! (levelDb >= -60.0))
        return;

    const int bin = nearestBin (std::min (levelDb, 60.0));
    count[size_t (bin)] += 1;
    total += 1;
    powerSum += binPower (bin);
}

void LevelHistogram::addPower (double power) noexcept
{
    if (! (power >= gainMinus120Db))
        return;

    addLevel (10.0 * std::log10 (power));
}

double LevelHistogram::meanLevel() const noexcept
{
    return 10.0 * std::log10 (powerSum / total);
}

double LevelHistogram::percentile95() const noexcept
{
    if (total == 0)
        return -200.0;

    const int gate = nearestBin (meanLevel() - 20.0);

    // 64-bit: 95 times a 32-bit count overflows 32 bits after about 22.6 million frames.
    std::int64_t above = 0;

    for (int i = gate; i < binCount; ++i)
        above += count[size_t (i)];

    const std::int64_t target = above * 95 / 100;
    std::int64_t below = 0;

    for (int i = gate; i < binCount; ++i)
    {
        const std::int64_t next = below + count[size_t (i)];

        // The target counts frames from 0: of 10 gated frames it is 9, the tenth from below. An
        // empty bin has below == next and cannot match.
        if (below <= target && target < next)
            return i / 10.0 - 60.0;

        below = next;
    }

    return -200.0;
}

double LevelHistogram::gatedMean() const noexcept
{
    if (total == 0)
        return -200.0;

    // One frame at 0 dB and one at -30 dB average -3 dB, so the gate is -13 dB, only the first
    // remains and the result is 0 dB.
    const int gate = nearestBin (meanLevel() - 10.0);
    std::int64_t frames = 0;
    double powers = 0.0;

    for (int i = gate; i < binCount; ++i)
    {
        frames += count[size_t (i)];
        powers += count[size_t (i)] * binPower (i);
    }

    return frames > 0 ? 10.0 * std::log10 (powers / double (frames)) : -200.0;
}
