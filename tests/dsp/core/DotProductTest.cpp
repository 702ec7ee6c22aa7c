#include "dsp/core/DotProduct.h"

#include "dsp/core/AlignedBuffer.h"
#include "dsp/core/CpuFeatures.h"
#include "dsp/core/DotProductAvx2.h"
#include "dsp/core/DotProductAvx512.h"
#include "tests/dsp/SignalTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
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

namespace
{
// Two lanes of noise as stereo frames, in the two copies the long stereo form reads: 16 bytes
// apart modulo 32.
struct StereoCopies
{
    std::vector<double> left, right;
    AlignedBuffer<StereoFrame, 32> frames, shiftedStore;

    StereoCopies (int length, int leftSeed, int rightSeed)
        : left (noiseSignal (length, leftSeed)),
          right (noiseSignal (length, rightSeed)),
          frames ((size_t) length),
          shiftedStore ((size_t) length + 1)
    {
        for (size_t i = 0; i < (size_t) length; ++i)
            frames[i] = shiftedStore[i + 1] = StereoFrame { left[i], right[i] };
    }

    const StereoFrame* shifted() const { return shiftedStore.data() + 1; }
};
} // namespace

// The wide kernels (where this processor runs them) against a plain loop per window, for the
// halfband stages' tap counts (and others, so that every number of taps the kernels' steps of
// two or four leave over comes up on both sides of the long sets' threshold, and fewer taps than
// a step) and every count of outputs a block can ask for, with the first window on either half of
// 32 bytes; each output must also be the same whatever the count, so that a block split changes
// nothing.
TEST (DotProduct, WideSlidingFormsMatchOneSumPerWindow)
{
    if (! kzv::dsp::cpuHasAvx2Fma())
        GTEST_SKIP() << "this processor (or KZV_FORCE_SSE2) runs the single forms only";

    constexpr int longest = 200, maximumOutputs = 33, margin = 8;
    constexpr int length = longest + maximumOutputs + margin + 1;
    const StereoCopies copies (length, 9, 10);
    const auto& left = copies.left;
    const auto& right = copies.right;
    const auto& frames = copies.frames;
    const StereoFrame* shiftedFrames = copies.shifted();
    const auto values = noiseSignal (length, 11);
    const auto taps = noiseSignal (100, 12);

    // The first window on either half of 32 bytes, and once without a second copy.
    const struct
    {
        int top;
        bool withCopy;
    } rounds[] = { { maximumOutputs + margin, true },
                   { maximumOutputs + margin + 1, true },
                   { maximumOutputs + margin, false } };

    for (const auto& round : rounds)
    {
        const int top = round.top;
        const bool withCopy = round.withCopy;
        const StereoFrame* second = withCopy ? shiftedFrames + top : nullptr;

        // Window j starts at `top - j`, so the windows reach down to the margin below the outputs.
        for (int tapCount : { 2, 4, 6, 8, 12, 14, 26, 64, 66, 70, 172 })
        {
            std::vector<StereoFrame> outFrames ((size_t) maximumOutputs), allFrames ((size_t) maximumOutputs);
            std::vector<double> outValues ((size_t) maximumOutputs), allValues ((size_t) maximumOutputs);

            wideSlidingSymmetricDotProducts (frames.data() + top, second, taps.data(), tapCount, allFrames.data(),
                                             maximumOutputs);
            wideSlidingSymmetricDotProducts (values.data() + top, taps.data(), tapCount, allValues.data(),
                                             maximumOutputs);

            for (int count = 1; count <= maximumOutputs; ++count)
            {
                wideSlidingSymmetricDotProducts (frames.data() + top, second, taps.data(), tapCount, outFrames.data(),
                                                 count);
                wideSlidingSymmetricDotProducts (values.data() + top, taps.data(), tapCount, outValues.data(), count);

                for (int j = 0; j < count; ++j)
                {
                    double expectedLeft = 0.0, expectedRight = 0.0, expectedValue = 0.0, scale = 0.0;

                    for (int k = 0; k < tapCount; ++k)
                    {
                        const double tap = taps[(size_t) std::min (k, tapCount - 1 - k)];
                        const size_t at = (size_t) (top - j + k);
                        expectedLeft += tap * left[at];
                        expectedRight += tap * right[at];
                        expectedValue += tap * values[at];
                        scale += std::abs (tap);
                    }

                    const auto where = [&] {
                        return std::to_string (tapCount) + " taps, output " + std::to_string (j) + " of "
                               + std::to_string (count) + " from " + std::to_string (top);
                    };
                    EXPECT_NEAR (outFrames[(size_t) j][0], expectedLeft, 1e-14 * scale) << where();
                    EXPECT_NEAR (outFrames[(size_t) j][1], expectedRight, 1e-14 * scale) << where();
                    EXPECT_NEAR (outValues[(size_t) j], expectedValue, 1e-14 * scale) << where();

                    EXPECT_EQ (outFrames[(size_t) j][0], allFrames[(size_t) j][0]) << where();
                    EXPECT_EQ (outFrames[(size_t) j][1], allFrames[(size_t) j][1]) << where();
                    EXPECT_EQ (outValues[(size_t) j], allValues[(size_t) j]) << where();
                }
            }
        }
    }
}

