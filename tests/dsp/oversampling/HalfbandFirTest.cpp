/*
 * Tests the halfband design and the stages built on it against plain reference arithmetic. The
 * taps are checked first for symmetry, zeros and frequency response; then upsampling and
 * decimation are compared with a direct convolution of those taps. runChain joins stages into a
 * whole up-and-down path, from which the tests read latency, DC gain and independence of the block
 * size. The stages carry history from call to call, so each test feeds a stage its signal in order
 * and builds a new stage for a new run.
 */
#include "dsp/oversampling/HalfbandFir.h"

#include "tests/dsp/SignalTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <functional>
#include <vector>

namespace
{
// The centre indices are 172, 25 and 11, so the sizes cover both an even and an odd centre. The
// two cases align their output differently, which is why lag and phase are worked out per size
// below.
constexpr int stageSizes[] = { 345, 51, 23 };

// Frequency is in cycles per sample at the rate the taps run at, so 0.5 is the highest meaningful
// value and 0.25 the halfband point.
double magnitudeAt (const std::vector<double>& taps, double frequency)
{
    std::complex<double> sum;

    for (size_t i = 0; i < taps.size(); ++i)
        sum += taps[i] * std::polar (1.0, -2.0 * 3.141592653589793 * frequency * (double) i);

    return std::abs (sum);
}

// Direct convolution of the designed taps with a sequence (zero before index 0).
double convolveAt (const std::vector<double>& taps, const std::vector<double>& signal, int index)
{
    double sum = 0.0;

    for (int j = 0; j < (int) taps.size(); ++j)
        if (index - j >= 0 && index - j < (int) signal.size())
            sum += taps[(size_t) j] * signal[(size_t) (index - j)];

    return sum;
}

// Runs `process` over count items in consecutive blocks of the given sizes (repeated).
void inBlocks (int count, const std::vector<int>& sizes, const std::function<void (int, int)>& process)
{
    // The sizes repeat until count is used up, and the last block is cut to fit: 300 items in
    // blocks of 32, 7 and 19 make five rounds of 58 and a final block of 10. Sizes must be
    // positive, or start would stop advancing.
    for (int start = 0, k = 0; start < count; ++k)
    {
        const int n = std::min (sizes[(size_t) k % sizes.size()], count - start);
        process (start, n);
        start += n;
    }
}

// A hand-built up-then-down chain as the engine's stages run it. Returns the base-rate output.
struct Chain
{
    std::vector<int> upTaps; // base rate first
    bool pairDown;           // decimate the top two stages with a pair
    bool zeroStuffed;
};

// Each block climbs through the up stages, doubling in length each time, and comes back down to
// its old length before the next block starts. Stages and registerFrame live outside the block
// loop because their history must carry over from block to block.
std::vector<double> runChain (const Chain& chain, const std::vector<double>& input, int blockSize)
{
    std::vector<MonoHalfbandFir> ups;

    // A gain of 2 makes up for the zeros between input frames, which halve the level at DC.
    for (int taps : chain.upTaps)
        ups.emplace_back (taps, 2.0);

    const int stages = (int) chain.upTaps.size();
    const int factor = 1 << stages;

    // Down: a pair over the top two stages, then single decimators for the rest (8x: with a
    // one-frame register between the pair and the 345-tap stage).
    std::vector<HalfbandDecimator<MonoFrame>> singles;
    std::vector<HalfbandFirPair<MonoFrame>> pairs;
    // With a pair the chain needs at least two stages, since the pair takes the two highest. {
    // 345, 51, 23 } leaves one single decimator, the 345-tap one; { 51, 23 } leaves none.
    const int singleCount = chain.pairDown ? stages - 2 : stages;

    if (chain.pairDown)
        pairs.emplace_back (chain.upTaps[(size_t) stages - 2], chain.upTaps[(size_t) stages - 1]);

    // Built from the highest remaining rate downwards, because the loop over singles runs them in
    // this order.
    for (int s = singleCount - 1; s >= 0; --s)
        singles.emplace_back (chain.upTaps[(size_t) s]);

    std::vector<double> output (input.size());
    double registerFrame = 0.0;

    inBlocks ((int) input.size(), { blockSize }, [&] (int start, int n) {
        std::vector<double> signal (input.begin() + start, input.begin() + start + n);

        for (auto& up : ups)
        {
            std::vector<double> higher (signal.size() * 2);

            if (chain.zeroStuffed)
                up.upsampleZeroStuffed (signal.data(), higher.data(), (int) signal.size());
            else
                up.upsample (signal.data(), higher.data(), (int) signal.size());

            signal = higher;
        }

        EXPECT_EQ ((int) signal.size(), factor * n);
        int length = (int) signal.size();

        if (chain.pairDown)
        {
            // One slot more than the pair fills: its output starts at index 1 and index 0 is kept
            // for the frame carried over from the previous block.
            std::vector<double> lower ((size_t) length / 4 + 1);
            pairs[0].decimate (signal.data(), lower.data() + 1, length / 4);
            length /= 4;

            if (singleCount > 0)
            {
                // Read the old frame before storing the new one, or the carried frame is lost. The
                // delay of one frame at twice the base rate makes the total latency whole: 172
                // frames up and 170 down through the 345-tap stages plus 31 through the 51 and 23
                // ones give 373; the register makes it 374, which is 187 base frames.
                lower[0] = registerFrame;
                registerFrame = lower[(size_t) length];
                signal.assign (lower.begin(), lower.begin() + length);
            }
            else
            {
                signal.assign (lower.begin() + 1, lower.begin() + 1 + length);
            }
        }

        for (auto& down : singles)
        {
            // Input and output share one buffer, so this also relies on decimate coping with
            // output that overwrites frames it has already been given.
            down.decimate (signal.data(), signal.data(), length / 2);
            length /= 2;
        }

        std::copy_n (signal.begin(), n, output.begin() + start);
    });

    return output;
}
} // namespace

