/*
 * Tests the oversampler that picks a chain of halfband stages and runs it as one unit. One test
 * pins down which chain each quality mode and sample rate gets; the others select a chain, send a
 * signal up and mostly straight back down, and check latency, level and content. select comes
 * before processing, and the factor it leads to sets the size of the high-rate data. The main and
 * sidechain paths are run side by side to show that they give equal results.
 */
#include "dsp/oversampling/HalfbandOversampler.h"

#include "tests/dsp/SignalTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
using Chain = OversamplingChain;

// Includes Chain::none, so the tests that loop over this also cover a factor of 1 and a latency of
// 0.
const Chain everyChain[] = { Chain::none,
                             Chain::twice345,
                             Chain::twice51,
                             Chain::twice23,
                             Chain::fourTimes345And51,
                             Chain::fourTimes51And23,
                             Chain::eightTimes345And51And23 };

// Up, then straight back down, in blocks of blockSize frames.
template <typename Frame>
std::vector<Frame> roundTrip (HalfbandOversampler<Frame>& oversampler, const std::vector<Frame>& input, int blockSize,
                              bool zeroStuffed)
{
    std::vector<Frame> output (input.size());
    // Sized for the largest factor, 8, so one buffer serves every chain; lower factors leave the
    // rest unused.
    std::vector<Frame> high (8 * (size_t) blockSize);

    for (int start = 0; start < (int) input.size(); start += blockSize)
    {
        const int n = std::min (blockSize, (int) input.size() - start);
        // n counts base-rate frames in both calls, whatever the factor. The last block may be
        // shorter than blockSize.
        oversampler.upsample (input.data() + start, high.data(), n, zeroStuffed);
        oversampler.decimate (high.data(), output.data() + start, n);
    }

    return output;
}
} // namespace

TEST (HalfbandOversampler, ChainFollowsQualityAndRate)
{
    struct Case
    {
        double rate;
        Chain eco, precise, insane;
    };
    // The rates sit close around the steps: 48000 still gets the long 345-tap first stage, while
    // 48000.5 already gets a chain with half the factor. The next step lies somewhere between
    // 96000 and 176400, where no case fixes it.
    const Case cases[] = {
        { 44100.0, Chain::twice345, Chain::fourTimes345And51, Chain::eightTimes345And51And23 },
        { 48000.0, Chain::twice345, Chain::fourTimes345And51, Chain::eightTimes345And51And23 },
        { 48000.5, Chain::none, Chain::twice51, Chain::fourTimes51And23 },
        { 88200.0, Chain::none, Chain::twice51, Chain::fourTimes51And23 },
        { 96000.0, Chain::none, Chain::twice51, Chain::fourTimes51And23 },
        { 176400.0, Chain::none, Chain::none, Chain::twice23 },
        { 192000.0, Chain::none, Chain::none, Chain::twice23 },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (chooseOversamplingChain (QualityMode::eco, c.rate), c.eco) << c.rate;
        EXPECT_EQ (chooseOversamplingChain (QualityMode::precise, c.rate), c.precise) << c.rate;
        // The minus modes share the chains of their full counterparts.
        EXPECT_EQ (chooseOversamplingChain (QualityMode::preciseMinus, c.rate), c.precise) << c.rate;
        EXPECT_EQ (chooseOversamplingChain (QualityMode::insane, c.rate), c.insane) << c.rate;
        EXPECT_EQ (chooseOversamplingChain (QualityMode::insaneMinus, c.rate), c.insane) << c.rate;
        // Values outside the enumeration, above or below, must fall through to the insane chains
        // instead of leaving the choice undefined.
        EXPECT_EQ (chooseOversamplingChain (QualityMode (9), c.rate), c.insane) << c.rate;
        EXPECT_EQ (chooseOversamplingChain (QualityMode (-1), c.rate), c.insane) << c.rate;
    }
}

TEST (HalfbandOversampler, ImpulseComesBackAtTheReportedLatency)
{
    struct Case
    {
        Chain chain;
        int factor, latency;
    };
    // Latencies are in base-rate frames for the way up and down together, and match those of the
    // hand-built chains in HalfbandFirTest.
    const Case cases[] = { { Chain::none, 1, 0 },
                           { Chain::twice345, 2, 171 },
                           { Chain::twice51, 2, 25 },
                           { Chain::twice23, 2, 11 },
                           { Chain::fourTimes345And51, 4, 184 },
                           { Chain::fourTimes51And23, 4, 31 },
                           { Chain::eightTimes345And51And23, 8, 187 } };

    for (bool zeroStuffed : { false, true })
    {
        for (const auto& c : cases)
        {
            HalfbandOversampler<MonoFrame> oversampler;
            oversampler.select (c.chain);
            EXPECT_EQ (oversampler.getFactor(), c.factor);
            EXPECT_EQ (oversampler.getLatency(), c.latency);

            const auto output = roundTrip (oversampler, impulse (400), 32, zeroStuffed);
            // The peak is searched by magnitude, so a large negative frame would be found too and
            // fail the latency check.
            const auto peak = std::max_element (output.begin(), output.end(),
                                                [] (double a, double b) { return std::abs (a) < std::abs (b); });
            double sum = 0.0;

            for (double y : output)
                sum += y;

            EXPECT_EQ (peak - output.begin(), c.latency) << c.factor << "x, zero stuffed " << zeroStuffed;
            EXPECT_NEAR (sum, 1.0, zeroStuffed ? 1e-4 : 1e-8);
        }
    }
}