// The 512-bit form must give what the AVX2 form gives, bit for bit, so that a processor's choice
// never changes the sound: tap sets whose halves leave every remainder by four (the last taps
// add in apart from the main loop), the first window on either half of 32 bytes, and outputs in
// up to four passes.
TEST (DotProduct, TheWidestStereoFormEqualsTheAvx2FormExactly)
{
    if (! kzv::dsp::cpuHasAvx512())
        GTEST_SKIP() << "this processor (or KZV_FORCE_SSE2) has no 512-bit form";

    constexpr int longest = 346, outputs = 32, margin = 8;
    constexpr int length = longest + outputs + margin + 1;
    const StereoCopies copies (length, 21, 22);
    const auto taps = noiseSignal (longest / 2, 23);

    for (int top : { outputs + margin, outputs + margin + 1 })
    {
        for (int tapCount : { 64, 66, 68, 70, 172, 174, 344, 346 })
        {
            std::vector<StereoFrame> wide ((size_t) outputs), reference ((size_t) outputs);
            dotProductAvx512::slidingSymmetric (copies.frames.data() + top, taps.data(), tapCount, wide.data(),
                                                outputs);
            dotProductAvx2::slidingSymmetricAligned (copies.frames.data() + top, copies.shifted() + top, taps.data(),
                                                     tapCount, reference.data(), outputs);

            for (int j = 0; j < outputs; ++j)
            {
                EXPECT_EQ (wide[(size_t) j][0], reference[(size_t) j][0]) << tapCount << " taps, output " << j;
                EXPECT_EQ (wide[(size_t) j][1], reference[(size_t) j][1]) << tapCount << " taps, output " << j;
            }
        }
    }
}

// The same for the mono form, which takes any tap set: halves that leave every remainder by eight
// (the last taps add in apart from the main loop), odd and even counts, and outputs in up to two
// passes.
TEST (DotProduct, TheWidestMonoFormEqualsTheAvx2FormExactly)
{
    if (! kzv::dsp::cpuHasAvx512())
        GTEST_SKIP() << "this processor (or KZV_FORCE_SSE2) has no 512-bit form";

    constexpr int longest = 346, outputs = 32, margin = 16;
    const auto values = noiseSignal (longest + outputs + margin, 24);
    const auto taps = noiseSignal (longest / 2, 25);
    const double* top = values.data() + outputs + margin;

    for (int tapCount : { 3, 7, 16, 31, 33, 48, 50, 52, 54, 56, 58, 60, 62, 64, 345, 346 })
    {
        std::vector<double> wide ((size_t) outputs), reference ((size_t) outputs);
        dotProductAvx512::slidingSymmetric (top, taps.data(), tapCount, wide.data(), outputs);
        dotProductAvx2::slidingSymmetric (top, taps.data(), tapCount, reference.data(), outputs);

        for (int j = 0; j < outputs; ++j)
            EXPECT_EQ (wide[(size_t) j], reference[(size_t) j]) << tapCount << " taps, output " << j;
    }
}
