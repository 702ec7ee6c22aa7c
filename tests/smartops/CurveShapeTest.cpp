/*
 * Checks the small numeric helpers behind the band fit: finding a peak between sampled points,
 * placing it on a logarithmic frequency axis, choosing a band type and filtering unusable curve
 * points. An offset from parabolicPeakOffset is a fraction of a step, the form in which
 * interpolateLogFrequency takes its offset.
 */
#include "smartops/solver/CurveShape.h"
#include "tests/support/ModePrinting.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace smartops;

TEST (CurveShape, ParabolicPeakOffsetIsTheVertexOfTheParabolaThroughThreePoints)
{
    // The vertex lies at (left - right) / (2 (left - 2 middle + right)): (1 - 2) / (2 (1 - 6 + 2))
    // = 1/6, towards the higher neighbour.
    EXPECT_NEAR (parabolicPeakOffset (1.0, 3.0, 2.0), 1.0 / 6.0, 1e-12);
    EXPECT_NEAR (parabolicPeakOffset (2.0, 3.0, 1.0), -1.0 / 6.0, 1e-12);
    EXPECT_EQ (parabolicPeakOffset (1.0, 2.0, 1.0), 0.0);

    // The parabola y = -(x - 0.3)^2 sampled at -1, 0, 1 has its vertex at 0.3.
    const auto y = [] (double x) { return -(x - 0.3) * (x - 0.3); };
    EXPECT_NEAR (parabolicPeakOffset (y (-1.0), y (0.0), y (1.0)), 0.3, 1e-12);
}

TEST (CurveShape, ParabolicPeakOffsetOfLevelsWithoutAVertexIsZero)
{
    EXPECT_EQ (parabolicPeakOffset (2.0, 2.0, 2.0), 0.0); // flat
    EXPECT_EQ (parabolicPeakOffset (1.0, 2.0, 3.0), 0.0); // on a line
    // The second difference of these levels overflows to infinity, so only a finite result is
    // asked for.
    const double huge = std::numeric_limits<double>::max();
    EXPECT_TRUE (std::isfinite (parabolicPeakOffset (huge, -huge, huge)));
}

TEST (CurveShape, InterpolateLogFrequencyMovesTowardsTheNeighbourOnTheOffsetsSide)
{
    // Half a step on a log axis is the geometric mean: the square root of 200 * 400 is 282.84.
    EXPECT_NEAR (interpolateLogFrequency (0.5, 100.0, 200.0, 400.0), std::log10 (282.842712474619), 1e-12);
    EXPECT_NEAR (interpolateLogFrequency (-0.5, 100.0, 200.0, 400.0), std::log10 (141.4213562373095), 1e-12);
    EXPECT_NEAR (interpolateLogFrequency (0.0, 100.0, 200.0, 400.0), std::log10 (200.0), 1e-15);
    // Uneven spacing: each side uses its own step.
    EXPECT_NEAR (interpolateLogFrequency (-1.0, 50.0, 200.0, 300.0), std::log10 (50.0), 1e-12);
    EXPECT_NEAR (interpolateLogFrequency (1.0, 50.0, 200.0, 300.0), std::log10 (300.0), 1e-12);
}

TEST (CurveShape, InterpolateLogFrequencyTowardsANeighbourAtZeroHertzStaysAtTheMiddle)
{
    // Bin 0 of a fine spectrum lies at 0 Hz, which has no logarithm.
    EXPECT_EQ (interpolateLogFrequency (-0.25, 0.0, 2.0, 4.0), std::log10 (2.0));
    // A neighbour at 0 Hz blocks only its own side. Upwards, a quarter of the step log10 (4 / 2)
    // is still added.
    EXPECT_NEAR (interpolateLogFrequency (0.25, 0.0, 2.0, 4.0), std::log10 (2.0) + 0.25 * std::log10 (2.0), 1e-12);
}

TEST (CurveShape, ChooseBandTypeSplitsShelvesAt2000Hz)
{
    // The boundary belongs to the high shelf: 1999 Hz gives a low one, 2000 Hz a high one. Bells
    // ignore it.
    EXPECT_EQ (chooseBandType (BandKind::shelf, std::log10 (1999.0)), BandType::lowShelf);
    EXPECT_EQ (chooseBandType (BandKind::shelf, std::log10 (2000.0)), BandType::highShelf);
    EXPECT_EQ (chooseBandType (BandKind::bell, std::log10 (1999.0)), BandType::bell);
    EXPECT_EQ (chooseBandType (BandKind::bell, std::log10 (2000.0)), BandType::bell);

    EXPECT_STREQ (bandTypeName (chooseBandType (BandKind::shelf, std::log10 (1999.0))), "Low S");
    EXPECT_STREQ (bandTypeName (chooseBandType (BandKind::shelf, std::log10 (2000.0))), "High S");
    EXPECT_STREQ (bandTypeName (BandType::bell), "Bell");
}

TEST (CurveShape, PositiveFrequencyPointsLeaveOutWhatHasNoPlaceOnALogAxis)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Each of the first six points has one unusable value, in its frequency or its level, so
    // either alone must be enough to drop a point.
    const Curve curve { { 0.0, 1.0 },  { -5.0, 1.0 },  { nan, 1.0 }, { inf, 1.0 },
                        { 10.0, nan }, { 20.0, -inf }, { 30.0, 2.0 } };

    const auto points = positiveFrequencyPoints (curve);
    ASSERT_EQ (points.size(), 1u);
    EXPECT_EQ (points[0].frequency, 30.0);
    EXPECT_EQ (points[0].level, 2.0);
}