TEST (HalfbandDesign, TapsAreSymmetricNormalisedAndZeroAtEvenDistances)
{
    for (int tapCount : stageSizes)
    {
        const auto taps = designHalfbandLowpass (tapCount, 4);
        ASSERT_EQ ((int) taps.size(), tapCount);
        const int centre = (tapCount - 1) / 2;
        double sum = 0.0;

        for (int i = 0; i < tapCount; ++i)
        {
            sum += taps[(size_t) i];
            EXPECT_NEAR (taps[(size_t) i], taps[(size_t) (tapCount - 1 - i)], 2e-16) << tapCount << " tap " << i;

            // The centre itself is at distance 0 and must not be zero, hence the first condition.
            // With 345 taps the centre is 172, so even the outermost taps, at distance 172, are
            // zeros; with 51 and 23 the outermost distance is odd and those taps count.
            if (i != centre && (i - centre) % 2 == 0)
                EXPECT_EQ (taps[(size_t) i], 0.0) << tapCount << " tap " << i;
            else
                EXPECT_NE (taps[(size_t) i], 0.0) << tapCount << " tap " << i;
        }

        EXPECT_NEAR (sum, 1.0, 1e-15);
        EXPECT_NEAR (taps[(size_t) centre], 0.5, 1e-3);
    }
}

TEST (HalfbandDesign, IsAHalfbandLowPass)
{
    // Flat passband, -6 dB at a quarter of the rate, deep stopband; the longer the sharper.
    struct Case
    {
        int taps;
        double passEdge, stopEdge, passRippleDb, stopDb;
    };

    // Edges are fractions of the higher rate, so 0.235 is 0.47 of the base rate. The band between
    // passEdge and stopEdge is left unchecked apart from the point at 0.25, where a gain of 0.5 is
    // the -6 dB.
    for (const auto& c : { Case { 345, 0.235, 0.267, 0.01, -100.0 }, Case { 51, 0.16, 0.362, 0.01, -100.0 },
                           Case { 23, 0.055, 0.44, 0.01, -55.0 } })
    {
        const auto taps = designHalfbandLowpass (c.taps, 4);
        EXPECT_NEAR (magnitudeAt (taps, 0.25), 0.5, 1e-3) << c.taps;

        for (double f = 0.0; f <= c.passEdge; f += 0.001)
            EXPECT_LT (std::abs (20.0 * std::log10 (magnitudeAt (taps, f))), c.passRippleDb) << c.taps << " at " << f;

        for (double f = c.stopEdge; f <= 0.5; f += 0.001)
            EXPECT_LT (20.0 * std::log10 (magnitudeAt (taps, f)), c.stopDb) << c.taps << " at " << f;
    }
}

