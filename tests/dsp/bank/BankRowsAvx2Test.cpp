#include "dsp/bank/BankRowsAvx2.h"
#include "dsp/core/CpuFeatures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>

// The per-frame rows of the dynamic kernels built for AVX2 against the baseline's expressions
// worked value by value: the scaled gains and the lanes at or above the wide gain bit for bit, the
// feedback factors a / g - 1 within a few units in the last place where the rows share one
// division, and bit for bit where gains outside the safe range make the block divide row by row.
namespace
{
constexpr double notANumberValue = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

bool sameBits (double p, double q)
{
    return std::memcmp (&p, &q, sizeof p) == 0;
}

struct Rows
{
    StereoFrame a[32], gains[6][32], factors[6][32];
};

// Runs the kernel on rows and checks every factor and range against the quotient.
void expectFactorsFollowTheQuotient (Rows& rows, int count, int n, bool exact, const char* label)
{
    const StereoFrame* gains[6];
    StereoFrame* out[6];

    for (int j = 0; j < count; ++j)
    {
        gains[j] = rows.gains[j];
        out[j] = rows.factors[j];
    }

    bankRowsAvx2::RowRange ranges[6];
    bankRowsAvx2::factors (rows.a, gains, count, n, out, ranges);

    for (int j = 0; j < count; ++j)
        for (int lane = 0; lane < 2; ++lane)
        {
            double lowest = inf, highest = -inf;
            bool notANumber = false;

            for (int k = 0; k < n; ++k)
            {
                const double expected = rows.a[k][lane] / rows.gains[j][k][lane] - 1.0;
                const double actual = rows.factors[j][k][lane];

                if (exact)
                    ASSERT_TRUE (sameBits (actual, expected) || (expected != expected && actual != actual))
                        << label << ", " << count << " rows, " << n << " frames, row " << j << ", frame " << k
                        << ", lane " << lane << ": " << actual << " against " << expected;
                else
                    ASSERT_NEAR (actual, expected, 4e-15 * std::max (1.0, std::abs (expected)))
                        << label << ", " << count << " rows, " << n << " frames, row " << j << ", frame " << k;

                notANumber = notANumber || actual != actual;
                lowest = actual < lowest ? actual : lowest;
                highest = actual > highest ? actual : highest;
            }

            EXPECT_TRUE (sameBits (ranges[j].lowest[lane], lowest)) << label << ", row " << j << ", lane " << lane;
            EXPECT_TRUE (sameBits (ranges[j].highest[lane], highest)) << label << ", row " << j << ", lane " << lane;
            EXPECT_EQ ((ranges[j].notANumberLanes >> lane) & 1, notANumber ? 1 : 0) << label << ", row " << j;
        }
}
} // namespace

TEST (BandKernels, FeedbackFactorRowsOnAvx2FollowTheQuotient)
{
    if (! kzv::dsp::processorHasAvx2Fma())
        GTEST_SKIP() << "this processor runs the baseline rows only";

    std::mt19937 random (31);
    std::uniform_real_distribution<double> unit (-1.0, 1.0);

    for (int count = 1; count <= 6; ++count)
        for (int n = 1; n <= 32; ++n)
        {
            Rows rows;

            // Wide gains and band gains over +-40 dB, cuts and boosts alike.
            for (int k = 0; k < n; ++k)
                for (int lane = 0; lane < 2; ++lane)
                {
                    rows.a[k][lane] = std::pow (10.0, 2.0 * unit (random));

                    for (int j = 0; j < count; ++j)
                        rows.gains[j][k][lane] = std::pow (10.0, 2.0 * unit (random));
                }

            expectFactorsFollowTheQuotient (rows, count, n, count == 1, "gains within +-40 dB");
        }
}

// A gain of zero, an infinite one, one that is not a number or one so small or large that the
// products could leave the normal numbers: the block divides row by row, exactly as the baseline.
TEST (BandKernels, FeedbackFactorRowsOnAvx2DivideRowByRowOutsideTheSafeRange)
{
    if (! kzv::dsp::processorHasAvx2Fma())
        GTEST_SKIP() << "this processor runs the baseline rows only";

    const double oddGains[] = { 0.0, -0.0, inf, notANumberValue, 1e-200, 1e200, 0x1p-121, 0x1p121, -1.0 };

    for (double odd : oddGains)
        for (int count = 2; count <= 6; ++count)
            for (int n : { 1, 2, 7, 32 })
            {
                Rows rows;

                for (int k = 0; k < n; ++k)
                    for (int lane = 0; lane < 2; ++lane)
                    {
                        rows.a[k][lane] = 0.8 + 0.01 * k + 0.1 * lane;

                        for (int j = 0; j < count; ++j)
                            rows.gains[j][k][lane] = 0.5 + 0.02 * j + 0.003 * k;
                    }

                // In one lane of one frame of the last row.
                rows.gains[count - 1][n - 1][n % 2] = odd;
                const bool outside = ! (odd >= 0x1p-120 && odd <= 0x1p120);
                expectFactorsFollowTheQuotient (rows, count, n, outside, "one odd gain");
            }
}

