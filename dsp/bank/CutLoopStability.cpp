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

// Polynomials in s as coefficient arrays, coefficient k of s^k. Degrees are template arguments,
// so that the compiler lays every loop out in full: the arithmetic, and the order of every sum,
// are those of the plain loops written here.
using Coefficients = std::array<double, maximumDegree + 1>;

// A quadratic p0 + p1 z^-1 + p2 z^-2 with its roots in z scaled by 1 / stableRadius, times
// (1 + s)^2 after z^-1 = (1 - s) / (1 + s).
std::array<double, 3> toSPlane (double p0, double p1, double p2) noexcept
{
    const double q1 = p1 / stableRadius;
    const double q2 = p2 / stableRadius / stableRadius;
    return { p0 + q1 + q2, 2.0 * (p0 - q2), p0 - q1 + q2 };
}

// p = a b for degrees Da and Db, each coefficient summed from 0 over rising powers of a.
template <int Da, int Db>
void multiply (const double* a, const double* b, double* p) noexcept
{
    for (int k = 0; k <= Da + Db; ++k)
        p[k] = 0.0;

    for (int i = 0; i <= Da; ++i)
        for (int j = 0; j <= Db; ++j)
            p[i + j] += a[i] * b[j];
}

// What the bands' sections alone decide: D = P + sum of c_b Q_b, with P the product of all A and
// Q_b = B_b times the other A, each of degree 2 count.
struct LoopPolynomials
{
    Coefficients P {};
    std::array<Coefficients, maximumCutLoopBands> Q {};
    int count = 0;
};

// The products of the A before and after each band, and from them P and the Q.
template <int N>
struct LoopProducts
{
    std::array<std::array<double, 3>, N> A, B;
    std::array<Coefficients, N + 1> before, after; // degrees 2b and 2 (N - b)
    LoopPolynomials& out;

    template <int b>
    void makeBefore() noexcept
    {
        if constexpr (b < N)
        {
            multiply<2 * b, 2> (before[b].data(), A[b].data(), before[b + 1].data());
            makeBefore<b + 1>();
        }
    }

    template <int b>
    void makeAfter() noexcept
    {
        if constexpr (b > 0)
        {
            multiply<2 * (N - b), 2> (after[b].data(), A[b - 1].data(), after[b - 1].data());
            makeAfter<b - 1>();
        }
    }

    template <int b>
    void makeQ() noexcept
    {
        if constexpr (b < N)
        {
            std::array<double, 2 * b + 3> withB;
            multiply<2 * b, 2> (before[b].data(), B[b].data(), withB.data());
            multiply<2 * b + 2, 2 * (N - b - 1)> (withB.data(), after[b + 1].data(), out.Q[b].data());
            makeQ<b + 1>();
        }
    }
};

template <int N>
void makeLoopPolynomials (const CutLoopBand* bands, LoopPolynomials& out) noexcept
{
    LoopProducts<N> products { {}, {}, {}, {}, out };

    for (int b = 0; b < N; ++b)
    {
        products.A[(size_t) b] = toSPlane (1.0, -bands[b].A1, -bands[b].A2);
        products.B[(size_t) b] = toSPlane (bands[b].b0, bands[b].b1, bands[b].b2);
    }

    products.before[0][0] = 1.0;
    products.after[N][0] = 1.0;
    products.template makeBefore<0>();
    products.template makeAfter<N>();
    products.template makeQ<0>();
    out.P = products.before[N];
    out.count = N;
}

// For 1 to maximumCutLoopBands bands.
LoopPolynomials loopPolynomials (const CutLoopBand* bands, int count) noexcept
{
    LoopPolynomials loop;

    switch (count)
    {
        case 1:
            makeLoopPolynomials<1> (bands, loop);
            break;
        case 2:
            makeLoopPolynomials<2> (bands, loop);
            break;
        case 3:
            makeLoopPolynomials<3> (bands, loop);
            break;
        case 4:
            makeLoopPolynomials<4> (bands, loop);
            break;
        case 5:
            makeLoopPolynomials<5> (bands, loop);
            break;
        default:
            makeLoopPolynomials<6> (bands, loop);
            break;
    }

    return loop;
}

