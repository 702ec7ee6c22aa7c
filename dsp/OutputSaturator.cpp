#include "dsp/OutputSaturator.h"

#include "dsp/LevelMaths.h"

#include <cmath>

namespace
{
constexpr double pi = 3.141592653589793;

// tanh (1) and the slope of the straight lines that continue the curve beyond +-1.
constexpr double kneeValue = 0.7615941559574054;
constexpr double outerSlope = 0.4199743416363573;

const double headroom = decibelsToGain (-18.0);

// The [7/6] Pade form of tanh within +-1, straight lines outside.
double shape (double y) noexcept
{
    if (y > 1.0)
        return kneeValue + outerSlope * (y - 1.0);

    if (y < -1.0)
        return -kneeValue + outerSlope * (y + 1.0);

    const double y2 = y * y, y4 = y2 * y2, y6 = y4 * y2;
    return y * (y6 + 378.0 * y4 + 17325.0 * y2 + 135135.0) / (28.0 * y6 + 3150.0 * y4 + 62370.0 * y2 + 135135.0);
}

// The slope from the curve's value, as tanh' = 1 - tanh^2 (outer lines: their own slope).
double slope (double y, double shaped) noexcept
{
    return std::abs (y) > 1.0 ? outerSlope : 1.0 - shaped * shaped;
}
} // namespace

void OutputSaturator::design (double normalisedFrequency) noexcept
{
    setCorner (normalisedFrequency);
    reset();
}

void OutputSaturator::setCorner (double normalisedFrequency) noexcept
{
    a = 0.5 / std::tan (pi * normalisedFrequency);
    w = a + 0.5;
}

double OutputSaturator::process (double x) noexcept
{
    // Solve y + a (s (y) - s (y[-1])) = u with a fixed three Newton steps from the last solution.
    const double u = x / headroom;
    double y = statePrevious;

    for (int step = 0; step < 3; ++step)
    {
        const double s = shape (y);
        y -= (y + a * (s - shapedPrevious) - u) / (1.0 + a * slope (y, s));
    }

    const double v = shape (y);
    const double output = (v - shapedPrevious) * w * headroom;

    // A fourth step refines the state the next sample starts from.
    statePrevious = y - (y + a * (v - shapedPrevious) - u) / (1.0 + a * slope (y, v));
    shapedPrevious = v;
    return output;
}