TEST (HalfbandFir, PacksTheOffCentreTapsAndScalesByTheGain)
{
    struct Case
    {
        int taps, packed, historyCentre;
    };

    for (const auto& c : { Case { 345, 172, 86 }, Case { 51, 26, 13 }, Case { 23, 12, 6 } })
    {
        const MonoHalfbandFir stage (c.taps, 2.0);
        const auto designed = designHalfbandLowpass (c.taps, 4);
        const int centre = (c.taps - 1) / 2;
        EXPECT_EQ (stage.getOffCentreTapCount(), c.packed);
        // Exact equality is fair here, because doubling a binary floating-point number does not
        // round.
        EXPECT_EQ (stage.getCentreTap(), 2.0 * designed[(size_t) centre]);

        // The packed taps are those at odd distances from the centre, in index order. For 345 taps
        // the centre is 172, so i starts at 1 and 172 taps follow; for 51 it is 25, so i starts at
        // 0 and 26 follow. Padding then fills the tables to 176 and 32.
        for (int k = 0, i = (centre + 1) % 2; k < c.packed; ++k, i += 2)
            EXPECT_EQ (stage.getOffCentreTaps()[k], 2.0 * designed[(size_t) i]);

        // The table is padded with zeros to a multiple of 8.
        for (int k = c.packed; k < (c.packed + 7) / 8 * 8; ++k)
            EXPECT_EQ (stage.getOffCentreTaps()[k], 0.0);
    }
}

TEST (HalfbandFir, UpsamplingIsTheZeroStuffedConvolutionWithTwiceTheTaps)
{
    const auto input = noiseSignal (300, 11);

    for (int tapCount : stageSizes)
    {
        auto taps = designHalfbandLowpass (tapCount, 4);

        // The reference needs the same gain of 2 that the stage is built with.
        for (double& tap : taps)
            tap *= 2.0;

        std::vector<double> stuffed (input.size() * 2, 0.0);

        for (size_t t = 0; t < input.size(); ++t)
            stuffed[2 * t] = input[t];

        MonoHalfbandFir stage (tapCount, 2.0);
        std::vector<double> output (stuffed.size());
        inBlocks ((int) input.size(), { 32, 7, 19 },
                  [&] (int start, int n) { stage.upsample (input.data() + start, output.data() + 2 * start, n); });

        // An odd centre index puts the filter's output one high-rate frame later.
        const int lag = ((tapCount - 1) / 2) % 2;

        // The lag is 0 for 345 taps and 1 for 51 and 23. It puts the centre tap's copies of the
        // input on even output frames: 2t + 172, and 2t + 25 + 1. At m = 0 with a lag of 1,
        // convolveAt gets index -1 and returns 0, so the first frame must be silent.
        for (int m = 0; m < (int) output.size(); ++m)
            EXPECT_NEAR (output[(size_t) m], convolveAt (taps, stuffed, m - lag), 1e-14) << tapCount << " at " << m;
    }
}

TEST (HalfbandFir, DecimationIsTheConvolutionTakenAtEveryOtherFrame)
{
    const auto input = noiseSignal (600, 12);

    for (int tapCount : stageSizes)
    {
        const auto taps = designHalfbandLowpass (tapCount, 4);
        HalfbandDecimator<MonoFrame> stage (tapCount);
        std::vector<double> output (input.size() / 2);
        inBlocks ((int) output.size(), { 32, 5, 13 },
                  [&] (int start, int n) { stage.decimate (input.data() + 2 * start, output.data() + start, n); });

        // Output i may use input up to frame 2i + 1. With an odd centre that is the convolution
        // index itself. With 345 taps the index is 2i + 2, one frame ahead, which works because
        // the first tap is zero; for the last output, index 600 lies past the input and convolveAt
        // skips that term.
        const int phase = ((tapCount - 1) / 2) % 2 == 0 ? 2 : 1;

        for (int i = 0; i < (int) output.size(); ++i)
            EXPECT_NEAR (output[(size_t) i], convolveAt (taps, input, 2 * i + phase), 1e-14) << tapCount << " at " << i;
    }
}

