#include "dsp/dynamics/DetectorLanes.h"

#include "dsp/core/CpuFeatures.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace
{
// The exact level: sqrt (max (power, 0)), with std::max's choice for a NaN.
double exactAmplitude (double power)
{
    return std::sqrt (power < 0.0 ? 0.0 : power);
}

// Units in the last place of the exact root between a and the exact root of power.
double ulpsFromExact (double a, double power)
{
    const double exact = exactAmplitude (power);
    return std::abs (a - exact) / (std::nextafter (exact, INFINITY) - exact);
}

std::vector<StereoFrame> amplitudesOf (const std::vector<StereoFrame>& power)
{
    std::vector<StereoFrame> levels (power.size(), StereoFrame { -1.0, -1.0 });
    amplitudesAvx2 (power.data(), levels.data(), (int) power.size());
    return levels;
}

// Within a few units in the last place of the exact root; the exact root itself, sign and all,
// where it is zero, infinite or NaN.
void expectNearExact (double level, double power)
{
    const double exact = exactAmplitude (power);

    if (std::isnan (exact))
    {
        EXPECT_TRUE (std::isnan (level)) << power;
        return;
    }

    if (exact == 0.0 || std::isinf (exact))
    {
        EXPECT_EQ (level, exact) << power;
        EXPECT_EQ (std::signbit (level), std::signbit (exact)) << power;
        return;
    }

    EXPECT_LE (ulpsFromExact (level, power), 2.0) << power;
}
} // namespace

// Levels at every edge of the estimate's range, each in both lanes of a frame, beside an
// ordinary level in the other lane and alone, in every position of a block of odd length.
TEST (DetectorLanes, AmplitudesAtEdgeLevelsMatchTheExactRoot)
{
    if (! kzv::dsp::cpuHasAvx2Fma())
        GTEST_SKIP() << "no AVX2 and FMA";

    const double infinity = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double edges[] = {
        0.0,
        -0.0,
        std::numeric_limits<double>::denorm_min(),
        0x1p-1030,
        DBL_MIN,
        1e-300,
        1e-200,
        (double) FLT_MIN,
        std::nextafter ((double) FLT_MIN, 0.0),
        0x1p-124,
        std::nextafter (0x1p-124, 0.0),
        std::nextafter (0x1p-124, 1.0),
        1e-37,
        1e-20,
        0.25,
        0.5,
        1.0,
        std::nextafter (1.0, 0.0),
        std::nextafter (1.0, 2.0),
        2.0,
        3.0,
        1e20,
        0x1p124,
        std::nextafter (0x1p124, 0.0),
        std::nextafter (0x1p124, infinity),
        (double) FLT_MAX,
        std::nextafter ((double) FLT_MAX, infinity),
        1e300,
        DBL_MAX,
        infinity,
        nan,
        -nan,
        -1e-300,
        -1.0,
        -0x1p124,
        -infinity,
    };

    for (const double edge : edges)
    {
        for (const double other : { edge, 0.7, 1e-310 })
        {
            for (int position = 0; position < 5; ++position)
            {
                std::vector<StereoFrame> power (5, StereoFrame { 0.3, 2e-5 });
                power[(size_t) position] = StereoFrame { edge, other };
                const std::vector<StereoFrame> levels = amplitudesOf (power);

                for (size_t i = 0; i < power.size(); ++i)
                    for (int lane = 0; lane < 2; ++lane)
                        expectNearExact (levels[i][lane], power[i][lane]);
            }
        }
    }
}

// Levels spread over the whole range the estimate covers, and a little beyond, in blocks of
// every length from 1 to 9. Each level is also the same bits computed alone, so that blocks
// split anywhere give the same levels.
TEST (DetectorLanes, AmplitudesStayWithinTwoUnitsInTheLastPlace)
{
    if (! kzv::dsp::cpuHasAvx2Fma())
        GTEST_SKIP() << "no AVX2 and FMA";

    std::mt19937_64 generator (7);
    std::uniform_real_distribution<double> exponent (-130.0, 130.0), mantissa (1.0, 2.0);
    double worst = 0.0;

    for (int round = 0; round < 20000; ++round)
    {
        std::vector<StereoFrame> power ((size_t) (1 + round % 9));

        for (StereoFrame& frame : power)
            frame = StereoFrame { std::ldexp (mantissa (generator), (int) exponent (generator)),
                                  std::ldexp (mantissa (generator), (int) exponent (generator)) };

        const std::vector<StereoFrame> levels = amplitudesOf (power);

        for (size_t i = 0; i < power.size(); ++i)
        {
            const StereoFrame alone = amplitudesOf ({ power[i] })[0];

            for (int lane = 0; lane < 2; ++lane)
            {
                worst = std::max (worst, ulpsFromExact (levels[i][lane], power[i][lane]));
                ASSERT_EQ (levels[i][lane], alone[lane]) << power[i][lane];
            }
        }
    }

    EXPECT_LE (worst, 2.0);
}
