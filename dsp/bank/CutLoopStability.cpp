#include "dsp/bank/CutLoopStability.h"

#include "dsp/bank/CutLoopRouthAvx512.h"
#include "dsp/core/CpuFeatures.h"
#include "dsp/core/FrameLanes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <type_traits>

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
//
// Each coefficient is a frame: a mono frame for one loop, a stereo frame for two loops of as many
// bands side by side, one in each lane. The lanes never mix, so each loop's numbers are those it
// would have alone.
template <typename Frame>
using Coefficients = std::array<Frame, maximumDegree + 1>;

template <typename Frame>
using Quadratic = std::array<Frame, 3>;

// The loops in the lanes of a frame.
template <typename Frame>
struct Loops
{
    std::array<const CutLoopBand*, frameLaneCount<Frame>> bands;
};

// One value of band b in each loop.
template <typename Frame>
Frame valueOf (const Loops<Frame>& loops, int b, double CutLoopBand::*value) noexcept
{
    if constexpr (std::is_same_v<Frame, StereoFrame>)
        return StereoFrame { loops.bands[0][b].*value, loops.bands[1][b].*value };
    else
        return loops.bands[0][b].*value;
}

// A quadratic p0 + p1 z^-1 + p2 z^-2 with its roots in z scaled by 1 / stableRadius, times
// (1 + s)^2 after z^-1 = (1 - s) / (1 + s).
template <typename Frame>
Quadratic<Frame> toSPlane (Frame p0, Frame p1, Frame p2) noexcept
{
    const Frame q1 = p1 / stableRadius;
    const Frame q2 = p2 / stableRadius / stableRadius;
    return { p0 + q1 + q2, 2.0 * (p0 - q2), p0 - q1 + q2 };
}

// p = a b for degrees Da and Db, each coefficient summed from 0 over rising powers of a.
template <int Da, int Db, typename Frame>
void multiply (const Frame* a, const Frame* b, Frame* p) noexcept
{
    for (int k = 0; k <= Da + Db; ++k)
        p[k] = Frame {};

    for (int i = 0; i <= Da; ++i)
        for (int j = 0; j <= Db; ++j)
            p[i + j] += a[i] * b[j];
}

// What the bands' sections alone decide: D = P + sum of c_b Q_b, with P the product of all A and
// Q_b = B_b times the other A, each of degree 2 count. Only the coefficients up to that degree are
// written and read: the polynomials are made anew for every test, so they are not cleared first.
template <typename Frame>
struct LoopPolynomials
{
    Coefficients<Frame> P;
    std::array<Coefficients<Frame>, maximumCutLoopBands> Q;
    int count = 0;
};

// The products of the A before and after each band, and from them P and the Q.
template <int N, typename Frame>
struct LoopProducts
{
    std::array<Quadratic<Frame>, N> A, B;
    std::array<Coefficients<Frame>, N + 1> before, after; // degrees 2b and 2 (N - b)
    LoopPolynomials<Frame>& out;

    explicit LoopProducts (LoopPolynomials<Frame>& polynomials) noexcept : out (polynomials) {}

    template <int b>
    void makeBefore() noexcept
    {
        if constexpr (b < N)
        {
            multiply<2 * b, 2> (before[b].data(), A[b].data(), before[b + 1].data());
            makeBefore<b + 1>();
        }
    }

    // Down to the product after the first band: the product of all A is the last of before.
    template <int b>
    void makeAfter() noexcept
    {
        if constexpr (b > 1)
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
            std::array<Frame, 2 * b + 3> withB;
            multiply<2 * b, 2> (before[b].data(), B[b].data(), withB.data());
            multiply<2 * b + 2, 2 * (N - b - 1)> (withB.data(), after[b + 1].data(), out.Q[b].data());
            makeQ<b + 1>();
        }
    }
};