TEST (HalfbandFir, StereoLanesMatchTheMonoStage)
{
    const auto left = noiseSignal (200, 13), right = noiseSignal (200, 14);
    const auto frames = stereoSignal (left, right);

    for (int tapCount : stageSizes)
    {
        StereoHalfbandFir stereo (tapCount, 2.0);
        MonoHalfbandFir monoLeft (tapCount, 2.0), monoRight (tapCount, 2.0);
        std::vector<StereoFrame> up (400);
        std::vector<double> upLeft (400), upRight (400);
        inBlocks (200, { 32 }, [&] (int start, int n) {
            stereo.upsample (frames.data() + start, up.data() + 2 * start, n);
            monoLeft.upsample (left.data() + start, upLeft.data() + 2 * start, n);
            monoRight.upsample (right.data() + start, upRight.data() + 2 * start, n);
        });

        // The pair decimates by four, so the 400 upsampled frames come down to 100.
        HalfbandFirPair<StereoFrame> stereoPair (tapCount, 23);
        HalfbandFirPair<MonoFrame> pairLeft (tapCount, 23), pairRight (tapCount, 23);
        std::vector<StereoFrame> down (100);
        std::vector<double> downLeft (100), downRight (100);
        stereoPair.decimate (up.data(), down.data(), 100);
        pairLeft.decimate (upLeft.data(), downLeft.data(), 100);
        pairRight.decimate (upRight.data(), downRight.data(), 100);

        for (int i = 0; i < 400; ++i)
        {
            EXPECT_NEAR (up[(size_t) i][0], upLeft[(size_t) i], 1e-15);
            EXPECT_NEAR (up[(size_t) i][1], upRight[(size_t) i], 1e-15);
        }

        for (int i = 0; i < 100; ++i)
        {
            EXPECT_NEAR (down[(size_t) i][0], downLeft[(size_t) i], 1e-15);
            EXPECT_NEAR (down[(size_t) i][1], downRight[(size_t) i], 1e-15);
        }
    }
}

// Zero-stuffed blocks keep the same history as interpolating ones: a stereo stage that switches
// between the two (in blocks of several sizes, so that the switches fall before and after the
// history's copies back up) interpolates afterwards exactly as one that never switched.
TEST (HalfbandFir, InterpolationAfterZeroStuffedBlocksIsUnchanged)
{
    const auto left = noiseSignal (1200, 17), right = noiseSignal (1200, 18);
    const auto frames = stereoSignal (left, right);

    for (int tapCount : stageSizes)
    {
        StereoHalfbandFir steady (tapCount, 2.0), switching (tapCount, 2.0);
        std::vector<StereoFrame> expected (2400), output (2400);
        int block = 0;

        inBlocks (1200, { 32, 7, 32, 20, 1, 32 }, [&] (int start, int n) {
            steady.upsample (frames.data() + start, expected.data() + 2 * start, n);

            // The pattern of six block sizes and the count of three line up, so the zero-stuffed
            // blocks are those of 7 and 1 frames. Their output rightly differs from the steady
            // stage's, so they return before the comparison.
            if (block++ % 3 == 1)
            {
                switching.upsampleZeroStuffed (frames.data() + start, output.data() + 2 * start, n);
                return;
            }

            switching.upsample (frames.data() + start, output.data() + 2 * start, n);

            for (int i = 2 * start; i < 2 * (start + n); ++i)
            {
                // A failed ASSERT returns from this lambda, not from the test, so inBlocks goes on
                // with the next block.
                ASSERT_EQ (output[(size_t) i][0], expected[(size_t) i][0]) << tapCount << " taps at " << i;
                ASSERT_EQ (output[(size_t) i][1], expected[(size_t) i][1]) << tapCount << " taps at " << i;
            }
        });
    }
}

