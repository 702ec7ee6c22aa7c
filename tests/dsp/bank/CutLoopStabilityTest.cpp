#include "dsp/bank/CutLoopStability.h"
#include "dsp/bank/BandBank.h"
#include "dsp/bank/CutLoopRouthAvx512.h"
#include "dsp/core/CpuFeatures.h"
#include "dsp/filters/BandSectionDesigns.h"
#include "dsp/filters/FrequencyResponse.h"

#include "tests/dsp/BandBankTestSupport.h"
#include "tests/dsp/SignalTestSupport.h"
#include "tests/support/ModePrinting.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <random>
#include <vector>

namespace
{
constexpr double pi = 3.141592653589793;

struct Cut
{
    BandType type;
    double hertz, q, gainDb;
};

// A loop of cut bands at a rate, under a wide gain.
struct Loop
{
    const char* name;
    double rate, wideDb;
    std::vector<Cut> cuts;
    bool stable;
};

double gainOf (double decibels)
{
    return std::pow (10.0, decibels / 20.0);
}

BiquadSection<MonoFrame> designOf (const Cut& cut, double rate)
{
    const double g = gainOf (cut.gainDb);
    const double G = g > 1.0 ? g : 1.0 / g;
    const double v = std::min (cut.hertz / rate, 0.25);

    switch (cut.type)
    {
        case BandType::lowShelf:
            return designLowShelfBand (v, cut.q, G);
        case BandType::highShelf:
            return designHighShelfBand (v, cut.q, G);
        case BandType::bell:
        default:
            return designBellBand (v, cut.q, G);
    }
}

std::vector<CutLoopBand> loopBandsOf (const Loop& loop)
{
    std::vector<CutLoopBand> bands;

    for (const auto& cut : loop.cuts)
    {
        const auto s = designOf (cut, loop.rate);
        const double c = gainOf (loop.wideDb) / gainOf (cut.gainDb) - 1.0;
        bands.push_back ({ s.b0, s.b1, s.b2, s.A1, s.A2, c, c });
    }

    return bands;
}

// z^n D (1 / z) on the unit circle, from the factors, never expanded: the loop's denominator
// prod A_b + sum of c_b B_b prod over j != b of A_j, times z^n, which has its roots where the
// loop has its poles.
std::complex<double> denominatorAt (const std::vector<CutLoopBand>& bands, double w)
{
    const std::complex<double> z = std::polar (1.0, -w);
    std::complex<double> product = 1.0, sum = 0.0;

    for (const auto& b : bands)
    {
        const auto A = 1.0 - z * (b.A1 + z * b.A2);
        const auto B = b.b0 + z * (b.b1 + z * b.b2);
        sum = sum * A + b.lowestFactor * B * product;
        product *= A;
    }

    return (product + sum) * std::polar (1.0, w * 2.0 * (double) bands.size());
}

// The number of poles inside the unit circle by the argument principle: the winding of the
// denominator around 0 as z goes once round the circle, in steps fine enough that the phase
// never moves by more than a quarter turn at once.
int polesInside (const std::vector<CutLoopBand>& bands)
{
    double turned = 0.0;
    double w = 0.0;
    auto previous = denominatorAt (bands, 0.0);

    // Steps in proportion to the distance from z = 1, where low bands put their poles within a
    // hair of the circle.
    while (w < 2.0 * pi)
    {
        double step = std::min (1.0e-12 + 1.0e-4 * std::min (w, 2.0 * pi - w), 2.0 * pi - w);
        auto next = denominatorAt (bands, w + step);

        while (std::abs (std::arg (next / previous)) > pi / 4.0 && step > 1.0e-15)
        {
            step *= 0.5;
            next = denominatorAt (bands, w + step);
        }

        turned += std::arg (next / previous);
        previous = next;
        w += step;
    }

    return (int) std::lround (turned / (2.0 * pi));
}

const Loop loops[] = {
    { "two shelves under +12 dB",
      176400.0,
      12.0,
      { { BandType::lowShelf, 400.0, 1.3, -12.0 }, { BandType::highShelf, 3400.0, 1.3, -12.0 } },
      false },
    { "two shelves under +12 dB at 192 kHz",
      192000.0,
      12.0,
      { { BandType::lowShelf, 400.0, 1.3, -12.0 }, { BandType::highShelf, 3400.0, 1.3, -12.0 } },
      false },
    { "two gentle shelves under +12 dB",
      176400.0,
      12.0,
      { { BandType::lowShelf, 400.0, 0.7, -12.0 }, { BandType::highShelf, 3400.0, 0.7, -12.0 } },
      true },
    { "two shelves at unity",
      176400.0,
      0.0,
      { { BandType::lowShelf, 400.0, 1.3, -12.0 }, { BandType::highShelf, 3400.0, 1.3, -12.0 } },
      true },
    { "three bells",
      48000.0,
      0.0,
      { { BandType::bell, 100.0, 1.0, -6.0 },
        { BandType::bell, 1000.0, 2.0, -9.0 },
        { BandType::bell, 8000.0, 0.7, -3.0 } },
      true },
    { "six deep bells close together",
      96000.0,
      18.0,
      { { BandType::bell, 500.0, 0.4, -18.0 },
        { BandType::bell, 700.0, 0.5, -18.0 },
        { BandType::bell, 900.0, 0.6, -18.0 },
        { BandType::bell, 1200.0, 0.4, -18.0 },
        { BandType::bell, 1500.0, 0.5, -18.0 },
        { BandType::bell, 2000.0, 0.6, -18.0 } },
      true },
    { "six low bands at a high rate",
      768000.0,
      0.0,
      { { BandType::bell, 20.0, 12.0, -18.0 },
        { BandType::bell, 25.0, 8.0, -12.0 },
        { BandType::lowShelf, 30.0, 1.0, -18.0 },
        { BandType::bell, 40.0, 10.0, -6.0 },
        { BandType::bell, 50.0, 12.0, -18.0 },
        { BandType::highShelf, 60.0, 0.7, -3.0 } },
      true },
    { "shelves with deep dips under +18 dB",
      88200.0,
      18.0,
      { { BandType::lowShelf, 200.0, 3.0, -18.0 },
        { BandType::highShelf, 2000.0, 3.0, -18.0 },
        { BandType::bell, 600.0, 1.0, -6.0 } },
      false },
    { "low shelves stacked under +18 dB",
      44100.0,
      18.0,
      { { BandType::lowShelf, 300.0, 2.0, -18.0 },
        { BandType::highShelf, 800.0, 2.0, -18.0 },
        { BandType::lowShelf, 2000.0, 2.0, -18.0 },
        { BandType::highShelf, 5000.0, 2.0, -18.0 } },
      false },
};
} // namespace