TEST (HalfbandOversampler, PassbandSignalComesBackDelayed)
{
    // A sine well inside the passband returns as itself, delayed by the latency.
    for (Chain chain : everyChain)
    {
        HalfbandOversampler<StereoFrame> oversampler;
        oversampler.select (chain);
        std::vector<StereoFrame> input (2000);

        // The lanes differ in frequency and level, so swapped or mixed lanes would show. 0.11
        // radians per frame is about 0.0175 of the sample rate, far below the band edge.
        for (size_t i = 0; i < input.size(); ++i)
            input[i] = StereoFrame { std::sin (0.05 * (double) i), 0.5 * std::cos (0.11 * (double) i) };

        const auto output = roundTrip (oversampler, input, 32, false);
        const int latency = oversampler.getLatency();

        // The signal starts abruptly, and the longest chains ring for close to 374 frames, twice
        // their latency of 187. Starting at 600 skips that and keeps i - latency positive.
        for (int i = 600; i < (int) input.size(); ++i)
        {
            EXPECT_NEAR (output[(size_t) i][0], input[(size_t) (i - latency)][0], 1e-4);
            EXPECT_NEAR (output[(size_t) i][1], input[(size_t) (i - latency)][1], 1e-4);
        }
    }
}

TEST (HalfbandOversampler, SidechainStagesInterpolateLikeTheMainStages)
{
    const auto input = noiseSignal (200, 21);

    for (Chain chain : everyChain)
    {
        HalfbandOversampler<MonoFrame> oversampler;
        oversampler.select (chain);
        const int factor = oversampler.getFactor();
        std::vector<double> main (200 * (size_t) factor), sidechain (main.size());

        for (int start = 0; start < 200; start += 25)
        {
            // The calls alternate block by block on purpose. If both paths shared one history,
            // each block would enter it twice and the outputs would drift apart from what a single
            // path gives.
            oversampler.upsample (input.data() + start, main.data() + start * factor, 25, false);
            oversampler.upsampleSidechain (input.data() + start, sidechain.data() + start * factor, 25);
        }

        // Exact equality of whole vectors: both paths must do the same arithmetic in the same
        // order.
        EXPECT_EQ (main, sidechain);
    }
}

TEST (HalfbandOversampler, ZeroStuffingOnlyInsertsZerosBelowEightTimes)
{
    const auto input = noiseSignal (320, 22);

    for (Chain chain : { Chain::twice345, Chain::fourTimes51And23, Chain::eightTimes345And51And23 })
    {
        HalfbandOversampler<MonoFrame> oversampler;
        oversampler.select (chain);
        const int factor = oversampler.getFactor();
        std::vector<double> high (input.size() * (size_t) factor);

        for (int start = 0; start < (int) input.size(); start += 32)
            oversampler.upsample (input.data() + start, high.data() + start * factor, 32, true);

        // Only every factor-th frame carries the (delayed, scaled) input; the 8x chain always
        // interpolates.
        int nonZeroBetween = 0;

        // At a factor of 4, frames 0, 4, 8 and so on may hold input, and the three between them
        // must be exactly zero.
        for (size_t m = 0; m < high.size(); ++m)
            if (m % (size_t) factor != 0 && high[m] != 0.0)
                ++nonZeroBetween;

        if (factor == 8)
            EXPECT_GT (nonZeroBetween, 0);
        else
            EXPECT_EQ (nonZeroBetween, 0);
    }
}

TEST (HalfbandOversampler, ResetClearsTheSelectedChain)
{
    const auto noise = noiseSignal (96, 23);
    const std::vector<double> zeros (96, 0.0);

    for (Chain chain : everyChain)
    {
        HalfbandOversampler<MonoFrame> oversampler;
        oversampler.select (chain);
        // The output is dropped; this run just fills the histories. Without it the zeros below
        // would prove nothing about reset.
        roundTrip (oversampler, noise, 32, false);
        oversampler.reset();

        // Zero in must give exact zeros out, since a single leftover noise frame would show up
        // through the taps. Negative zero also compares equal.
        for (double y : roundTrip (oversampler, zeros, 32, false))
            EXPECT_EQ (y, 0.0);
    }
}
