#pragma once

#include <cmath>

// Conversions between decibels and linear gain, through nepers. Header-only: the parameter
// model converts its decibel values with exactly the engine's arithmetic without linking it.

inline double decibelsToGain (double decibels) noexcept
{
    static const double nepersPerDecibel = std::log (10.0) * 0.05;
    return std::exp (decibels * nepersPerDecibel);
}

// No floor: a gain of 0 gives minus infinity, so callers clamp to their own floor first.
inline double gainToDecibels (double gain) noexcept
{
    static const double decibelsPerNeper = 20.0 / std::log (10.0);
    return std::log (gain) * decibelsPerNeper;
}