template <int N, typename Frame>
void makeLoopPolynomials (const Loops<Frame>& loops, LoopPolynomials<Frame>& out) noexcept
{
    LoopProducts<N, Frame> products (out);
    const Frame one = broadcastFrame<Frame> (1.0);

    for (int b = 0; b < N; ++b)
    {
        products.A[(size_t) b] =
            toSPlane (one, -valueOf (loops, b, &CutLoopBand::A1), -valueOf (loops, b, &CutLoopBand::A2));
        products.B[(size_t) b] = toSPlane (valueOf (loops, b, &CutLoopBand::b0), valueOf (loops, b, &CutLoopBand::b1),
                                           valueOf (loops, b, &CutLoopBand::b2));
    }

    products.before[0][0] = one;
    products.after[N][0] = one;
    products.template makeBefore<0>();
    products.template makeAfter<N>();
    products.template makeQ<0>();
    std::copy_n (products.before[N].begin(), 2 * N + 1, out.P.begin());
    out.count = N;
}

// For 1 to maximumCutLoopBands bands.
template <typename Frame>
LoopPolynomials<Frame> loopPolynomials (const Loops<Frame>& loops, int count) noexcept
{
    LoopPolynomials<Frame> loop;

    switch (count)
    {
        case 1:
            makeLoopPolynomials<1> (loops, loop);
            break;
        case 2:
            makeLoopPolynomials<2> (loops, loop);
            break;
        case 3:
            makeLoopPolynomials<3> (loops, loop);
            break;
        case 4:
            makeLoopPolynomials<4> (loops, loop);
            break;
        case 5:
            makeLoopPolynomials<5> (loops, loop);
            break;
        default:
            makeLoopPolynomials<6> (loops, loop);
            break;
    }

    return loop;
}

// Routh's test on V polynomials of degree n at once: per lane, whether all roots of each lie in
// the open left half-plane. Needs every leading entry of the Routh table positive, which also
// rules out a vanishing top coefficient (a root that went to infinity, that is to z^-1 = -1). The
// V tables are independent; they run side by side so that their divisions overlap, and a
// polynomial that fails early runs on with its answer kept.
template <int n, int V, typename Frame>
LaneMask<Frame> areAllHurwitz (const std::array<std::array<Frame, V>, n + 1>& p) noexcept
{
    const Frame zero {};
    LaneMask<Frame> passes = everyLane<Frame>();

    for (int k = 0; k <= n; ++k)
        for (int v = 0; v < V; ++v)
            passes = bothLanes (passes, p[k][v] > zero);

    if (! anyLane (passes))
        return passes;

    // Two rows of the table: the even and the odd powers from the top down.
    constexpr int width = n / 2 + 2;
    std::array<std::array<Frame, V>, width> upper {}, lower {};

    for (int k = n, j = 0; k >= 0; k -= 2, ++j)
        upper[j] = p[k];

    for (int k = n - 1, j = 0; k >= 0; k -= 2, ++j)
        lower[j] = p[k];

    for (int row = 1; row <= n; ++row)
    {
        std::array<Frame, V> ratio;

        for (int v = 0; v < V; ++v)
        {
            passes = bothLanes (passes, lower[0][v] > zero);
            ratio[v] = upper[0][v] / lower[0][v];
        }

        std::array<std::array<Frame, V>, width> next {};

        for (int j = 0; j + 1 < width; ++j)
            for (int v = 0; v < V; ++v)
                next[j][v] = upper[j + 1][v] - ratio[v] * lower[j + 1][v];

        upper = lower;
        lower = next;
    }

    return passes;
}

