#pragma once

#include <array>

// A 60-point logarithmic frequency grid with weights, for the weighted RMS level of a magnitude
// response over a logarithmic frequency axis. The band bank's automatic gain compensation uses
// a weighted grid, the side-chain normalisation of the band dynamics an unweighted one (1 / f).
class AutoGainGrid
{
public:
    static constexpr int size = 60;

    // Frequencies from lowest to highest (both positive, both included), in hertz. Weighted
    // grids weight each point by the analog loudness weighting's power.
    AutoGainGrid (double lowestFrequency, double highestFrequency, bool weighted) noexcept;

    // sqrt of the trapezoid integral of the values over the grid frequencies; entries at and
    // beyond count are taken as 0.
    double integrate (const double* values, int count) const noexcept;

    // The weighted RMS of the magnitudes (one per grid point; missing entries count as 0),
    // relative to the weights' own level: a flat magnitude of 1 gives exactly 1.
    double level (const double* magnitudes, int count) const noexcept;

    const std::array<double, size>& getFrequencies() const noexcept { return frequencies; }
    const std::array<double, size>& getWeights() const noexcept { return weights; }

private:
    std::array<double, size> frequencies {};
    std::array<double, size> weights {};
    double weightsLevel = 1.0;
};

// |H(j 2 pi f)| of the analog loudness weighting
// H(s) = 5.91797e9 s^2 / ((s + 129.4)^2 (s + 76655)): a second-order high-pass with a double
// pole at 129.4 rad/s and a first-order low-pass at 76655 rad/s.
double analogWeightingMagnitude (double frequency) noexcept;