TEST (HalfbandFir, ImpulsePeaksAtTheChainLatencyWithUnitSum)
{
    struct Case
    {
        Chain chain;
        int latency;
    };
    const Case cases[] = {
        { { { 345 }, false, false }, 171 },  { { { 51 }, false, false }, 25 },
        { { { 23 }, false, false }, 11 },    { { { 345, 51 }, true, false }, 184 },
        { { { 51, 23 }, true, false }, 31 }, { { { 345, 51, 23 }, true, false }, 187 },
    };

    for (bool zeroStuffed : { false, true })
    {
        // Taken by value because zeroStuffed is overwritten for each run.
        for (auto c : cases)
        {
            c.chain.zeroStuffed = zeroStuffed;
            // 400 frames hold the whole response: the two 345-tap filters alone spread the impulse
            // over about 344 base frames.
            const auto output = runChain (c.chain, impulse (400), 32);
            const auto peak = std::max_element (output.begin(), output.end(),
                                                [] (double a, double b) { return std::abs (a) < std::abs (b); });
            double sum = 0.0;

            for (double y : output)
                sum += y;

            EXPECT_EQ (peak - output.begin(), c.latency)
                << c.chain.upTaps.size() << " stages, zero stuffed " << zeroStuffed;

            // Unit gain at DC, up to the images that the centre taps (0.5 within 2e-5) let
            // through when the up stages only stuff zeros.
            EXPECT_NEAR (sum, 1.0, zeroStuffed ? 1e-4 : 1e-8);
        }
    }
}

TEST (HalfbandFir, ChainLatenciesFollowTheTapCounts)
{
    // The figure covers the way up as well as down, in base-rate frames. For 345 taps that is 172
    // up and 170 down at the higher rate, halved to 171; for 51 it is 26 and 24, giving 25.
    EXPECT_EQ (HalfbandDecimator<MonoFrame> (345).getChainLatency(), 171);
    EXPECT_EQ (HalfbandDecimator<StereoFrame> (51).getChainLatency(), 25);
    EXPECT_EQ (HalfbandDecimator<MonoFrame> (23).getChainLatency(), 11);
    // Counted at twice the base rate, the filters give 172 + 13 + 12 + 170 = 367 frames, or 183.5
    // base frames. The expected 184 therefore includes half a base frame more in the pair, which
    // keeps the latency a whole number.
    EXPECT_EQ ((HalfbandFirPair<MonoFrame> (345, 51).getChainLatency()), 184);
    EXPECT_EQ ((HalfbandFirPair<StereoFrame> (51, 23).getChainLatency()), 31);
}

TEST (HalfbandFir, AnyBlockSplitGivesIdenticalOutput)
{
    const auto input = noiseSignal (1000, 15);
    const Chain chains[] = { { { 345 }, false, false },
                             { { 51, 23 }, true, false },
                             { { 345, 51, 23 }, true, false },
                             { { 51, 23 }, true, true } };

    for (const auto& chain : chains)
    {
        const auto reference = runChain (chain, input, 32);

        for (int blockSize : { 1, 3, 16, 17, 31, 100 })
        {
            const auto output = runChain (chain, input, blockSize);

            // Compared bit for bit: each frame must be summed in the same order wherever the block
            // borders fall, or rounding would differ.
            for (size_t i = 0; i < input.size(); ++i)
                ASSERT_EQ (output[i], reference[i]) << "block " << blockSize << " at " << i;
        }
    }
}

TEST (HalfbandFir, ResetStagesOutputZerosForZeros)
{
    const auto noise = noiseSignal (64, 16);
    const std::vector<double> zeros (64, 0.0);

    for (int tapCount : stageSizes)
    {
        MonoHalfbandFir up (tapCount, 2.0);
        HalfbandDecimator<MonoFrame> down (tapCount);
        HalfbandFirPair<MonoFrame> pair (tapCount, 23);
        std::vector<double> high (128), low (32), quarter (16);

        // Noise first, so that the histories hold something for reset to clear; fresh stages would
        // give zeros anyway.
        up.upsample (noise.data(), high.data(), 64);
        down.decimate (noise.data(), low.data(), 32);
        pair.decimate (noise.data(), quarter.data(), 16);
        up.reset();
        down.reset();
        pair.reset();

        up.upsample (zeros.data(), high.data(), 64);
        up.upsampleZeroStuffed (zeros.data(), high.data(), 64);
        down.decimate (zeros.data(), low.data(), 32);
        pair.decimate (zeros.data(), quarter.data(), 16);

        for (double y : high)
            EXPECT_EQ (y, 0.0);
        for (double y : low)
            EXPECT_EQ (y, 0.0);
        for (double y : quarter)
            EXPECT_EQ (y, 0.0);
    }
}