TEST (CutLoopStability, AgreesWithTheArgumentPrinciple)
{
    for (const auto& loop : loops)
    {
        const auto bands = loopBandsOf (loop);
        const int order = 2 * (int) bands.size();
        const bool inside = polesInside (bands) == order;

        EXPECT_EQ (inside, loop.stable) << loop.name;
        EXPECT_EQ (isCutLoopStable (bands.data(), (int) bands.size()), loop.stable) << loop.name;
    }
}

TEST (CutLoopStability, OneBandAloneIsTheInverseOfABoostAndStable)
{
    for (const auto& loop : loops)
        for (const auto& band : loopBandsOf (loop))
            EXPECT_TRUE (isCutLoopStable (&band, 1)) << loop.name;

    EXPECT_TRUE (isCutLoopStable (nullptr, 0));
}

TEST (CutLoopStability, ARangeOfFactorsPassesOnlyWhenEveryFactorInItDoes)
{
    // The first loop is stable with the bands at unity and unstable under +12 dB; a range that
    // reaches the unstable factors fails, one that stays in the stable part passes.
    auto bands = loopBandsOf (loops[0]);
    const double deep = bands[0].highestFactor;
    auto withRange = [&] (double low, double high) {
        for (auto& b : bands)
        {
            b.lowestFactor = low;
            b.highestFactor = high;
        }

        return isCutLoopStable (bands.data(), (int) bands.size());
    };

    EXPECT_FALSE (withRange (deep, deep));
    EXPECT_FALSE (withRange (0.0, deep));
    EXPECT_TRUE (withRange (0.0, 2.0));
    EXPECT_TRUE (withRange (1.0, 3.0));

    // Two bells at one frequency, boosting through the loop (c near -1 each), sum to more than
    // one boost can: the loop's gain passes -1 and it is unstable.
    const auto bell = designBellBand (0.01, 1.0, 4.0);
    CutLoopBand boosts[2] = { { bell.b0, bell.b1, bell.b2, bell.A1, bell.A2, -0.8, -0.8 },
                              { bell.b0, bell.b1, bell.b2, bell.A1, bell.A2, -0.8, -0.8 } };
    EXPECT_FALSE (isCutLoopStable (boosts, 2));
    boosts[0].lowestFactor = boosts[1].lowestFactor = -0.4;
    boosts[0].highestFactor = boosts[1].highestFactor = -0.4;
    EXPECT_TRUE (isCutLoopStable (boosts, 2));

    // A factor that is not a number never passes.
    boosts[1].highestFactor = std::nan ("");
    EXPECT_FALSE (isCutLoopStable (boosts, 2));
}

