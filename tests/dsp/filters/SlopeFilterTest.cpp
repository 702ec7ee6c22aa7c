/*
 * Checks a slope filter through its impulse response. An impulse goes through the filter block by
 * block, and the transform of the result is compared with a weighted sum of three high-pass
 * curves. Their corners are fc, fc / 10 and fc / 100, with weights 10, 2 and 1 over 13. A last
 * test compares the stereo lanes with two mono filters and looks at the state after a second
 * design.
 */
#include "dsp/filters/SlopeFilter.h"

#include "tests/dsp/BandBankTestSupport.h"
#include "tests/dsp/SignalTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// The bilinear first-order high-pass with corner fc at x: j t / (j t + 1), t = tan (pi x) / tan (pi fc).
Complex analogHighPass (double x, double fc)
{
    // At x = fc the ratio is 1 and the gain 1 / sqrt (2); at x = 0 both are 0.
    const Complex jt { 0.0, std::tan (M_PI * x) / std::tan (M_PI * fc) };
    return jt / (jt + 1.0);
}

std::vector<double> slopeImpulseResponse (SlopeFilter<MonoFrame>& filter, int length)
{
    std::vector<double> response = impulse (length);

    // Whole blocks of 32 are copied, so length must be a multiple of 32 or the last copy would run
    // past the vector.
    for (size_t start = 0; start < response.size(); start += 32)
    {
        MonoBlock block;
        block.count = 32;
        std::copy_n (response.begin() + (long) start, 32, block.frames);
        filter.process (block);
        std::copy_n (block.frames, 32, response.begin() + (long) start);
    }

    return response;
}
} // namespace

TEST (SlopeFilter, TiltsFromZeroAtDcToUnityAboveTheCorner)
{
    const double fc = 200.0 / 48000.0;
    SlopeFilter<MonoFrame> filter;
    filter.design (fc);
    // The lowest corner, 2 Hz, has a time constant near 3800 samples, so 131072 samples let the
    // tail die out before the transform.
    const auto response = slopeImpulseResponse (filter, 1 << 17);

    for (double hz : { 1.0, 2.0, 20.0, 200.0, 1000.0, 10000.0 })
    {
        const double x = hz / 48000.0;
        const Complex expected =
            (10.0 * analogHighPass (x, fc) + 2.0 * analogHighPass (x, fc / 10.0) + analogHighPass (x, fc / 100.0))
            / 13.0;
        EXPECT_NEAR (std::abs (dtft (response, x) - expected), 0.0, 1e-6) << hz;
    }

    EXPECT_NEAR (std::abs (dtft (response, 0.0)), 0.0, 1e-9);
    EXPECT_NEAR (std::abs (dtft (response, 0.25)), 1.0, 1e-3);
}

TEST (SlopeFilter, SectionsAtOrAboveHalfTheRateOutputZero)
{
    // fc = 0.6: the first section is silent, the other two remain.
    SlopeFilter<MonoFrame> filter;
    filter.design (0.6);
    const auto response = slopeImpulseResponse (filter, 4096);

    for (double x : { 0.01, 0.1, 0.3 })
    {
        // The divisor stays 13 without the weight-10 section, so the gain now tops out at 3 / 13.
        const Complex expected = (2.0 * analogHighPass (x, 0.06) + analogHighPass (x, 0.006)) / 13.0;
        EXPECT_NEAR (std::abs (dtft (response, x) - expected), 0.0, 1e-9) << x;
    }
}

TEST (SlopeFilter, DesignClearsTheStateAndStereoLanesStayApart)
{
    SlopeFilter<StereoFrame> stereo;
    SlopeFilter<MonoFrame> left, right;
    stereo.design (0.01);
    left.design (0.01);
    right.design (0.01);

    const auto l = noiseSignal (32, 1), r = noiseSignal (32, 2);
    StereoBlock block;
    MonoBlock blockLeft, blockRight;
    block.count = blockLeft.count = blockRight.count = 32;

    for (int i = 0; i < 32; ++i)
    {
        block[i] = StereoFrame { l[(size_t) i], r[(size_t) i] };
        blockLeft[i] = l[(size_t) i];
        blockRight[i] = r[(size_t) i];
    }

    stereo.process (block);
    left.process (blockLeft);
    right.process (blockRight);

    for (int i = 0; i < 32; ++i)
    {
        EXPECT_EQ (block[i][0], blockLeft[i]);
        EXPECT_EQ (block[i][1], blockRight[i]);
    }

    // The noise above has gone through the state, so zeros afterwards must come from design
    // itself.
    stereo.design (0.01);

    for (const auto& s : stereo.sections)
        EXPECT_TRUE (s.x1[0] == 0.0 && s.y1[1] == 0.0);
}
