#include "dsp/dynamics/DetectorLanes.h"

#include "dsp/core/CpuFeatures.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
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

// Levels at every edge of the estimate's range, and beyond it.
std::vector<double> edgeLevels()
{
    const double infinity = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    return {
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

    const std::vector<double> edges = edgeLevels();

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

// The 512-bit forms give the 256-bit form's estimate and the exact root bit for bit, over the
// edge levels and levels spread over the whole range, in blocks of every length from 0 to 13:
// they take whole groups of four frames and leave the rest untouched for the caller.
TEST (DetectorLanes, AmplitudesInWideRegistersMatchTheNarrowForms)
{
    if (! kzv::dsp::cpuHasAvx512())
        GTEST_SKIP() << "no AVX-512";

    std::mt19937_64 generator (11);
    std::uniform_real_distribution<double> exponent (-1100.0, 1100.0), mantissa (1.0, 2.0);
    std::vector<double> spread = edgeLevels();

    for (int i = 0; i < 4000; ++i)
        spread.push_back (std::ldexp (mantissa (generator), (int) exponent (generator)));

    // Dense about the ends of the estimate's range, where a lane takes the exact root instead.
    for (const int end : { -124, 124 })
        for (int e = end - 3; e <= end + 3; ++e)
            for (int i = 0; i < 100; ++i)
                spread.push_back (std::ldexp (mantissa (generator), e));

    const auto sameBits = [] (double a, double b) { return std::memcmp (&a, &b, sizeof a) == 0; };
    const StereoFrame untouched { -7.0, -7.0 };
    size_t next = 0;

    for (int round = 0; round < 2000; ++round)
    {
        const int frames = round % 14;
        std::vector<StereoFrame> first ((size_t) frames), second ((size_t) frames);

        for (int i = 0; i < frames; ++i)
        {
            first[(size_t) i] = StereoFrame { spread[next % spread.size()], spread[(next + 1) % spread.size()] };
            second[(size_t) i] = StereoFrame { spread[(next + 2) % spread.size()], spread[(next + 3) % spread.size()] };
            next += 3;
        }

        const std::vector<StereoFrame> narrow = amplitudesOf (second);
        std::vector<StereoFrame> wide ((size_t) frames, untouched), exact ((size_t) frames, untouched),
            estimated ((size_t) frames, untouched);
        const int done = amplitudesAvx512 (second.data(), wide.data(), frames);
        ASSERT_EQ (done, frames / 4 * 4);
        ASSERT_EQ (
            exactAndEstimatedAmplitudesAvx512 (first.data(), exact.data(), second.data(), estimated.data(), frames),
            done);

        for (int i = 0; i < frames; ++i)
            for (int lane = 0; lane < 2; ++lane)
            {
                const size_t at = (size_t) i;
                const double expectedExact = i < done ? exactAmplitude (first[at][lane]) : untouched[lane];
                const double expectedEstimate = i < done ? narrow[at][lane] : untouched[lane];
                ASSERT_TRUE (sameBits (wide[at][lane], expectedEstimate)) << second[at][lane];
                ASSERT_TRUE (sameBits (estimated[at][lane], expectedEstimate)) << second[at][lane];
                ASSERT_TRUE (sameBits (exact[at][lane], expectedExact)) << first[at][lane];
            }
    }
}