TEST (CutLoopStability, TheCheckAnswersAgainForTheSameLoopAndTestsANewOne)
{
    CutLoopCheck check;
    auto unstable = loopBandsOf (loops[0]);
    auto stable = loopBandsOf (loops[3]);

    EXPECT_FALSE (check.isStable (unstable.data(), 2));
    EXPECT_FALSE (check.isStable (unstable.data(), 2));
    EXPECT_TRUE (check.isStable (stable.data(), 2));
    EXPECT_TRUE (check.isStable (stable.data(), 1));
    EXPECT_FALSE (check.isStable (unstable.data(), 2));
}

TEST (CutLoopStability, TheCheckWithSlackNeverPassesAnUnstableLoopAndKeepsAnUnstableAnswerNearby)
{
    // The shelves' feedback coefficients drift up and down across the point where their loop
    // becomes unstable, in ranges that move a little from call to call, as a dynamic band's do.
    const auto deep = loopBandsOf (loops[0]);
    CutLoopCheck check;
    int stableCalls = 0, unstableCalls = 0, keptUnstable = 0;

    for (int call = 0; call < 4000; ++call)
    {
        auto bands = deep;

        for (size_t b = 0; b < bands.size(); ++b)
        {
            const double centre = 7.0 + 6.0 * std::sin (0.003 * call + (double) b);
            const double spread = 0.2 + 0.2 * std::sin (0.05 * call * (double) (b + 1));
            bands[b].lowestFactor = centre - spread;
            bands[b].highestFactor = centre + spread;
        }

        const bool stable = isCutLoopStable (bands.data(), (int) bands.size());
        const bool answer = check.isStable (bands.data(), (int) bands.size(), 0.1);

        // Never stable where the test finds it unstable; unstable where the test passes only
        // just after an unstable answer, near the edge.
        ASSERT_TRUE (stable || ! answer) << call;

        keptUnstable += stable && ! answer ? 1 : 0;
        ++(stable ? stableCalls : unstableCalls);
    }

    EXPECT_GT (stableCalls, 500);
    EXPECT_GT (unstableCalls, 500);
    EXPECT_GT (keptUnstable, 0);
    EXPECT_LT (keptUnstable, stableCalls / 5);
}