TEST (BandKernels, GainRowsOnAvx2ScaleAndCompareAsTheBaseline)
{
    if (! kzv::dsp::processorHasAvx2Fma())
        GTEST_SKIP() << "this processor runs the baseline rows only";

    std::mt19937 random (37);
    std::uniform_real_distribution<double> unit (0.5, 1.5);

    for (int n = 0; n <= 32; ++n)
        for (int trial = 0; trial < 16; ++trial)
        {
            StereoFrame g[32], a[32], scaled[32];
            const double factor = unit (random);
            int expectedBits = 3;

            for (int k = 0; k < n; ++k)
                for (int lane = 0; lane < 2; ++lane)
                {
                    a[k][lane] = unit (random);
                    // Mostly above, sometimes equal, below or not a number, so that every lane
                    // outcome comes up.
                    const int pick = (int) (random() % 40);
                    g[k][lane] = pick == 0 ? a[k][lane] - 0.1
                                           : (pick == 1 ? notANumberValue : (pick < 8 ? a[k][lane] : a[k][lane] + 0.2));

                    if (! (g[k][lane] >= a[k][lane]))
                        expectedBits &= ~(1 << lane);
                }

            EXPECT_EQ (bankRowsAvx2::lanesAtOrAbove (g, a, n), expectedBits) << n << " frames";

            std::copy_n (g, n, scaled);
            bankRowsAvx2::scale (scaled, n, factor);

            // In one pass: the scaled row against a.
            StereoFrame scaledInPass[32];
            std::copy_n (g, n, scaledInPass);
            int scaledBits = 3;

            for (int k = 0; k < n; ++k)
                for (int lane = 0; lane < 2; ++lane)
                    if (! (g[k][lane] * factor >= a[k][lane]))
                        scaledBits &= ~(1 << lane);

            EXPECT_EQ (bankRowsAvx2::scaleAtOrAbove (scaledInPass, n, factor, a), scaledBits) << n << " frames";

            for (int k = 0; k < n; ++k)
                ASSERT_EQ (std::memcmp (&scaledInPass[k], &scaled[k], sizeof (StereoFrame)), 0) << n << " frames";

            for (int k = 0; k < n; ++k)
                for (int lane = 0; lane < 2; ++lane)
                {
                    const double expected = g[k][lane] * factor;
                    ASSERT_TRUE (sameBits (scaled[k][lane], expected) || expected != expected)
                        << n << " frames, frame " << k;
                }
        }
}

// A "Surgical" band's cut range over a block against the frames taken one after another, lane by
// lane: boosts, cuts, gains that are zero or not a number, and equal factors from different gains
// (the first frame's gain is the deepest cut's), from an empty range and from an earlier block's,
// for every block length up to the capacity.
TEST (BandKernels, CutRangeOnAvx2TakesTheFramesInOrder)
{
    if (! kzv::dsp::processorHasAvx2Fma())
        GTEST_SKIP() << "this processor runs the baseline ranges only";

    constexpr int capacity = 33;
    std::mt19937 random (41);
    std::uniform_real_distribution<double> unit (0.25, 1.0);
    const bankRowsAvx2::CutRange empty { { inf, inf }, { -inf, -inf }, { 1.0, 1.0 }, {}, {} };
    const bankRowsAvx2::CutRange earlier { { 0.3, -0.2 }, { 0.5, 0.1 }, { 0.7, 0.9 }, { 0.0, 1.0 }, { 1.0, 0.0 } };

    for (const auto& start : { empty, earlier })
        for (int n = 0; n <= capacity; ++n)
            for (int trial = 0; trial < 8; ++trial)
            {
                StereoFrame a[capacity], g[capacity], factors[capacity];

                for (int k = 0; k < n; ++k)
                    for (int lane = 0; lane < 2; ++lane)
                    {
                        const int pick = (int) (random() % 24);
                        a[k][lane] = pick == 0 ? 2.0 : unit (random);
                        g[k][lane] = pick == 0   ? 1.0
                                     : pick == 1 ? 0.5 * a[k][lane] // the same factor, 1, from another gain
                                     : pick == 2 ? notANumberValue
                                     : pick == 3 ? 0.0
                                     : pick < 10 ? a[k][lane] + 0.1 * unit (random)
                                                 : a[k][lane] * unit (random);
                    }

                bankRowsAvx2::CutRange range = start;
                bankRowsAvx2::cutRange (a, g, n, range, factors);

                for (int lane = 0; lane < 2; ++lane)
                {
                    double lowest = start.lowest[lane], highest = start.highest[lane];
                    double deepestGain = start.deepestGain[lane];
                    double outside = start.outside[lane], notANumber = start.notANumber[lane];

                    for (int k = 0; k < n; ++k)
                    {
                        const double c = a[k][lane] / g[k][lane] - 1.0;
                        ASSERT_TRUE (sameBits (factors[k][lane], c) || (c != c && factors[k][lane] != factors[k][lane]))
                            << n << " frames, frame " << k << ", lane " << lane;

                        if (g[k][lane] >= a[k][lane])
                            outside = 1.0;
                        else if (c != c)
                            notANumber = 1.0;
                        else
                        {
                            lowest = c < lowest ? c : lowest;

                            if (c > highest)
                            {
                                highest = c;
                                deepestGain = g[k][lane];
                            }
                        }
                    }

                    const auto where = ::testing::Message() << n << " frames, trial " << trial << ", lane " << lane;
                    EXPECT_TRUE (sameBits (range.lowest[lane], lowest)) << where;
                    EXPECT_TRUE (sameBits (range.highest[lane], highest)) << where;
                    EXPECT_TRUE (sameBits (range.deepestGain[lane], deepestGain)) << where;
                    EXPECT_EQ (range.outside[lane], outside) << where;
                    EXPECT_EQ (range.notANumber[lane], notANumber) << where;
                }
            }
}
