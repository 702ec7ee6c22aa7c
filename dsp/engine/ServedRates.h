#pragma once

// The sample rates the engine is built for. Its analyser transform, learn capture, delay lines
// and filter designs are sized and checked for every rate hosts offer, up to 768 kHz; below
// 1 kHz the band frequencies and the detector's windows no longer fit a sample period. A rate
// outside the range (not finite, zero or negative included) is never given to the engine: the
// processor passes the audio through instead, and the file analysis refuses the file.
namespace servedRates
{
constexpr double lowest = 1000.0;
constexpr double highest = 768000.0;

// False for NaN and the infinities as well.
constexpr bool contains (double rate) noexcept
{
    return rate >= lowest && rate <= highest;
}
} // namespace servedRates
