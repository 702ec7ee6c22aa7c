/*
 * Checks a table holding one row per compression ratio: the ratio, nine polynomial coefficients in
 * ascending powers, and the upper end of the range they fit. The polynomials are measured against
 * the power law x^(1 / ratio), and a few rows are pinned to fixed values.
 */
#include "dsp/dynamics/RatioCurveTable.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
double evaluate (const double* row, double x)
{
    // Horner's scheme from the highest power down; column 1 + i holds the coefficient of x^i,
    // since column 0 is the ratio.
    double sum = 0.0;

    for (int i = 8; i >= 0; --i)
        sum = sum * x + row[1 + i];

    return sum;
}

double kneeEndOf (double ratio)
{
    // A ratio of 2 gives e = 0.5 and (3 / 3.5)^-2 = 1.361. At e = 1 the exponent would divide by
    // zero, so the limit exp (1 / 3) = 1.396 replaces it.
    const double e = 1.0 / ratio;
    return e == 1.0 ? std::exp (1.0 / 3.0) : std::pow (3.0 / (4.0 - e), 1.0 / (e - 1.0));
}
} // namespace

TEST (RatioCurveTable, RatiosRunFromHalfToTenPointNine)
{
    for (int r = 0; r < ratioCurveRowCount; ++r)
        EXPECT_NEAR (ratioCurveTable[r][0], 0.5 + r / 10.0, 1e-12) << r;
}

TEST (RatioCurveTable, EveryRowStaysWithinThreeQuartersOfAPercentOfItsPowerLaw)
{
    for (int r = 0; r < ratioCurveRowCount; ++r)
    {
        const double* row = ratioCurveTable[r];
        const double e = 1.0 / row[0];
        const double start = kneeEndOf (row[0]);
        const double end = row[ratioCurveRangeEndColumn];
        double worst = 0.0;

        for (int i = 0; i <= 4000; ++i)
        {
            const double x = start + (end - start) * i / 4000.0;
            // Relative error, so small and large outputs count alike; 0.0075 is about 0.065 dB.
            worst = std::fmax (worst, std::abs (evaluate (row, x) / std::pow (x, e) - 1.0));
        }

        EXPECT_LE (worst, 0.0075) << "row " << r;
    }
}

TEST (RatioCurveTable, RangeEndsLieNearPlusFifteenDecibels)
{
    EXPECT_EQ (ratioCurveTable[0][ratioCurveRangeEndColumn], 6.999996508);
    EXPECT_EQ (ratioCurveTable[5][ratioCurveRangeEndColumn], 6.217642269);

    for (int r = 0; r < ratioCurveRowCount; ++r)
    {
        // The two exact rows have their own range ends, checked above.
        if (r == 0 || r == 5)
            continue;

        EXPECT_GE (ratioCurveTable[r][ratioCurveRangeEndColumn], 5.7334) << r;
        EXPECT_LE (ratioCurveTable[r][ratioCurveRangeEndColumn], 5.7398) << r;
    }
}

TEST (RatioCurveTable, SquareAndIdentityRowsAreExact)
{
    // Ratio 0.5 means x squared and ratio 1 means x, so a single coefficient is 1 and the rest are
    // 0.
    for (int i = 0; i <= 8; ++i)
    {
        EXPECT_EQ (ratioCurveTable[0][1 + i], i == 2 ? 1.0 : 0.0) << i;
        EXPECT_EQ (ratioCurveTable[5][1 + i], i == 1 ? 1.0 : 0.0) << i;
    }
}

TEST (RatioCurveTable, ReferenceRowsKeepTheirFixedCoefficients)
{
    const struct
    {
        int row;
        double columns[11];
    } references[] = {
        { 15,
          { 2.0, 0.1311476143, 1.855607376, -2.022107347, 1.632414876, -0.7936304199, 0.2312171368, -0.03950113083,
            0.003643767812, -0.0001399637904, 5.735845243 } },
        { 95,
          { 10.0, 0.648031105, 1.272728281, -2.092030799, 1.896041571, -0.9751329503, 0.2937778403, -0.05132118059,
            0.004810169427, -0.0001869917392, 5.733583648 } },
        { 104,
          { 10.9, 0.668093796, 1.220734585, -2.026910213, 1.84408838, -0.9503624108, 0.2866825735, -0.05012566938,
            0.004701121931, -0.0001828414933, 5.733483313 } },
    };

    for (auto& reference : references)
        for (int column = 0; column < ratioCurveColumnCount; ++column)
            EXPECT_EQ (ratioCurveTable[reference.row][column], reference.columns[column])
                << "row " << reference.row << " column " << column;
}
