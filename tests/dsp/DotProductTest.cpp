/*
 * Compares the dot product routines with sums worked out by hand or by a plain loop, for single
 * values and for stereo frames.
 */
#include "dsp/DotProduct.h"

#include "TestSignals.h"

#include <gtest/gtest.h>

#include <vector>

TEST (DotProduct, PaddedTapsGiveThePlainSum)
{
    const std::vector<double> taps { 0.5, -1.0, 2.0, 0.25, 3.0, 0.0, 0.0, 0.0 };
    const std::vector<double> data { 1.0, 2.0, 3.0, 4.0, 5.0, 99.0, 99.0, 99.0 };
    // The 99s lie beyond the count of 5 and meet zero taps, so reading past the count up to the
    // padded end still gives 20.5.
    EXPECT_EQ (dotProduct (taps.data(), data.data(), 5), 0.5 - 2.0 + 6.0 + 1.0 + 15.0);
    EXPECT_EQ (dotProduct (taps.data(), data.data(), 0), 0.0);
}

TEST (DotProduct, AgreesWithAPlainLoopOnUnalignedData)
{
    const auto a = noiseSignal (200, 1), b = noiseSignal (200, 2);

    for (int offset : { 0, 1, 3 })
    {
        const int count = 173;
        double expected = 0.0;
        // 173 taps in 176 places leave three zeros as padding; at offset 3 the data is read no
        // further than index 178 of 200.
        std::vector<double> taps (176, 0.0);

        for (int i = 0; i < count; ++i)
        {
            taps[(size_t) i] = a[(size_t) i];
            expected += a[(size_t) i] * b[(size_t) (i + offset)];
        }

        EXPECT_NEAR (dotProduct (taps.data(), b.data() + offset, count), expected, 1e-12);
        // The padded side may be either argument.
        EXPECT_NEAR (dotProduct (b.data() + offset, taps.data(), count), expected, 1e-12);
    }
}

TEST (DotProduct, FramesAreSummedLaneByLane)
{
    const auto left = noiseSignal (28, 3), right = noiseSignal (28, 4), taps = noiseSignal (28, 5);
    std::vector<double> padded (taps.begin(), taps.begin() + 26);
    padded.resize (28, 0.0);
    const auto frames = stereoSignal (left, right);

    double expectedLeft = 0.0, expectedRight = 0.0;

    for (size_t i = 0; i < 26; ++i)
    {
        expectedLeft += padded[i] * left[i];
        expectedRight += padded[i] * right[i];
    }

    // Taps 26 and 27 are zero while the frames there hold noise.
    const StereoFrame sum = dotProductFrames (frames.data(), padded.data(), 26);
    EXPECT_NEAR (sum[0], expectedLeft, 1e-13);
    EXPECT_NEAR (sum[1], expectedRight, 1e-13);
}
