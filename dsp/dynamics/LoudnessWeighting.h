#pragma once

#include <vector>

// One point of a curve: a frequency in hertz and a linear magnitude.
struct CurvePoint
{
    double frequency;
    double magnitude;
};

// The loudness weighting as a magnitude at a frequency in hertz: a +4 dB high shelf from about
// 1504 Hz (Q 0.7071) times a high-pass at about 38 Hz (Q 0.5), both digital sections at
// 192000 Hz. Safe to call from any thread.
double weightingMagnitude (double frequency) noexcept;

// The weighted level of a curve: sqrt of the trapezoid integral over frequency of
// (weighting x magnitude)^2 / f. Fewer than two points give 0.
double weightedCurveLevel (const std::vector<CurvePoint>& curve) noexcept;
