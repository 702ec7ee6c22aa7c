/*
 * Turns data points into a smooth curve in three steps: slopes are computed for a set of points,
 * then a segment is looked up and its cubic evaluated for a position. The functions keep no state,
 * and x must rise strictly because the secants divide by the distance of neighbours.
 */
#include "gui/editor/display/MonotoneSpline.h"

#include <algorithm>
#include <cmath>

void computeMonotoneSlopes (const double* x, const double* y, double* slopes, int n)
{
    if (n < 2)
        return;

    const auto secant = [x, y, n] (int i) {
        i = std::min (i, n - 2);
        return (y[i + 1] - y[i]) / (x[i + 1] - x[i]);
    };

    slopes[0] = secant (0);
    // secant limits its index to n - 2, so this is the last segment's slope.
    slopes[n - 1] = secant (n - 1);

    for (int i = 1; i < n - 1; ++i)
    {
        const double before = secant (i - 1);
        const double after = secant (i);
        slopes[i] = before * after < 0.0 ? 0.0 : (before + after) * 0.5;
    }

    // Pull each segment's tangents back into the region where its piece stays monotone.
    for (int i = 0; i < n - 1; ++i)
    {
        const double q = secant (i);

        if (q == 0.0)
        {
            slopes[i] = 0.0;
            slopes[i + 1] = 0.0;
            continue;
        }

        const double a = slopes[i] / q;
        const double b = slopes[i + 1] / q;
        const double radiusSquared = a * a + b * b;

        if (radiusSquared > 9.0)
        {
            // Scaling only shrinks the slopes, so segments already handled stay within the limit:
            // a = 3 and b = 4 give t = 0.6, then 1.8 and 2.4.
            const double t = 3.0 / std::sqrt (radiusSquared);
            slopes[i] = t * a * q;
            slopes[i + 1] = t * b * q;
        }
    }
}

int findSegment (const double* x, int n, double lx, int start)
{
    if (n < 2)
        return 0;

    // The search never steps back, so start must not lie right of the segment that holds lx.
    int k = std::clamp (start, 0, n - 2);

    while (k < n - 2 && lx >= x[k + 1])
        ++k;

    return k;
}

double evaluateMonotoneSpline (const double* x, const double* y, const double* slopes, int n, int k, double lx)
{
    if (n < 2)
        return 0.0;

    k = std::clamp (k, 0, n - 2);
    const double h = x[k + 1] - x[k];
    const double d = y[k + 1] - y[k];
    const double t = lx - x[k];
    const double mk = slopes[k];
    const double mk1 = slopes[k + 1];

    // t = 0 gives y[k] and t = h gives y[k + 1], so neighbouring pieces meet.
    return ((t / (h * h)) * ((mk + mk1 - 2.0 * d / h) * t - (2.0 * mk + mk1) * h + 3.0 * d) + mk) * t + y[k];
}
