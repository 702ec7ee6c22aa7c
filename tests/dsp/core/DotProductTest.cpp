#include "dsp/core/DotProduct.h"

#include "tests/dsp/SignalTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

TEST (DotProduct, PaddedTapsGiveThePlainSum)
{
    const std::vector<double> taps { 0.5, -1.0, 2.0, 0.25, 3.0, 0.0, 0.0, 0.0 };
    const std::vector<double> data { 1.0, 2.0, 3.0, 4.0, 5.0, 99.0, 99.0, 99.0 };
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
        std::vector<double> taps (176, 0.0);

        for (int i = 0; i < count; ++i)
        {
            taps[(size_t) i] = a[(size_t) i];
            expected += a[(size_t) i] * b[(size_t) (i + offset)];
        }

        EXPECT_NEAR (dotProduct (taps.data(), b.data() + offset, count), expected, 1e-12);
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

    const StereoFrame sum = dotProductFrames (frames.data(), padded.data(), 26);
    EXPECT_NEAR (sum[0], expectedLeft, 1e-13);
    EXPECT_NEAR (sum[1], expectedRight, 1e-13);
}

TEST (DotProduct, SymmetricFormsMatchThePlainSumOfTheMirroredTaps)
{
    const auto a = noiseSignal (200, 6), b = noiseSignal (201, 7), c = noiseSignal (201, 8);
    const auto frames = stereoSignal (b, c);

    for (int count : { 2, 4, 6, 8, 10, 12, 14, 26, 30, 172 })
    {
        // The full taps mirror the first half.
        std::vector<double> half (a.begin(), a.begin() + count / 2), taps ((size_t) count);
        std::vector<StereoFrame> halfFrames;

        for (int i = 0; i < count / 2; ++i)
        {
            taps[(size_t) i] = taps[(size_t) (count - 1 - i)] = half[(size_t) i];
            halfFrames.push_back (StereoFrame { half[(size_t) i], half[(size_t) i] });
        }

        for (int offset : { 0, 1 })
        {
            double expected = 0.0;

            for (int i = 0; i < count; ++i)
                expected += taps[(size_t) i] * b[(size_t) (i + offset)];

            EXPECT_NEAR (symmetricDotProduct (half.data(), b.data() + offset, count), expected, 1e-13) << count;
        }

        double left = 0.0, right = 0.0;

        for (int i = 0; i < count; ++i)
        {
            left += taps[(size_t) i] * b[(size_t) i];
            right += taps[(size_t) i] * c[(size_t) i];
        }

        const StereoFrame sum = symmetricDotProductFrames (frames.data(), halfFrames.data(), count);
        EXPECT_NEAR (sum[0], left, 1e-13) << count;
        EXPECT_NEAR (sum[1], right, 1e-13) << count;
    }
}

TEST (DotProduct, SymmetricFormsReadNothingBeyondTheCount)
{
    // Whatever lies past the data, even infinity, stays out of the sum.
    const std::vector<double> half { 0.25, -0.5, 1.0 };
    const std::vector<double> data { 1.0, 2.0, 3.0, 4.0, 5.0, 6.0, HUGE_VAL, HUGE_VAL };
    EXPECT_EQ (symmetricDotProduct (half.data(), data.data(), 6), 0.25 * 7.0 - 0.5 * 7.0 + 1.0 * 7.0);

    const auto frames = stereoSignal (std::vector<double> { 1.0, 2.0, 3.0, 4.0, 5.0, 6.0, HUGE_VAL },
                                      std::vector<double> { -1.0, -2.0, -3.0, -4.0, -5.0, -6.0, HUGE_VAL });
    const auto halfFrames = stereoSignal (half, half);
    const StereoFrame sum = symmetricDotProductFrames (frames.data(), halfFrames.data(), 6);
    EXPECT_EQ (sum[0], 5.25);
    EXPECT_EQ (sum[1], -5.25);
}