namespace
{
// The test written out plainly, as polynomials of run-time degree: the same formulas and the same
// order of every sum, so the same answers to the last rounding.
struct PlainPolynomial
{
    std::vector<double> c;
};

PlainPolynomial plainSPlane (double p0, double p1, double p2)
{
    const double radius = 1.0 - 1.0e-9;
    const double q1 = p1 / radius;
    const double q2 = p2 / radius / radius;
    return { { p0 + q1 + q2, 2.0 * (p0 - q2), p0 - q1 + q2 } };
}

PlainPolynomial plainProduct (const PlainPolynomial& a, const PlainPolynomial& b)
{
    PlainPolynomial p { std::vector<double> (a.c.size() + b.c.size() - 1, 0.0) };

    for (size_t i = 0; i < a.c.size(); ++i)
        for (size_t j = 0; j < b.c.size(); ++j)
            p.c[i + j] += a.c[i] * b.c[j];

    return p;
}

bool plainHurwitz (const std::vector<double>& p)
{
    const int n = (int) p.size() - 1;

    for (const double value : p)
        if (! (value > 0.0))
            return false;

    std::vector<double> upper (8, 0.0), lower (8, 0.0);

    for (int k = n, j = 0; k >= 0; k -= 2, ++j)
        upper[(size_t) j] = p[(size_t) k];

    for (int k = n - 1, j = 0; k >= 0; k -= 2, ++j)
        lower[(size_t) j] = p[(size_t) k];

    for (int row = 1; row <= n; ++row)
    {
        if (! (lower[0] > 0.0))
            return false;

        std::vector<double> next (8, 0.0);
        const double ratio = upper[0] / lower[0];

        for (size_t j = 0; j + 1 < next.size(); ++j)
            next[j] = upper[j + 1] - ratio * lower[j + 1];

        upper = lower;
        lower = next;
    }

    return true;
}

bool plainLoopTest (const std::vector<CutLoopBand>& bands)
{
    const size_t count = bands.size();
    std::vector<PlainPolynomial> A, B, before { { { 1.0 } } }, after (count + 1, { { 1.0 } });

    for (const auto& band : bands)
    {
        A.push_back (plainSPlane (1.0, -band.A1, -band.A2));
        B.push_back (plainSPlane (band.b0, band.b1, band.b2));
    }

    for (size_t b = 0; b < count; ++b)
        before.push_back (plainProduct (before[b], A[b]));

    for (size_t b = count; b > 0; --b)
        after[b - 1] = plainProduct (after[b], A[b - 1]);

    auto lowest = before[count].c, highest = before[count].c;

    for (size_t b = 0; b < count; ++b)
    {
        const auto Q = plainProduct (plainProduct (before[b], B[b]), after[b + 1]);

        for (size_t k = 0; k < Q.c.size(); ++k)
        {
            const double atLow = bands[b].lowestFactor * Q.c[k], atHigh = bands[b].highestFactor * Q.c[k];
            lowest[k] += std::min (atLow, atHigh);
            highest[k] += std::max (atLow, atHigh);
        }
    }

    if (lowest == highest)
        return plainHurwitz (lowest);

    const int patterns[4][4] = { { 0, 0, 1, 1 }, { 1, 1, 0, 0 }, { 0, 1, 1, 0 }, { 1, 0, 0, 1 } };
    bool stable = true;

    for (const auto& pattern : patterns)
    {
        std::vector<double> vertex (lowest.size());

        for (size_t k = 0; k < vertex.size(); ++k)
            vertex[k] = pattern[k % 4] != 0 ? highest[k] : lowest[k];

        stable = stable && plainHurwitz (vertex);
    }

    return stable;
}
} // namespace

namespace
{
// A loop of random resonant sections, with factors that are a scale times each band's base,
// spread into a range around it when spread is above 0.
struct RandomLoop
{
    std::vector<CutLoopBand> bands;
    std::vector<double> base, spread;

