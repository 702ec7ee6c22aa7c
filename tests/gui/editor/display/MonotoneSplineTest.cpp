/*
 * Exercises the monotone cubic spline by worked cases and by seeded random data. Ascending x and
 * matching y go into computeMonotoneSlopes, which writes one tangent per point into an array the
 * caller supplies; evaluateMonotoneSpline then reads the same three arrays for a given piece
 * index, which findSegment can provide. Results are compared with a separate evaluation in basis
 * form, with the bounds set by neighbouring points, and with the values expected beyond the ends
 * and for fewer than two points.
 */
#include "gui/editor/display/MonotoneSpline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace
{
// The cubic Hermite piece written with its four basis functions, a second way to evaluate it.
double hermiteByBasis (double x0, double x1, double y0, double y1, double m0, double m1, double x)
{
    const double h = x1 - x0;
    // t is left unclamped, so an x outside the piece extends the same cubic: with x0 = 1, x1 = 2
    // and x = 0.5 it is -0.5. The test of the end pieces relies on this.
    const double t = (x - x0) / h;
    const double t2 = t * t, t3 = t2 * t;
    // Tangents are slopes per unit of x while the basis runs over t, hence the factor h on both
    // tangent terms.
    return (2 * t3 - 3 * t2 + 1) * y0 + (t3 - 2 * t2 + t) * h * m0 + (-2 * t3 + 3 * t2) * y1 + (t3 - t2) * h * m1;
}

TEST (MonotoneSpline, ASmallCaseByHand)
{
    // (ln 1, 0), (ln e, 1), (ln e^2, 1): secants 1 and 0.
    const double x[] = { std::log (1.0), std::log (std::exp (1.0)), std::log (std::exp (2.0)) };
    const double y[] = { 0.0, 1.0, 1.0 };
    double m[3] = {};
    computeMonotoneSlopes (x, y, m, 3);

    // The end tangents equal their only secant, 1 and 0. The middle one would be the mean 0.5, but
    // the flat second piece forces it to 0, or the curve would rise above 1 there.
    EXPECT_DOUBLE_EQ (m[0], 1.0);
    EXPECT_DOUBLE_EQ (m[1], 0.0);
    EXPECT_DOUBLE_EQ (m[2], 0.0);
    // At t = 0.5 the basis weights are 0.5, 0.125, 0.5 and -0.125, giving 0.5 * 0 + 0.125 * 1 +
    // 0.5 * 1 - 0 = 0.625.
    EXPECT_NEAR (evaluateMonotoneSpline (x, y, m, 3, 0, 0.5), 0.625, 1.0e-12);

    // Flat between equal values.
    for (const double at : { 1.0, 1.25, 1.5, 2.0 })
        EXPECT_NEAR (evaluateMonotoneSpline (x, y, m, 3, 1, at), 1.0, 1.0e-12);
}

TEST (MonotoneSpline, TangentsOutsideTheCircleArePulledOntoIt)
{
    // Secants 0.1 and 9.9: the mean slope 5 at the middle point is 50 times the first secant.
    const double x[] = { 0.0, 1.0, 2.0 };
    const double y[] = { 0.0, 0.1, 10.0 };
    double m[3] = {};
    computeMonotoneSlopes (x, y, m, 3);

    const double q = 0.1;
    // Tangents as multiples of the first secant. Before adjustment they are (1, 50), with squares
    // summing to 2501, far outside the circle of radius 3.
    const double a = m[0] / q, b = m[1] / q;
    EXPECT_NEAR (a * a + b * b, 9.0, 1.0e-9);

    // Direction kept: the unadjusted (1, 50) scaled by 3 / |(1, 50)|.
    const double t = 3.0 / std::sqrt (1.0 + 2500.0);
    // t is about 0.06, so a is about 0.06 and b about 2.9994. The second piece sees the reduced
    // middle tangent as 0.03 of its own secant and needs no further change.
    EXPECT_NEAR (a, t, 1.0e-12);
    EXPECT_NEAR (b, 50.0 * t, 1.0e-12);
}

TEST (MonotoneSpline, AgreesWithTheHermiteBasisAndStaysBetweenNeighbours)
{
    // A fixed seed makes a failure repeatable with the same standard library.
    std::mt19937 random (20240611);
    // Steps of at least 0.01 keep x strictly ascending, so no piece has zero width.
    std::uniform_real_distribution<double> step (0.01, 1.0);
    std::uniform_real_distribution<double> value (-30.0, 30.0);

    for (int trial = 0; trial < 50; ++trial)
    {
        // Counts run from 2 to 31; with 2 there is no inner point and both tangents are end
        // tangents.
        const int n = 2 + trial % 30;
        std::vector<double> x ((size_t) n), y ((size_t) n), m ((size_t) n);
        double at = std::log (9.0);

        // In every third trial the values at i = 1, 5, 9 and so on copy their predecessor. The
        // test i % 4 == 1 fails for i = 0, so y[i - 1] stays in range.
        for (int i = 0; i < n; ++i)
        {
            x[(size_t) i] = at;
            at += step (random);
            // Runs of equal values and extremes both occur.
            y[(size_t) i] = (trial % 3 == 0 && i % 4 == 1) ? y[(size_t) i - 1] : value (random);
        }

        computeMonotoneSlopes (x.data(), y.data(), m.data(), n);
        // Carried from sample to sample and across pieces, so each search is given the previous
        // answer.
        int k = 0;

        for (int i = 0; i < n - 1; ++i)
        {
            const auto ui = (size_t) i;
            const double low = std::min (y[ui], y[ui + 1]);
            const double high = std::max (y[ui], y[ui + 1]);

            for (int j = 0; j <= 20; ++j)
            {
                const double lx = x[ui] + (x[ui + 1] - x[ui]) * j / 20.0;
                // At a shared point the search may give the next piece instead of i. Both pieces
                // have the same value there, so the comparison with piece i still holds.
                k = findSegment (x.data(), n, lx, k);
                const double v = evaluateMonotoneSpline (x.data(), y.data(), m.data(), n, k, lx);
                const double expected = hermiteByBasis (x[ui], x[ui + 1], y[ui], y[ui + 1], m[ui], m[ui + 1], lx);

                EXPECT_NEAR (v, expected, 1.0e-9) << trial << " " << i << " " << j;
                // The property that sets this spline apart from an ordinary cubic one: no
                // overshoot past the two neighbouring values, apart from rounding.
                EXPECT_GE (v, low - 1.0e-9) << trial << " " << i << " " << j;
                EXPECT_LE (v, high + 1.0e-9) << trial << " " << i << " " << j;
            }
        }

        // A local extremum of the data has a flat tangent.
        for (int i = 1; i < n - 1; ++i)
        {
            const auto ui = (size_t) i;
            // The product is negative only where the secants have opposite signs. Where a
            // neighbour is equal it is zero, and the point is passed over here.
            if ((y[ui] - y[ui - 1]) * (y[ui + 1] - y[ui]) < 0.0)
            {
                EXPECT_EQ (m[ui], 0.0) << trial << " " << i;
            }
        }
    }
}

TEST (MonotoneSpline, TheEndPiecesAreExtended)
{
    const double x[] = { 1.0, 2.0, 3.0, 4.0 };
    const double y[] = { 0.0, 2.0, 3.0, 3.5 };
    double m[4] = {};
    computeMonotoneSlopes (x, y, m, 4);

    // Positions before the first point give piece 0 and those past the last give n - 2 = 2. A
    // position exactly on an inner point, such as 3.0, belongs to the piece on its right.
    EXPECT_EQ (findSegment (x, 4, 0.0, 0), 0);
    EXPECT_EQ (findSegment (x, 4, 2.5, 0), 1);
    EXPECT_EQ (findSegment (x, 4, 3.0, 0), 2);
    EXPECT_EQ (findSegment (x, 4, 9.0, 0), 2);

    EXPECT_NEAR (evaluateMonotoneSpline (x, y, m, 4, 0, 0.5), hermiteByBasis (1, 2, 0, 2, m[0], m[1], 0.5), 1.0e-12);
    // Piece index 7 does not exist with four points and is held to the last one, 2. There x = 5
    // means t = 2, a full piece width past the end.
    EXPECT_NEAR (evaluateMonotoneSpline (x, y, m, 4, 7, 5.0), hermiteByBasis (3, 4, 3, 3.5, m[2], m[3], 5.0), 1.0e-12);
}

TEST (MonotoneSpline, FewerThanTwoPointsGiveZero)
{
    const double x[] = { 2.0 };
    const double y[] = { 7.0 };
    double m[1] = { 123.0 };
    computeMonotoneSlopes (x, y, m, 1);
    // With one point the slope array is left untouched, so the caller's 123 survives.
    EXPECT_EQ (m[0], 123.0);
    // The result is 0 rather than the single point's 7, and with a count of 0 the null arrays are
    // not read.
    EXPECT_EQ (evaluateMonotoneSpline (x, y, m, 1, 0, 2.0), 0.0);
    EXPECT_EQ (evaluateMonotoneSpline (nullptr, nullptr, nullptr, 0, 0, 2.0), 0.0);
    EXPECT_EQ (findSegment (x, 1, 5.0, 3), 0);
}
} // namespace
