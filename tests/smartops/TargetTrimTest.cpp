/*
 * Runs trimTargetCurve in place on small hand-built curves and compares what is left with exact
 * expected values, levels and frequencies apart. curveOf turns a list of levels into a curve, and
 * levelsOf and frequenciesOf take it apart again. The table covers the cut to a range and the
 * levelling of outliers at its ends; the later tests cover curves with no mean, no inlier or
 * hardly any points.
 */
#include "smartops/solver/TargetTrim.h"

#include <gtest/gtest.h>

#include <vector>

using namespace smartops;

namespace
{
// The frequency comes from the position alone, one octave per point: the fourth level sits at 800
// Hz. Doubling 100 is exact in a double, so the tests can compare frequencies without a tolerance.
Curve curveOf (const std::vector<double>& levels)
{
    Curve curve;
    double f = 100.0;

    for (const double level : levels)
    {
        curve.push_back ({ f, level });
        f *= 2.0;
    }

    return curve; // 100, 200, 400, 800, 1600, 3200, ... Hz
}

std::vector<double> levelsOf (const Curve& curve)
{
    std::vector<double> levels;

    for (const auto& point : curve)
        levels.push_back (point.level);

    return levels;
}

std::vector<double> frequenciesOf (const Curve& curve)
{
    std::vector<double> frequencies;

    for (const auto& point : curve)
        frequencies.push_back (point.frequency);

    return frequencies;
}
} // namespace

TEST (TargetTrim, OutliersAtBothEndsTakeTheLevelOfTheNearestInlier)
{
    struct Case
    {
        const char* name;
        std::vector<double> levels;
        // Both pairs include their ends: 200 to 1600 keeps the points at 200 and 1600 Hz. The
        // first pair picks the points that stay, the second those whose mean decides what is an
        // outlier.
        double low, high, averageLow, averageHigh;
        std::vector<double> expected;
        std::vector<double> expectedFrequencies;
    };

    // clang-format off
    const Case cases[] = {
        { "no outlier, full range", { 1, 2, 3, 4, 5 }, 10, 10000, 10, 10000, { 1, 2, 3, 4, 5 }, { 100, 200, 400, 800, 1600 } },
        { "outliers at both ends", { -30, 2, 3, 4, 30 }, 10, 10000, 10, 10000, { 2, 2, 3, 4, 4 }, { 100, 200, 400, 800, 1600 } },
        // The mean over 200-800 Hz is 0; 19 dB is an outlier, 17 dB is not.
        { "18 dB from the averaging range's mean", { 19, -1, 0, 1, 17 }, 10, 10000, 200, 800, { -1, -1, 0, 1, 17 },
          { 100, 200, 400, 800, 1600 } },
        // Inliers are looked for from the range's ends inwards; an outlier inside the curve stays,
        // points outside the range go.
        { "range inside the curve", { 5, 6, 30, 1, 2, 3 }, 200, 1600, 10, 10000, { 6, 30, 1, 2 }, { 200, 400, 800, 1600 } },
        { "range beyond the curve", { 1, 2, 3 }, 10, 100000, 10, 100000, { 1, 2, 3 }, { 100, 200, 400 } },
        { "FROM above TO", { 1, 2, 3, 4 }, 1000, 300, 10, 10000, {}, {} },
        { "FROM close to TO", { 1, 2, 3, 4 }, 350, 450, 10, 10000, { 3 }, { 400 } },
    };
    // clang-format on

    for (const auto& c : cases)
    {
        auto curve = curveOf (c.levels);
        trimTargetCurve (curve, c.low, c.high, c.averageLow, c.averageHigh);
        EXPECT_EQ (levelsOf (curve), c.expected) << c.name;
        EXPECT_EQ (frequenciesOf (curve), c.expectedFrequencies) << c.name;
    }
}

TEST (TargetTrim, NothingToAverageLeavesTheCurveAsItIs)
{
    auto curve = curveOf ({ -40, 1, 2, 40 });
    const auto before = levelsOf (curve);
    // No point lies within 5000 to 9000 Hz, so there is no mean. Even the cut to 150 to 500 Hz is
    // then left out, which would have kept only 200 and 400 Hz.
    trimTargetCurve (curve, 150, 500, 5000, 9000);
    EXPECT_EQ (levelsOf (curve), before);
    EXPECT_EQ (curve.size(), 4u);
}

TEST (TargetTrim, NoInlierFillsNothing)
{
    // Every point lies 20 dB from the mean of the averaging range (0): no level to hold.
    auto curve = curveOf ({ 20, -20, 20, -20 });
    trimTargetCurve (curve, 10, 10000, 100, 200);
    EXPECT_EQ (levelsOf (curve), (std::vector<double> { 20, -20, 20, -20 }));
}

TEST (TargetTrim, ShortCurves)
{
    Curve empty;
    trimTargetCurve (empty, 10, 100, 10, 100);
    EXPECT_TRUE (empty.empty());

    auto one = curveOf ({ 3 });
    // A lone point is its own mean, so it is an inlier and stays.
    trimTargetCurve (one, 10, 1000, 10, 1000);
    ASSERT_EQ (one.size(), 1u);
    EXPECT_EQ (one[0].level, 3);
}
