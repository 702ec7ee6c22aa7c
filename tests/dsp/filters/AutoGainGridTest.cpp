#include "dsp/filters/AutoGainGrid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <vector>

TEST (AutoGainGrid, FrequenciesSpanTheLimitsLogarithmically)
{
    const AutoGainGrid grid (10.0, 40000.0, false);
    const auto& f = grid.getFrequencies();
    EXPECT_NEAR (f.front(), 10.0, 1e-12);
    EXPECT_NEAR (f.back(), 40000.0, 1e-9);

    const double step = std::pow (4000.0, 1.0 / 59.0);

    for (int i = 1; i < AutoGainGrid::size; ++i)
        EXPECT_NEAR (f[(size_t) i] / f[(size_t) i - 1], step, 1e-12) << i;

    for (int i = 0; i < AutoGainGrid::size; ++i)
        EXPECT_DOUBLE_EQ (grid.getWeights()[(size_t) i], 1.0 / f[(size_t) i]) << i;
}

TEST (AutoGainGrid, FlatMagnitudesGiveTheirOwnLevel)
{
    for (bool weighted : { false, true })
    {
        const AutoGainGrid grid (20.0, 20480.0, weighted);
        const std::vector<double> ones (AutoGainGrid::size, 1.0), twos (AutoGainGrid::size, 2.0);
        EXPECT_EQ (grid.level (ones.data(), AutoGainGrid::size), 1.0) << weighted;
        EXPECT_EQ (grid.level (twos.data(), AutoGainGrid::size), 2.0) << weighted;
    }
}

TEST (AutoGainGrid, IntegrateIsTheTrapezoidRuleAndTreatsMissingEntriesAsZero)
{
    const AutoGainGrid grid (1.0, 59.0 * 59.0, false);
    const auto& f = grid.getFrequencies();

    // The trapezoid rule is exact for values linear in frequency: integral of f df.
    std::vector<double> linear (AutoGainGrid::size);

    for (int i = 0; i < AutoGainGrid::size; ++i)
        linear[(size_t) i] = f[(size_t) i];

    const double expected = std::sqrt ((f.back() * f.back() - f.front() * f.front()) / 2.0);
    EXPECT_NEAR (grid.integrate (linear.data(), AutoGainGrid::size), expected, 1e-9 * expected);

    // Only the first two points: one trapezoid from f0 to f1 with the value 1 at f0 and f1, then
    // one half trapezoid falling to the zero that stands in for the missing third value.
    const double partial = (f[1] - f[0]) + (f[2] - f[1]) * 0.5;
    EXPECT_EQ (grid.integrate (linear.data(), 0), 0.0);
    const std::vector<double> ones (2, 1.0);
    EXPECT_NEAR (grid.integrate (ones.data(), 2), std::sqrt (partial), 1e-12);
}

TEST (AutoGainGrid, LevelWeightsLowFrequenciesByOneOverF)
{
    // An unweighted grid weights every step of the log axis alike: a magnitude of 2 over the
    // lower half and 0 above gives a level near sqrt (2).
    const AutoGainGrid grid (10.0, 40000.0, false);
    std::vector<double> halves (AutoGainGrid::size, 0.0);

    for (int i = 0; i < AutoGainGrid::size / 2; ++i)
        halves[(size_t) i] = 2.0;

    // With the 1 / f weights every trapezoid between neighbours carries the same weight c, except
    // the one where the magnitude drops to 0, which carries (r - 1) times the power.
    const double r = std::pow (4000.0, 1.0 / 59.0);
    const double c = (r - 1.0) * (1.0 + 1.0 / r) / 2.0;
    const double expected = std::sqrt ((29.0 * 4.0 * c + 2.0 * (r - 1.0)) / (59.0 * c));
    EXPECT_NEAR (grid.level (halves.data(), AutoGainGrid::size), expected, 1e-12);
}

TEST (AutoGainGrid, AnalogWeightingMatchesItsTransferFunction)
{
    for (double f : { 1.0, 20.0, 100.0, 1000.0, 10000.0, 40000.0 })
    {
        const std::complex<double> s (0.0, 2.0 * M_PI * f);
        const auto h = 5.91797e9 * s * s / ((s + 129.4) * (s + 129.4) * (s + 76655.0));
        EXPECT_NEAR (analogWeightingMagnitude (f), std::abs (h), 1e-12 * std::abs (h)) << f;
    }

    // At the double pole the high-pass stands 6 dB below its passband.
    const double corner = 129.4 / (2.0 * M_PI);
    const double passband = 5.91797e9 / 76655.0;
    EXPECT_NEAR (analogWeightingMagnitude (corner) / passband, 0.5, 1e-4);
}
