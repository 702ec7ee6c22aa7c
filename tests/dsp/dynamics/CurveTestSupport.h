#pragma once

#include "dsp/core/LevelMaths.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <limits>
#include <random>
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

// Levels every 0.37 dB from fromDecibels to toDecibels, exactly on each of a curve's joins and an
// ulp either side, and values a detector never gives but a curve must survive; shuffled, so that
// neighbouring lanes lie on different pieces.
inline std::vector<double> levelsOnEveryPiece (std::initializer_list<double> joins, double fromDecibels,
                                               double toDecibels)
{
    std::vector<double> levels { 0.0,
                                 -0.0,
                                 std::numeric_limits<double>::denorm_min(),
                                 1.0e-310,
                                 -0.5,
                                 1.0e300,
                                 std::numeric_limits<double>::max(),
                                 HUGE_VAL,
                                 -HUGE_VAL,
                                 std::numeric_limits<double>::quiet_NaN() };

    for (double decibels = fromDecibels; decibels <= toDecibels; decibels += 0.37)
        levels.push_back (decibelsToGain (decibels));

    for (const double join : joins)
        for (const double x : { std::nextafter (join, 0.0), join, std::nextafter (join, HUGE_VAL) })
            levels.push_back (x);

    std::shuffle (levels.begin(), levels.end(), std::mt19937 (7));
    return levels;
}

// The same bits (any NaN for a NaN).
inline bool sameGain (double actual, double expected)
{
    return std::isnan (expected) ? std::isnan (actual) : std::memcmp (&actual, &expected, sizeof actual) == 0;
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