    void scaleTo (double scale)
    {
        for (size_t b = 0; b < bands.size(); ++b)
        {
            bands[b].lowestFactor = scale * base[b] * (1.0 - spread[b]);
            bands[b].highestFactor = scale * base[b] * (1.0 + spread[b]);
        }
    }
};

RandomLoop randomLoop (std::mt19937& generator, int count, bool ranges)
{
    std::uniform_real_distribution<double> uniform (0.0, 1.0);
    RandomLoop loop { std::vector<CutLoopBand> ((size_t) count), std::vector<double> ((size_t) count),
                      std::vector<double> ((size_t) count) };

    for (int b = 0; b < count; ++b)
    {
        const double w = pi * std::pow (10.0, -4.0 + 3.5 * uniform (generator));
        const double r = 1.0 - std::pow (10.0, -5.0 + 4.5 * uniform (generator));
        const double rz = 1.0 - std::pow (10.0, -5.0 + 4.5 * uniform (generator));
        const double k = 2.0 * uniform (generator);
        loop.bands[(size_t) b] = { 0.5 * k * uniform (generator),
                                   2.0 * k * (r - rz) * std::cos (w),
                                   k * (rz * rz - r * r),
                                   2.0 * r * std::cos (w),
                                   -r * r,
                                   0.0,
                                   0.0 };
        loop.base[(size_t) b] = uniform (generator);
        loop.spread[(size_t) b] = ranges ? 0.3 * uniform (generator) : 0.0;
    }

    return loop;
}
} // namespace

// Loops of one to six random resonant sections whose factors (points and ranges) are scaled to
// the edge of stability by bisection, then tested at the last scales either side of it, where a
// single rounding decides: the test answers exactly as the plain one.
TEST (CutLoopStability, AnswersAsThePlainPolynomialsDoAtTheEdgeOfStability)
{
    std::mt19937 generator (7);
    int stableCount = 0, tested = 0;

    for (int trial = 0; trial < 3000; ++trial)
    {
        const int count = 1 + trial % maximumCutLoopBands;
        auto loop = randomLoop (generator, count, trial % 3 != 0);
        double low = 0.0, high = 1.0e6;

        for (int step = 0; step < 60; ++step)
        {
            const double middle = 0.5 * (low + high);
            loop.scaleTo (middle);
            (plainLoopTest (loop.bands) ? low : high) = middle;
        }

        for (const double scale :
             { low, high, std::nextafter (low, 0.0), std::nextafter (high, 2.0e6), 0.5 * low, 1.0 })
        {
            loop.scaleTo (scale);
            const bool expected = plainLoopTest (loop.bands);
            ASSERT_EQ (isCutLoopStable (loop.bands.data(), count), expected) << "trial " << trial << " scale " << scale;
            stableCount += expected ? 1 : 0;
            ++tested;
        }
    }

    // Both answers occur often.
    EXPECT_GT (stableCount, tested / 4);
    EXPECT_LT (stableCount, tested * 3 / 4);
}

