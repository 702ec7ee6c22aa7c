#include "dsp/bank/CutLoopStability.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace
{
// The roots must lie within this radius: poles closer to the unit circle would ring for longer
// than any session lasts, and rounding could push them across it. The band designs' own poles
// stay more than a thousand times further inside.
constexpr double stableRadius = 1.0 - 1.0e-9;

constexpr int maximumDegree = 2 * maximumCutLoopBands;

// A polynomial in s, coefficient k of s^k.
struct Polynomial
{
    std::array<double, maximumDegree + 1> c {};
    int degree = 0;
};

// A quadratic p0 + p1 z^-1 + p2 z^-2 with its roots in z scaled by 1 / stableRadius, times
// (1 + s)^2 after z^-1 = (1 - s) / (1 + s).
Polynomial toSPlane (double p0, double p1, double p2) noexcept
{
    const double q1 = p1 / stableRadius;
    const double q2 = p2 / stableRadius / stableRadius;

    Polynomial p;
    p.degree = 2;
    p.c[0] = p0 + q1 + q2;
    p.c[1] = 2.0 * (p0 - q2);
    p.c[2] = p0 - q1 + q2;
    return p;
}

Polynomial multiply (const Polynomial& a, const Polynomial& b) noexcept
{
    Polynomial p;
    p.degree = a.degree + b.degree;

    for (int i = 0; i <= a.degree; ++i)
        for (int j = 0; j <= b.degree; ++j)
            p.c[(size_t) (i + j)] += a.c[(size_t) i] * b.c[(size_t) j];

    return p;
}

// Routh's test: all roots of a0 + a1 s + ... + an s^n in the open left half-plane. Needs
// every leading entry of the Routh table positive, which also rules out a vanishing top
// coefficient (a root that went to infinity, that is to z^-1 = -1).
bool isHurwitz (const Polynomial& p) noexcept
{
    const int n = p.degree;

    for (int k = 0; k <= n; ++k)
        if (! (p.c[(size_t) k] > 0.0))
            return false;

    // Two rows of the table: the even and the odd powers from the top down.
    std::array<double, maximumDegree / 2 + 2> upper {}, lower {};

    for (int k = n, j = 0; k >= 0; k -= 2, ++j)
        upper[(size_t) j] = p.c[(size_t) k];

    for (int k = n - 1, j = 0; k >= 0; k -= 2, ++j)
        lower[(size_t) j] = p.c[(size_t) k];

    for (int row = 1; row <= n; ++row)
    {
        if (! (lower[0] > 0.0))
            return false;

        std::array<double, maximumDegree / 2 + 2> next {};
        const double ratio = upper[0] / lower[0];

        for (size_t j = 0; j + 1 < next.size(); ++j)
            next[j] = upper[j + 1] - ratio * lower[j + 1];

        upper = lower;
        lower = next;
    }

    return true;
}
} // namespace

bool isCutLoopStable (const CutLoopBand* bands, int count) noexcept
{
    if (count <= 0)
        return true;

    if (count > maximumCutLoopBands)
        return false;

    std::array<Polynomial, maximumCutLoopBands> A, B;

    for (int b = 0; b < count; ++b)
    {
        const auto& band = bands[b];

        // A gain or coefficient that is not a finite number makes no loop worth keeping.
        for (const double value :
             { band.b0, band.b1, band.b2, band.A1, band.A2, band.lowestFactor, band.highestFactor })
            if (! std::isfinite (value))
                return false;
        A[(size_t) b] = toSPlane (1.0, -band.A1, -band.A2);
        B[(size_t) b] = toSPlane (band.b0, band.b1, band.b2);
    }

    // D = P + sum of c_b Q_b, with P the product of all A and Q_b = B_b times the other A, from
    // the products of the A before and after b.
    std::array<Polynomial, maximumCutLoopBands + 1> before, after;
    before[0].c[0] = 1.0;
    after[(size_t) count].c[0] = 1.0;

    for (int b = 0; b < count; ++b)
        before[(size_t) b + 1] = multiply (before[(size_t) b], A[(size_t) b]);

    for (int b = count; b > 0; --b)
        after[(size_t) b - 1] = multiply (after[(size_t) b], A[(size_t) b - 1]);

    const Polynomial& P = before[(size_t) count];
    Polynomial lowest = P, highest = P;

    for (int b = 0; b < count; ++b)
    {
        const Polynomial Q = multiply (multiply (before[(size_t) b], B[(size_t) b]), after[(size_t) b + 1]);
        const double low = bands[b].lowestFactor, high = bands[b].highestFactor;

        for (int k = 0; k <= Q.degree; ++k)
        {
            const double atLow = low * Q.c[(size_t) k], atHigh = high * Q.c[(size_t) k];
            lowest.c[(size_t) k] += std::min (atLow, atHigh);
            highest.c[(size_t) k] += std::max (atLow, atHigh);
        }
    }

    // A single point needs one test; a box needs Kharitonov's four, whose coefficients take
    // their lowest or highest value in the pattern low low high high, shifted by one each.
    if (lowest.c == highest.c)
        return isHurwitz (lowest);

    static constexpr int patterns[4][4] = { { 0, 0, 1, 1 }, { 1, 1, 0, 0 }, { 0, 1, 1, 0 }, { 1, 0, 0, 1 } };

    for (const auto& pattern : patterns)
    {
        Polynomial vertex;
        vertex.degree = P.degree;

        for (int k = 0; k <= P.degree; ++k)
            vertex.c[(size_t) k] = pattern[k % 4] != 0 ? highest.c[(size_t) k] : lowest.c[(size_t) k];

        if (! isHurwitz (vertex))
            return false;
    }

    return true;
}

bool CutLoopCheck::isKnown (const CutLoopBand* bands, int count, double slack) const noexcept
{
    if (count != lastCount)
        return false;

    for (int b = 0; b < count; ++b)
    {
        const auto& x = bands[b];
        const auto& y = lastBands[(size_t) b];

        if (x.b0 != y.b0 || x.b1 != y.b1 || x.b2 != y.b2 || x.A1 != y.A1 || x.A2 != y.A2)
            return false;

        const double margin =
            lastAnswer ? 0.0 : slack * (1.0 + std::max (std::abs (y.lowestFactor), std::abs (y.highestFactor)));

        if (! (x.lowestFactor >= y.lowestFactor - margin && x.highestFactor <= y.highestFactor + margin))
            return false;
    }

    return true;
}

bool CutLoopCheck::isStable (const CutLoopBand* bands, int count, double slack) noexcept
{
    if (isKnown (bands, count, slack))
        return lastAnswer;

    if (count < 1 || count > maximumCutLoopBands)
        return isCutLoopStable (bands, count);

    if (slack > 0.0)
    {
        std::array<CutLoopBand, maximumCutLoopBands> wider;
        std::copy_n (bands, count, wider.begin());

        for (int b = 0; b < count; ++b)
        {
            auto& band = wider[(size_t) b];
            const double margin =
                slack * (1.0 + std::max (std::abs (band.lowestFactor), std::abs (band.highestFactor)));
            band.lowestFactor -= margin;
            band.highestFactor += margin;
        }

        if (isCutLoopStable (wider.data(), count))
        {
            remember (wider.data(), count, true);
            return true;
        }
    }

    const bool answer = isCutLoopStable (bands, count);
    remember (bands, count, answer);
    return answer;
}

void CutLoopCheck::remember (const CutLoopBand* bands, int count, bool answer) noexcept
{
    lastAnswer = answer;
    lastCount = count;
    std::copy_n (bands, count, lastBands.begin());
}