// Routh's test on V polynomials of degree n at once: whether all roots of each lie in the open
// left half-plane. Needs every leading entry of the Routh table positive, which also rules out a
// vanishing top coefficient (a root that went to infinity, that is to z^-1 = -1). The V tables
// are independent; they run side by side so that their divisions overlap, and a polynomial that
// fails early runs on with its answer kept.
template <int n, int V>
bool areAllHurwitz (const std::array<std::array<double, V>, n + 1>& p) noexcept
{
    bool passes = true;

    for (int k = 0; k <= n; ++k)
        for (int v = 0; v < V; ++v)
            passes = passes && p[k][v] > 0.0;

    if (! passes)
        return false;

    // Two rows of the table: the even and the odd powers from the top down.
    constexpr int width = n / 2 + 2;
    std::array<std::array<double, V>, width> upper {}, lower {};

    for (int k = n, j = 0; k >= 0; k -= 2, ++j)
        upper[j] = p[k];

    for (int k = n - 1, j = 0; k >= 0; k -= 2, ++j)
        lower[j] = p[k];

    std::array<bool, V> failed {};

    for (int row = 1; row <= n; ++row)
    {
        std::array<double, V> ratio;

        for (int v = 0; v < V; ++v)
        {
            failed[v] = failed[v] || ! (lower[0][v] > 0.0);
            ratio[v] = upper[0][v] / lower[0][v];
        }

        std::array<std::array<double, V>, width> next {};

        for (int j = 0; j + 1 < width; ++j)
            for (int v = 0; v < V; ++v)
                next[j][v] = upper[j + 1][v] - ratio[v] * lower[j + 1][v];

        upper = lower;
        lower = next;
    }

    for (int v = 0; v < V; ++v)
        if (failed[v])
            return false;

    return true;
}

// Whether D is stable for every factor in the bands' ranges, the bands' sections being those the
// polynomials were made from.
template <int N>
bool isFamilyStable (const LoopPolynomials& loop, const CutLoopBand* bands) noexcept
{
    constexpr int n = 2 * N;
    Coefficients lowest = loop.P, highest = loop.P;

    for (int b = 0; b < N; ++b)
    {
        const Coefficients& Q = loop.Q[(size_t) b];
        const double low = bands[b].lowestFactor, high = bands[b].highestFactor;

        for (int k = 0; k <= n; ++k)
        {
            const double atLow = low * Q[(size_t) k], atHigh = high * Q[(size_t) k];
            lowest[(size_t) k] += std::min (atLow, atHigh);
            highest[(size_t) k] += std::max (atLow, atHigh);
        }
    }

    // A single point needs one test; a box needs Kharitonov's four, whose coefficients take
    // their lowest or highest value in the pattern low low high high, shifted by one each.
    if (lowest == highest)
    {
        std::array<std::array<double, 1>, n + 1> point;

        for (int k = 0; k <= n; ++k)
            point[k][0] = lowest[(size_t) k];

        return areAllHurwitz<n, 1> (point);
    }

    static constexpr int patterns[4][4] = { { 0, 0, 1, 1 }, { 1, 1, 0, 0 }, { 0, 1, 1, 0 }, { 1, 0, 0, 1 } };
    std::array<std::array<double, 4>, n + 1> vertices;

    for (int k = 0; k <= n; ++k)
        for (int v = 0; v < 4; ++v)
            vertices[k][v] = patterns[v][k % 4] != 0 ? highest[(size_t) k] : lowest[(size_t) k];

    return areAllHurwitz<n, 4> (vertices);
}

bool isFamilyStable (const LoopPolynomials& loop, const CutLoopBand* bands) noexcept
{
    switch (loop.count)
    {
        case 1:
            return isFamilyStable<1> (loop, bands);
        case 2:
            return isFamilyStable<2> (loop, bands);
        case 3:
            return isFamilyStable<3> (loop, bands);
        case 4:
            return isFamilyStable<4> (loop, bands);
        case 5:
            return isFamilyStable<5> (loop, bands);
        default:
            return isFamilyStable<6> (loop, bands);
    }
}

bool isFinite (const CutLoopBand& band) noexcept
{
    for (const double value : { band.b0, band.b1, band.b2, band.A1, band.A2, band.lowestFactor, band.highestFactor })
        if (! std::isfinite (value))
            return false;

    return true;
}

bool allFinite (const CutLoopBand* bands, int count) noexcept
{
    for (int b = 0; b < count; ++b)
        if (! isFinite (bands[b]))
            return false;

    return true;
}
} // namespace

bool isCutLoopStable (const CutLoopBand* bands, int count) noexcept
{
    if (count <= 0)
        return true;

    // A gain or coefficient that is not a finite number makes no loop worth keeping.
    if (count > maximumCutLoopBands || ! allFinite (bands, count))
        return false;

    return isFamilyStable (loopPolynomials (bands, count), bands);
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

    // Neither the wider loop nor the loop itself passes.
    if (! allFinite (bands, count))
    {
        remember (bands, count, false);
        return false;
    }

    // The wider loop and the loop itself share their sections, so their polynomials are made
    // once: the answers are those of isCutLoopStable for each.
    const auto polynomials = loopPolynomials (bands, count);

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

        if (allFinite (wider.data(), count) && isFamilyStable (polynomials, wider.data()))
        {
            remember (wider.data(), count, true);
            return true;
        }
    }

    const bool answer = isFamilyStable (polynomials, bands);
    remember (bands, count, answer);
    return answer;
}

void CutLoopCheck::remember (const CutLoopBand* bands, int count, bool answer) noexcept
{
    lastAnswer = answer;
    lastCount = count;
    std::copy_n (bands, count, lastBands.begin());
}
