#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// Distribution of frame levels in one analysis band, on a 0.1 dB grid from -60 dB to
// +60 dB: bin i holds the levels nearest to (i / 10 - 60) dB. Besides the counts it keeps
// the sum of the bins' powers, so the mean level needs no second pass.
class LevelHistogram
{
public:
    static constexpr int binCount = 1201;

    LevelHistogram() = default;

    void reset() noexcept;

    // Levels below -60 dB (and NaN) are ignored; levels above +60 dB count in the top bin.
    void addLevel (double levelDb) noexcept;

    // Powers below gainMinus120Db (and NaN) are ignored; others count as their level.
    void addPower (double power) noexcept;

    std::int32_t getTotal() const noexcept { return total; }
    std::int32_t getCount (int bin) const noexcept { return count[std::size_t (bin)]; }

    // 10 log10 (powerSum / total); only meaningful while total > 0.
    double meanLevel() const noexcept;

    // The level below which 95 % of the frames at or above (mean - 20 dB) lie;
    // -200 when nothing was counted.
    double percentile95() const noexcept;

    // The mean power of the frames at or above (mean - 10 dB), in dB; -200 when nothing
    // was counted.
    double gatedMean() const noexcept;

    // The power of bin i: 10^((i / 10 - 60) / 10).
    static double binPower (int bin) noexcept;

private:
    std::array<std::int32_t, binCount> count {};
    std::int32_t total = 0;
    double powerSum = 0.0;
};
