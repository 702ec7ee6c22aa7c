/*
 * Turns frequencies into points on the unit circle and does the complex arithmetic for evaluating
 * filter responses there. build stores one phasor per frequency, and rescaled derives another grid
 * from those phasors alone, without the original frequencies.
 */
#include "dsp/filters/FrequencyGrid.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
constexpr double twoPi = 6.283185307179586;
}

Complex divideComplex (Complex numerator, Complex divisor) noexcept
{
    const double a = numerator.real(), b = numerator.imag();
    const double c = divisor.real(), d = divisor.imag();

    if (std::isnan (c) || std::isnan (d) || (c == 0.0 && d == 0.0))
    {
        const double nan = std::numeric_limits<double>::quiet_NaN();
        return { nan, nan };
    }

    // Dividing by the larger part keeps the ratio within -1 .. 1 and avoids squaring c and d,
    // which could overflow. For (1 + 2j) / (3 + 4j) the ratio is 0.75 and the scale 6.25, giving
    // 0.44 + 0.08j.
    if (std::abs (c) >= std::abs (d))
    {
        const double ratio = d / c;
        const double scale = c + d * ratio;
        return { (a + b * ratio) / scale, (b - a * ratio) / scale };
    }

    const double ratio = c / d;
    const double scale = c * ratio + d;
    return { (a * ratio + b) / scale, (b * ratio - a) / scale };
}

Complex phasorAt (double x) noexcept
{
    const double angle = twoPi * x;
    return { std::cos (angle), -std::sin (angle) };
}

Complex rescalePhasor (Complex phasor, double ratio) noexcept
{
    // For x = 0.1 the angle is -0.2 pi; a ratio of 4 makes it -0.8 pi, the point of x = 0.4.
    return std::polar (std::abs (phasor), std::arg (phasor) * ratio);
}

void FrequencyGrid::build (const double* frequencies, int count, double rate)
{
    // A negative count empties the grid.
    phasors.resize ((size_t) std::max (count, 0));

    for (size_t k = 0; k < phasors.size(); ++k)
        phasors[k] = phasorAt (std::min (frequencies[k] / rate, 0.5));
}

FrequencyGrid FrequencyGrid::rescaled (double ratio) const
{
    FrequencyGrid grid;
    grid.phasors.reserve (phasors.size());

    for (const auto& p : phasors)
        grid.phasors.push_back (rescalePhasor (p, ratio));

    return grid;
}

void multiplyResponses (std::vector<Complex>& out, const std::vector<Complex>& factors) noexcept
{
    // Entries of out beyond the shorter length keep their values.
    const size_t count = std::min (out.size(), factors.size());

    for (size_t k = 0; k < count; ++k)
        out[k] *= factors[k];
}
