#pragma once

#include "dsp/core/LevelMaths.h"

#include <cmath>
#include <functional>
#include <vector>

namespace curvetest
{
// Levels from -60 dB to +60 dB relative to the threshold, linear.
inline std::vector<double> levelSweep (double stepDecibels = 0.05)
{
    std::vector<double> levels;

    for (double db = -60.0; db <= 60.0; db += stepDecibels)
        levels.push_back (decibelsToGain (db));

    return levels;
}

// Checks that a curve is continuous with a continuous slope at a join: the curve on either side
// is extrapolated linearly to the join, and the two lines must agree in value and slope up to
// what the curvature allows over the step.
struct JoinCheck
{
    double valueJump;
    double slopeJump;
};

inline JoinCheck checkJoin (const std::function<double (double)>& curve, double at, double step = 1e-6)
{
    const double left1 = curve (at - step), left2 = curve (at - 2.0 * step);
    const double right1 = curve (at + step), right2 = curve (at + 2.0 * step);
    const double leftSlope = (left1 - left2) / step;
    const double rightSlope = (right2 - right1) / step;
    const double leftValue = left1 + leftSlope * step;
    const double rightValue = right1 - rightSlope * step;
    return { std::abs (rightValue - leftValue), std::abs (rightSlope - leftSlope) };
}
} // namespace curvetest
