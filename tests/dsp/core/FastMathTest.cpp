#include "dsp/core/FastMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{
constexpr double bound = 1.0e-12;
constexpr double infinity = std::numeric_limits<double>::infinity();
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
constexpr double smallestNormal = std::numeric_limits<double>::min();
constexpr double largest = std::numeric_limits<double>::max();
constexpr double smallestSubnormal = std::numeric_limits<double>::denorm_min();

// The truth in extended precision, independent of the double library functions.
double relativeError (double value, long double truth)
{
    return (double) std::abs (((long double) value - truth) / truth);
}

// n points from low to high, both included, evenly spaced on a log scale when logarithmic.
std::vector<double> grid (double low, double high, int n, bool logarithmic)
{
    std::vector<double> points;

    for (int i = 0; i < n; ++i)
    {
        const double u = double (i) / (n - 1);
        points.push_back (logarithmic ? low * std::pow (high / low, u) : low + (high - low) * u);
    }

    points.back() = high;
    return points;
}

// The neighbours of x, a few ulps either side, where rounding and range edges hide.
std::vector<double> around (double x)
{
    std::vector<double> points { x };
    double below = x, above = x;

    for (int i = 0; i < 4; ++i)
    {
        below = std::nextafter (below, -infinity);
        above = std::nextafter (above, infinity);
        points.push_back (below);
        points.push_back (above);
    }

    return points;
}

// Same value as the library gives, NaN matching NaN.
bool sameAs (double value, double truth)
{
    return (std::isnan (value) && std::isnan (truth))
           || (value == truth && std::signbit (value) == std::signbit (truth));
}
} // namespace

TEST (FastMath, LogStaysWithinTheBoundOverEveryBinadeAndNearOne)
{
    double worst = 0.0;
    std::vector<double> points = grid (1.0e-6, 1.0e6, 400001, true);

    // Every binade of the normal range, at mantissas across [1, 2) and either side of sqrt 2.
    for (int e = -1022; e <= 1023; ++e)
        for (const double m :
             { 1.0, 1.0 + 1e-9, 1.1, 1.25, 1.4142135623730949, 1.4142135623730951, 1.5, 1.75, 1.9999999999 })
            points.push_back (std::ldexp (m, e));

    for (const double edge : { 1.0, 0.5, 2.0, smallestNormal, largest, 0.7071067811865476 })
        for (const double x : around (edge))
            if (x >= smallestNormal && x <= largest)
                points.push_back (x);

    for (const double x : points)
    {
        const long double truth = std::log ((long double) x);

        if (truth != 0.0L)
            worst = std::max (worst, relativeError (fastMath::fastLog (x), truth));
        else
            EXPECT_EQ (fastMath::fastLog (x), 0.0);
    }

    EXPECT_LE (worst, bound);
    RecordProperty ("worstRelativeError", std::to_string (worst));
}

TEST (FastMath, ExpStaysWithinTheBoundOverItsWholeFastRange)
{
    double worst = 0.0;
    std::vector<double> points = grid (-708.0, 708.0, 2000001, false);

    for (const double y : grid (1.0e-300, 1.0, 2001, true))
    {
        points.push_back (y);
        points.push_back (-y);
    }

    // Where the reduction's integer changes and at the range's edges.
    for (int k = -1021; k <= 1021; ++k)
        for (const double x : around ((k + 0.5) * 0.6931471805599453))
            points.push_back (x);

    for (const double edge : { -708.0, 708.0, 0.0 })
        for (const double y : around (edge))
            points.push_back (y);

    for (const double y : points)
        worst = std::max (worst, relativeError (fastMath::fastExp (y), std::exp ((long double) y)));

    EXPECT_LE (worst, bound);
    EXPECT_EQ (fastMath::fastExp (0.0), 1.0);
}

// The power laws a^(R - 1) of the "Below T" curve: exponents from -0.5 to 10 (ratios 0.5 to 11)
// over levels from -80 dB to unity, then a wider field of bases and exponents.
TEST (FastMath, PowStaysWithinTheBoundForTheCurvesExponentsAndBeyond)
{
    double worst = 0.0;

    for (const double p : grid (-0.5, 10.0, 1051, false))
        for (const double x : grid (1.0e-4, 1.0, 4001, true))
            worst =
                std::max (worst, relativeError (fastMath::fastPow (x, p), std::pow ((long double) x, (long double) p)));

    for (const double p : grid (-40.0, 40.0, 801, false))
        for (const double x : grid (1.0e-7, 1.0e7, 2001, true))
        {
            const long double truth = std::pow ((long double) x, (long double) p);

            // Normal results only: subnormal ones have fewer digits than the bound asks for.
            if (truth >= (long double) smallestNormal && truth <= (long double) largest)
                worst = std::max (worst, relativeError (fastMath::fastPow (x, p), truth));
        }

    EXPECT_LE (worst, bound);
    EXPECT_EQ (fastMath::fastPow (1.0, 7.3), 1.0);
    EXPECT_EQ (fastMath::fastPow (0.3, 0.0), 1.0);
}

// Zeros, subnormals, negatives, infinities and NaNs, and results that overflow or are
// subnormal, come out exactly as the library gives them.
TEST (FastMath, SpecialValuesBehaveAsTheLibrarys)
{
    const double specials[] = { 0.0,  -0.0, smallestSubnormal, 1.0e-310,  -1.0e-310,  smallestNormal,
                                -1.0, -2.5, infinity,          -infinity, notANumber, largest,
                                1.0,  0.5,  1.0e-300,          1.0e300 };

    for (const double x : specials)
    {
        if (! (x >= smallestNormal && x <= largest))
        {
            EXPECT_TRUE (sameAs (fastMath::fastLog (x), std::log (x))) << x;
        }
    }

    for (const double y :
         { 709.0, 709.78, 710.0, -709.0, -720.0, -745.0, -746.0, infinity, -infinity, notANumber, 1.0e308 })
        EXPECT_TRUE (sameAs (fastMath::fastExp (y), std::exp (y))) << y;

    const double exponents[] = { 0.0, -0.0, 1.0, 2.5, -0.5, -3.0, 1.0e300, -1.0e300, infinity, -infinity, notANumber };

    for (const double x : specials)
        for (const double p : exponents)
        {
            if (! (x >= smallestNormal && x <= largest && std::abs (p) <= largest))
            {
                EXPECT_TRUE (sameAs (fastMath::fastPow (x, p), std::pow (x, p))) << x << " ^ " << p;
            }
        }

    // Finite, normal arguments whose result overflows or underflows.
    EXPECT_EQ (fastMath::fastPow (1.0e-300, 2.0), 0.0);
    EXPECT_EQ (fastMath::fastPow (1.0e300, 2.0), infinity);
    EXPECT_EQ (fastMath::fastPow (1.0e-300, -2.0), infinity);
    EXPECT_TRUE (sameAs (fastMath::fastPow (1.0e-160, 2.0), std::exp (2.0 * fastMath::fastLog (1.0e-160))));
}