// Per lane, whether D is stable for every factor in the bands' ranges, the bands' sections being
// those the polynomials were made from.
template <int N, typename Frame>
LaneMask<Frame> isFamilyStable (const LoopPolynomials<Frame>& loop, const Loops<Frame>& loops) noexcept
{
    constexpr int n = 2 * N;
    std::array<Frame, n + 1> lowest, highest;

    for (int k = 0; k <= n; ++k)
        lowest[(size_t) k] = highest[(size_t) k] = loop.P[(size_t) k];

    for (int b = 0; b < N; ++b)
    {
        const Coefficients<Frame>& Q = loop.Q[(size_t) b];
        const Frame low = valueOf (loops, b, &CutLoopBand::lowestFactor);
        const Frame high = valueOf (loops, b, &CutLoopBand::highestFactor);

        // The smaller and the larger product as std::min and std::max choose them.
        for (int k = 0; k <= n; ++k)
        {
            const Frame atLow = low * Q[(size_t) k], atHigh = high * Q[(size_t) k];
            lowest[(size_t) k] += atHigh < atLow ? atHigh : atLow;
            highest[(size_t) k] += atLow < atHigh ? atHigh : atLow;
        }
    }

    // A single point needs one test; a box needs Kharitonov's four, whose coefficients take
    // their lowest or highest value in the pattern low low high high, shifted by one each. A
    // point among boxes takes the four too: its four are one polynomial, with one answer.
    LaneMask<Frame> point = everyLane<Frame>();

    for (int k = 0; k <= n; ++k)
        point = bothLanes (point, lowest[(size_t) k] == highest[(size_t) k]);

    if (allLanes (point))
    {
        std::array<std::array<Frame, 1>, n + 1> single;

        for (int k = 0; k <= n; ++k)
            single[k][0] = lowest[(size_t) k];

        return areAllHurwitz<n, 1> (single);
    }

    static constexpr int patterns[4][4] = { { 0, 0, 1, 1 }, { 1, 1, 0, 0 }, { 0, 1, 1, 0 }, { 1, 0, 0, 1 } };

    // Both lanes' four in one 512-bit vector per power, lane l's vertex v at 2 v + l, so that each
    // vertex's two lanes are one stereo frame.
    if constexpr (std::is_same_v<Frame, StereoFrame>)
    {
        if (kzv::dsp::cpuHasAvx512())
        {
            StereoFrame octets[n + 1][4];

            for (int k = 0; k <= n; ++k)
                for (int v = 0; v < 4; ++v)
                    octets[k][v] = patterns[v][k % 4] != 0 ? highest[(size_t) k] : lowest[(size_t) k];

            const int passing =
                cutLoopRouthAvx512::passingPolynomials (reinterpret_cast<const double (*)[8]> (octets), n);
            return StereoFrame { (passing & 0x55) == 0x55 ? 1.0 : 0.0, (passing & 0xaa) == 0xaa ? 1.0 : 0.0 }
                   != StereoFrame {};
        }
    }

    std::array<std::array<Frame, 4>, n + 1> vertices;

    for (int k = 0; k <= n; ++k)
        for (int v = 0; v < 4; ++v)
            vertices[k][v] = patterns[v][k % 4] != 0 ? highest[(size_t) k] : lowest[(size_t) k];

    return areAllHurwitz<n, 4> (vertices);
}

