#include "dsp/bank/CutLoopStability.h"
#include "dsp/bank/BandBank.h"
#include "dsp/filters/BandSectionDesigns.h"
#include "dsp/filters/FrequencyResponse.h"

#include "tests/dsp/BandBankTestSupport.h"
#include "tests/dsp/SignalTestSupport.h"
#include "tests/support/ModePrinting.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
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