// Pairs of random loops swept through their edges of stability, asked of two checks at once and
// of two checks one by one: every answer is the same, and so is what the checks remember, as
// the answers to the calls that follow show. The sweep repeats loops (remembered answers), moves
// ranges a little (inside and outside the slack), gives the loops different sizes at times and
// one of them a factor that is not a number.
TEST (CutLoopStability, TwoChecksAtOnceAnswerAsEachAlone)
{
    std::mt19937 generator (11);
    int answers[2] = {};
    int calls = 0;

    for (int trial = 0; trial < 600; ++trial)
    {
        const int count = 1 + trial % maximumCutLoopBands;
        const int otherCount = trial % 7 == 3 ? 1 + (count % maximumCutLoopBands) : count;
        RandomLoop pair[2] = { randomLoop (generator, count, trial % 3 != 0),
                               randomLoop (generator, otherCount, trial % 4 != 0) };
        double edges[2];

        for (int lane = 0; lane < 2; ++lane)
        {
            double low = 0.0, high = 1.0e6;

            for (int step = 0; step < 50; ++step)
            {
                const double middle = 0.5 * (low + high);
                pair[lane].scaleTo (middle);
                (isCutLoopStable (pair[lane].bands.data(), (int) pair[lane].bands.size()) ? low : high) = middle;
            }

            edges[lane] = low;
        }

        const double slack = trial % 5 == 0 ? 0.0 : 0.1;
        std::array<CutLoopCheck, 2> together;
        CutLoopCheck alone[2];

        for (int step = 0; step < 24; ++step)
        {
            // Through the edge and back, with a step now and then that repeats the last.
            const double share = step % 6 == 5 ? 0.0 : 0.6 + 0.05 * (step < 12 ? step : 24 - step);

            for (int lane = 0; lane < 2; ++lane)
                if (share > 0.0)
                    pair[lane].scaleTo (edges[lane] * share * (lane == 0 ? 1.0 : 1.02));

            if (trial % 11 == 5 && step == 7)
                pair[1].bands[0].highestFactor = std::nan ("");

            const std::array<int, 2> counts { count, otherCount };
            const auto both =
                CutLoopCheck::areStable (together, { pair[0].bands.data(), pair[1].bands.data() }, counts, slack);

            for (int lane = 0; lane < 2; ++lane)
            {
                const bool expected = alone[lane].isStable (pair[lane].bands.data(), counts[(size_t) lane], slack);
                ASSERT_EQ (both[(size_t) lane], expected) << "trial " << trial << " step " << step << " lane " << lane;
                answers[expected ? 1 : 0] += 1;
            }

            ++calls;
        }
    }

    // Both answers occur often.
    EXPECT_GT (answers[0], calls / 4);
    EXPECT_GT (answers[1], calls / 4);
}

// Eight polynomials of every even degree at once in 512-bit vectors: each bit is the plain test's
// answer for its polynomial. Products of quadratics with roots near the imaginary axis on either
// side, some with a coefficient made zero, negative or not a number.
TEST (CutLoopStability, EightRouthTablesAtOnceAnswerAsThePlainTest)
{
    if (! kzv::dsp::cpuHasAvx512())
        GTEST_SKIP() << "this processor (or KZV_FORCE_SSE2) has no 512-bit form";

    std::mt19937 generator (5);
    std::uniform_real_distribution<double> uniform (0.0, 1.0);
    int passed = 0, tested = 0;

    for (int trial = 0; trial < 2000; ++trial)
    {
        const int n = 2 + 2 * (trial % maximumCutLoopBands);
        double p[13][8] {};
        std::vector<double> polynomials[8];

        for (int v = 0; v < 8; ++v)
        {
            PlainPolynomial product { { 1.0 } };

            for (int q = 0; q < n / 2; ++q)
            {
                const double damping =
                    std::pow (10.0, -6.0 * uniform (generator)) * (uniform (generator) < 0.1 ? -1.0 : 1.0);
                const double frequency = std::pow (10.0, -3.0 + 3.0 * uniform (generator));
                product = plainProduct (product, { { frequency * frequency, damping * frequency, 1.0 } });
            }

            if (trial % 9 == 4 && v == 3)
                product.c[(size_t) (trial % (n + 1))] = trial % 2 == 0 ? 0.0 : std::nan ("");

            if (trial % 13 == 6 && v == 6)
                product.c[(size_t) n] = -product.c[(size_t) n];

            for (int k = 0; k <= n; ++k)
                p[k][v] = product.c[(size_t) k];

            polynomials[v] = product.c;
        }

        const int passing = cutLoopRouthAvx512::passingPolynomials (p, n);

        for (int v = 0; v < 8; ++v)
        {
            const bool expected = plainHurwitz (polynomials[v]);
            ASSERT_EQ ((passing >> v & 1) != 0, expected) << "trial " << trial << " polynomial " << v;
            passed += expected ? 1 : 0;
            ++tested;
        }
    }

    EXPECT_GT (passed, tested / 5);
    EXPECT_LT (passed, tested * 4 / 5);
}