template <typename Frame>
LaneMask<Frame> isFamilyStable (const LoopPolynomials<Frame>& loop, const Loops<Frame>& loops) noexcept
{
    switch (loop.count)
    {
        case 1:
            return isFamilyStable<1> (loop, loops);
        case 2:
            return isFamilyStable<2> (loop, loops);
        case 3:
            return isFamilyStable<3> (loop, loops);
        case 4:
            return isFamilyStable<4> (loop, loops);
        case 5:
            return isFamilyStable<5> (loop, loops);
        default:
            return isFamilyStable<6> (loop, loops);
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

using Bands = std::array<CutLoopBand, maximumCutLoopBands>;

// The loop with every range widened by the slack's share of its factor.
Bands widened (const CutLoopBand* bands, int count, double slack) noexcept
{
    Bands wider;
    std::copy_n (bands, count, wider.begin());

    for (int b = 0; b < count; ++b)
    {
        auto& band = wider[(size_t) b];
        const double margin = slack * (1.0 + std::max (std::abs (band.lowestFactor), std::abs (band.highestFactor)));
        band.lowestFactor -= margin;
        band.highestFactor += margin;
    }

    return wider;
}
} // namespace

bool isCutLoopStable (const CutLoopBand* bands, int count) noexcept
{
    if (count <= 0)
        return true;

    // A gain or coefficient that is not a finite number makes no loop worth keeping.
    if (count > maximumCutLoopBands || ! allFinite (bands, count))
        return false;

    const Loops<MonoFrame> loops { { bands } };
    return isFamilyStable (loopPolynomials (loops, count), loops);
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
    const Loops<MonoFrame> loops { { bands } };
    const auto polynomials = loopPolynomials (loops, count);

    if (slack > 0.0)
    {
        const Bands wider = widened (bands, count, slack);

        if (allFinite (wider.data(), count) && isFamilyStable (polynomials, Loops<MonoFrame> { { wider.data() } }))
        {
            remember (wider.data(), count, true);
            return true;
        }
    }

    const bool answer = isFamilyStable (polynomials, loops);
    remember (bands, count, answer);
    return answer;
}

std::array<bool, 2> CutLoopCheck::areStable (std::array<CutLoopCheck, 2>& checks,
                                             const std::array<const CutLoopBand*, 2>& bands,
                                             const std::array<int, 2>& counts, double slack) noexcept
{
    // A remembered answer serves as in isStable; each check is asked once whether it knows its loop.
    const bool known[2] = { checks[0].isKnown (bands[0], counts[0], slack),
                            checks[1].isKnown (bands[1], counts[1], slack) };
    const int count = counts[0];
    const bool together = ! known[0] && ! known[1] && count == counts[1] && count >= 1 && count <= maximumCutLoopBands
                          && allFinite (bands[0], count) && allFinite (bands[1], count);

    if (! together)
    {
        std::array<bool, 2> answers {};

        for (int lane = 0; lane < 2; ++lane)
        {
            CutLoopCheck& check = checks[(size_t) lane];
            answers[(size_t) lane] =
                known[lane] ? check.lastAnswer : check.isStable (bands[(size_t) lane], counts[(size_t) lane], slack);
        }

        return answers;
    }

    // Each loop takes the steps of isStable in one lane: a lane whose wider loop is not finite
    // skips that test, and a lane it decides takes no part in the next.
    const Loops<StereoFrame> loops { bands };
    const auto polynomials = loopPolynomials (loops, count);
    std::array<bool, 2> answers {}, decided {};

    if (slack > 0.0)
    {
        const std::array<Bands, 2> wider { widened (bands[0], count, slack), widened (bands[1], count, slack) };
        const bool finite[2] = { allFinite (wider[0].data(), count), allFinite (wider[1].data(), count) };

        if (finite[0] || finite[1])
        {
            const auto passes =
                isFamilyStable (polynomials, Loops<StereoFrame> { { wider[0].data(), wider[1].data() } });

            for (int lane = 0; lane < 2; ++lane)
            {
                if (finite[lane] && laneIsSet (passes, lane))
                {
                    checks[(size_t) lane].remember (wider[(size_t) lane].data(), count, true);
                    answers[(size_t) lane] = decided[(size_t) lane] = true;
                }
            }
        }
    }

    if (! (decided[0] && decided[1]))
    {
        const auto passes = isFamilyStable (polynomials, loops);

        for (int lane = 0; lane < 2; ++lane)
        {
            if (! decided[(size_t) lane])
            {
                answers[(size_t) lane] = laneIsSet (passes, lane);
                checks[(size_t) lane].remember (bands[(size_t) lane], count, answers[(size_t) lane]);
            }
        }
    }

    return answers;
}

void CutLoopCheck::remember (const CutLoopBand* bands, int count, bool answer) noexcept
{
    lastAnswer = answer;
    lastCount = count;
    std::copy_n (bands, count, lastBands.begin());
}
