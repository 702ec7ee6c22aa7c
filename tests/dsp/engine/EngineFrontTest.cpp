/*
 * Runs an EngineFront on noise and compares its output with the delayed input, a hand-computed mix
 * or a second front, and checks its latency, curve, meter and analyser queries. Most tests
 * configure a front, prepare and reset it, then stream audio through runFront in short sub-blocks.
 * Stereo and dual mono go through a stereo engine and the other channel modes through a mono one.
 * Both engines must report and keep the same latency, because a channel that skips the processing
 * is delayed to stay aligned with the processed one.
 */
#include "dsp/engine/EngineFront.h"
#include "dsp/core/LevelMaths.h"
#include "dsp/dynamics/LevelMeter.h"

#include "tests/dsp/engine/EngineTestSupport.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/ModePrinting.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

namespace
{
// Exactly the delay: a misaligned or wrongly scaled path misses by many orders more. The banks'
// smoothed unity gains may sit an ulp off 1.
constexpr double rounding = 1e-12;

std::unique_ptr<EngineFront> transparentFront (double rate, QualityMode quality, bool fixedLatency = false)
{
    // The latency choice goes in before prepareFront, so the front is prepared with the lookahead
    // setting the caller asked for. The caller owns the result.
    auto front = std::make_unique<EngineFront>();
    makeTransparent (*front, fixedLatency);
    prepareFront (*front, rate, quality);
    return front;
}

// A front whose processing halves the signal (wide band at 0.5, no auto gain), so that the
// processed and the unprocessed channels of each mode can be told apart. "Eco" at 96 kHz runs
// the bank at the base rate, so the halving is exact at every frequency.
std::unique_ptr<EngineFront> halvingFront()
{
    auto front = transparentFront (96000.0, QualityMode::eco);
    front->setAutoGain (false);
    front->setWideBand (0.5, 1.0);
    // The routing test expects exact halving from the first delayed frame, so the new gain has to
    // be fully in force before audio arrives, without a ramp from the old one.
    front->reset();
    return front;
}

// A wide-band compressor that reacts to anything above -40 dBFS.
void compressWideBand (EngineFront& front)
{
    front.setBandDynamics (wideBand, { 4.0, false, 1.0, 50.0, ReleaseType::staticRelease, Direction::above });
    // Unity gain with a threshold of 0.01, which is 20 log10 (0.01) = -40 dB.
    front.setWideBand (1.0, 0.01);
    front.setBandMode (wideBand, { true, DynamicsMode::on, true, false });
}
} // namespace

TEST (EngineFront, TransparentBankDelaysByExactlyTheReportedLatency)
{
    // The run is much longer than the largest latency in these tests, so most of the input comes
    // out again and takes part in the comparison.
    const auto input = stereoNoise (3000, 1);

    for (double rate : engineTestRates)
    {
        for (const auto quality : allModes<QualityMode>())
        {
            for (bool fixedLatency : { false, true })
            {
                // A new front for every combination keeps audio and filter states of one case out
                // of the next.
                const auto front = transparentFront (rate, quality, fixedLatency);
                const int latency = front->getLatencySamples();
                EXPECT_LT (largestDelayError (input, runFront (*front, input), latency), rounding)
                    << rate << " Hz, quality " << quality << ", fixed latency " << fixedLatency << ", latency "
                    << latency;

                // The mono path through the mono engine and its pad takes as long.
                front->setChannelMode (ChannelMode::left);
                // This front has just carried the stereo run. The second comparison starts again
                // at input frame 0, so nothing of the first run may still be in the delays.
                front->reset();
                // In "Left" the left channel passes the mono engine while the right one is only
                // delayed. Comparing both with one latency covers the processing path and the
                // plain delay together.
                EXPECT_LT (largestDelayError (input, runFront (*front, input, { 32 }, ChannelMode::left), latency),
                           rounding)
                    << rate << " Hz, quality " << quality << ", mono engine";
            }
        }
    }
}

TEST (EngineFront, LatencyIsThatOfTheHighestQualityPlusTheLookahead)
{
    struct Case
    {
        double rate;
        // The latency without lookahead, and the frames the lookahead adds. At 44.1 kHz and 8x the
        // bank runs at 352.8 kHz, so the window is ceil (176.4) = 177 bank samples, and 177 / 8 =
        // 22.1 rounds up to 23 frames. At 88.2 kHz and 4x the same 177 samples give 44.25, hence
        // 45.
        int fixed, lookahead;
    };

    // The bank's detector window is ceil (0.5 ms x bank rate); the highest quality runs the
    // bank at 8x, 4x and 2x, and the window is rounded up to whole base-rate frames.
    for (const auto& c : { Case { 44100.0, 187, 23 }, Case { 48000.0, 187, 24 }, Case { 88200.0, 31, 45 },
                           Case { 96000.0, 31, 48 }, Case { 176400.0, 11, 89 }, Case { 192000.0, 11, 96 } })
    {
        for (const auto quality : allModes<QualityMode>())
        {
            const auto front = transparentFront (c.rate, quality);
            // The expected value does not depend on the quality: a cheaper mode has to be padded
            // up to the delay of the most expensive one, so that changing quality does not shift
            // the audio.
            EXPECT_EQ (front->getLatencySamples(), c.fixed) << c.rate << " quality " << quality;

            front->setFixedLatency (true);
            // Subtracting the first reading from this one leaves the lookahead alone, whatever the
            // oversampling delay is.
            const int withLookahead = front->getLatencySamples();
            EXPECT_GE (withLookahead - c.fixed, 1);
            EXPECT_NEAR (withLookahead - c.fixed, c.lookahead, 1) << c.rate << " quality " << quality;
            // The unprocessed path has to wait for the lookahead as well, or it would run ahead of
            // the processed one.
            EXPECT_EQ (front->getUnprocessedDelay(), withLookahead);
        }
    }
}

TEST (EngineFront, InsaneToEcoKeepsTheLatencyAndGrowsThePad)
{
    auto front = transparentFront (44100.0, QualityMode::insane);
    EXPECT_EQ (front->getLatencySamples(), 187);
    // The highest quality sets the common latency, so its own path needs no padding.
    EXPECT_EQ (front->getStereoPad(), 0);

    front->setQualityMode (QualityMode::eco);
    // The quality is changed first and prepare follows, so the pads read below belong to the new
    // mode.
    front->prepare (44100.0);
    front->reset();

    EXPECT_EQ (front->getQualityMode(), QualityMode::eco);
    EXPECT_EQ (front->getLatencySamples(), 187);
    // At this rate the "Eco" path itself takes 171 samples, and a pad of 16 brings it back to 187.
    // The mono engine needs the same 16.
    EXPECT_EQ (front->getStereoPad(), 187 - 171);
    EXPECT_EQ (front->getMonoPad(), 16);
    // The unprocessed delay covers the whole latency, not just the pad, because that signal skips
    // the bank.
    EXPECT_EQ (front->getUnprocessedDelay(), 187);
}

TEST (EngineFront, ChannelModesRouteAsSpecified)
{
    const auto input = stereoNoise (2000, 2);
    std::vector<StereoFrame> expected (input.size());

    struct Case
    {
        ChannelMode mode;
        // Weights of a 2 x 2 matrix, named output first and input second. With M = (L + R) / 2 and
        // S = (L - R) / 2, "Diff" gives left = M + S / 2 = 0.75 L + 0.25 R and right = M - S / 2 =
        // 0.25 L + 0.75 R. In "Sum" the right output is M / 2 - S = -0.25 L + 0.75 R.
        double leftOfL, leftOfR, rightOfL, rightOfR;
    };

    // Output lanes as linear combinations of the delayed input lanes when the processed signal
    // is halved: e.g. "Sum" gives left = M / 2 + S = 0.75 L - 0.25 R.
    const Case cases[] = {
        { ChannelMode::mono, 0.5, 0.0, 0.5, 0.0 }, // left only, on both outputs
        { ChannelMode::stereo, 0.5, 0.0, 0.0, 0.5 },
        { ChannelMode::sum, 0.75, -0.25, -0.25, 0.75 },
        { ChannelMode::diff, 0.75, 0.25, 0.25, 0.75 }, // left = M + S / 2
        { ChannelMode::left, 0.5, 0.0, 0.0, 1.0 },
        { ChannelMode::right, 1.0, 0.0, 0.0, 0.5 },
        { ChannelMode::dualMono, 0.5, 0.0, 0.0, 0.5 },
        { ChannelMode::sumWithDiffSidechain, 0.75, -0.25, -0.25, 0.75 },
        { ChannelMode::diffWithSumSidechain, 0.75, 0.25, 0.25, 0.75 },
    };

    for (const auto& c : cases)
    {
        // The mode is changed on a front that has not run yet, so the matrix must hold from the
        // first frame without a crossfade from stereo.
        const auto front = halvingFront();
        front->setChannelMode (c.mode);
        const int latency = front->getLatencySamples();
        const auto output = runFront (*front, input, { 32 }, c.mode);

        for (size_t i = 0; i < input.size(); ++i)
        {
            // Until the latency has passed, the delays hold only silence, so the expected output
            // starts with zero frames.
            const StereoFrame x = (int) i >= latency ? input[i - (size_t) latency] : StereoFrame {};
            expected[i] = StereoFrame { c.leftOfL * x[0] + c.leftOfR * x[1], c.rightOfL * x[0] + c.rightOfR * x[1] };
        }

        // The expected signal already contains the latency, so the two are compared without
        // further delay.
        EXPECT_LT (largestDelayError (expected, output, 0), rounding) << "mode " << c.mode;
        // Dual mono processes both channels and therefore needs the stereo engine. The other modes
        // process one signal. "In use" means the engine that ran last, so this is read after the
        // audio.
        EXPECT_EQ (front->isMonoEngineInUse(), c.mode != ChannelMode::stereo && c.mode != ChannelMode::dualMono)
            << "mode " << c.mode;
    }
}

TEST (EngineFront, OutOfRangeChannelModesLeaveTheBlockAlone)
{
    const auto front = halvingFront();
    const auto input = stereoNoise (64, 3);

    // The valid modes run from 0 to 8, so these are the nearest values on either side.
    for (int mode : { -1, 9 })
    {
        const auto output = runFront (*front, input, { 32 }, ChannelMode (mode));
        // Compared at delay 0 and with no tolerance: the block must come back neither halved nor
        // delayed, although this front has a latency and a gain of 0.5.
        EXPECT_EQ (largestDelayError (input, output, 0), 0.0);
    }
}

TEST (EngineFront, CrossedModesDetectOnTheOtherHalfOfTheMidSidePair)
{
    // Left = right: loud mid, silent side. Left = -right: the other way round.
    std::vector<StereoFrame> midOnly = stereoNoise (9600, 4), sideOnly = midOnly;

    for (size_t i = 0; i < midOnly.size(); ++i)
    {
        // A left sample of 0.2 becomes (0.2, 0.2), with mid 0.2 and side 0. In the other signal it
        // becomes (0.2, -0.2), with mid 0 and side 0.2. Only the right channel is replaced, so
        // both signals are equally loud.
        midOnly[i] = StereoFrame { midOnly[i][0], midOnly[i][0] };
        sideOnly[i] = StereoFrame { sideOnly[i][0], -sideOnly[i][0] };
    }

    struct Case
    {
        ChannelMode mode;
        // Both pointers refer to the vectors above, which outlive the table. The side chain is
        // null in the internal cases.
        const std::vector<StereoFrame>* input;
        const std::vector<StereoFrame>* sidechain;
        // Whether the detector listens to the side chain, and whether it should find a signal
        // there.
        bool external, hears;
    };
    const Case cases[] = {
        { ChannelMode::sum, &midOnly, nullptr, false, true },                    // hears the mid it processes
        { ChannelMode::sumWithDiffSidechain, &midOnly, nullptr, false, false },  // hears the silent side
        { ChannelMode::diff, &sideOnly, nullptr, false, true },                  // hears the side
        { ChannelMode::diffWithSumSidechain, &sideOnly, nullptr, false, false }, // hears the silent mid
        { ChannelMode::sumWithDiffSidechain, &sideOnly, &midOnly, true,
          false }, // external: the side of the side chain, silent
        { ChannelMode::sumWithDiffSidechain, &midOnly, &sideOnly, true,
          true },                                               // external: the side of the side chain, loud
        { ChannelMode::sum, &sideOnly, &midOnly, true, true },  // external: the mid of the side chain
        { ChannelMode::left, &midOnly, &sideOnly, true, true }, // external: the side chain's left
        { ChannelMode::mono, &midOnly, nullptr, false, true },
    };

    for (const auto& c : cases)
    {
        // Levels persist in the detectors, so a loud case must not share a front with a silent
        // one.
        const auto front = transparentFront (48000.0, QualityMode::insane);
        compressWideBand (*front);
        front->setSidechainMode (c.external ? SidechainMode::external : SidechainMode::internal);
        front->setChannelMode (c.mode);
        runFront (*front, *c.input, { 32 }, c.mode, c.sidechain);

        // Read after 9600 frames, which is 0.2 s at 48 kHz, long enough for the detector to follow
        // the noise.
        const double level = front->getBandDetectorLevel (wideBand);

        if (c.hears)
        {
            // The two limits lie 60 dB apart. A detector fed with a mixture of mid and side would
            // land above the lower one, so hearing the wrong half cannot pass as silence.
            EXPECT_GT (level, -40.0) << "mode " << c.mode << ", external " << c.external;
        }
        else
        {
            EXPECT_LT (level, -100.0) << "mode " << c.mode << ", external " << c.external;
        }
    }
}

TEST (EngineFront, DeltaInMonoModesPutsTheProcessedSignalAlone)
{
    const auto input = stereoNoise (9600, 5);

    for (const auto mode : { ChannelMode::sum, ChannelMode::diff, ChannelMode::left, ChannelMode::right,
                             ChannelMode::sumWithDiffSidechain, ChannelMode::diffWithSumSidechain })
    {
        const auto front = transparentFront (48000.0, QualityMode::insane);
        compressWideBand (*front);
        front->setDelta (true);
        front->setChannelMode (mode);
        const auto output = runFront (*front, input, { 32 }, mode);

        // Silence would satisfy every equality below, so the energy is summed to prove that a
        // signal came out.
        double processedEnergy = 0.0;

        for (size_t i = 0; i < output.size(); ++i)
        {
            // In "Left" and "Right" the channel that is not processed must be silent. In the
            // mid/side modes the one processed signal goes to both outputs with the same sign,
            // even for the side, which would normally be inverted on the right.
            const double left = output[i][0], right = output[i][1];

            if (mode == ChannelMode::left)
                EXPECT_EQ (right, 0.0);
            else if (mode == ChannelMode::right)
                EXPECT_EQ (left, 0.0);
            else
                EXPECT_EQ (left, right);

            processedEnergy += left * left + right * right;
        }

        EXPECT_GT (processedEnergy, 1.0) << "mode " << mode;
    }
}

TEST (EngineFront, FixedLatencySwitchKeepsTheUnprocessedChannelAligned)
{
    const auto input = stereoNoise (6000, 6);
    const auto front = transparentFront (44100.0, QualityMode::insane);
    front->setChannelMode (ChannelMode::left);

    // Audio runs before the switch, so the delays are full of signal when the latency changes.
    std::vector<StereoFrame> first (input.begin(), input.begin() + 2000), second (input.begin() + 2000, input.end());
    runFront (*front, first, { 32 }, ChannelMode::left);

    front->setFixedLatency (true);
    const int latency = front->getLatencySamples();
    // The lookahead of 23 frames at 44.1 kHz joins the 187, giving 210.
    EXPECT_EQ (latency, 187 + 23);
    const auto output = runFront (*front, second, { 32 }, ChannelMode::left);

    // Skips the frames in which the change of delay is still audible. At i = 210 the expected
    // frame is input[2000], the first one sent after the switch.
    for (size_t i = (size_t) latency; i < second.size(); ++i)
    {
        EXPECT_NEAR (output[i][0], input[2000 + i - (size_t) latency][0], rounding) << i;
        // The right channel bypasses the mono engine in this mode, so it matches only if its delay
        // grew together with the left one's.
        EXPECT_NEAR (output[i][1], input[2000 + i - (size_t) latency][1], rounding) << i;
    }
}

TEST (EngineFront, BadInputIsProcessedAsSilenceAndLeavesNoTrace)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();

    // Finite values count as bad too once they are far outside any audio level, so a check for NaN
    // and infinity alone would not pass.
    for (double bad : { nan, infinity, -infinity, 1e30, 100000.0 })
    {
        // 992 is 31 x 32, so frames 992 to 1023 form exactly one sub-block when the audio is sent
        // in blocks of 32. With another block size, the silenced range and the rejected one would
        // no longer match.
        const auto clean = stereoNoise (8000, 7);
        auto dirty = clean, silenced = clean;
        // Frame 5 of the sub-block from 992: the whole sub-block counts as silence.
        dirty[992 + 5] = StereoFrame { 0.1, bad };

        for (int i = 992; i < 992 + 32; ++i)
            silenced[(size_t) i] = StereoFrame {};

        for (const auto mode : { ChannelMode::stereo, ChannelMode::sum, ChannelMode::left })
        {
            // Two fronts with identical settings: one gets the bad value, the other gets true
            // silence in its place.
            auto a = transparentFront (48000.0, QualityMode::insane, true),
                 b = transparentFront (48000.0, QualityMode::insane, true);

            for (auto* front : { a.get(), b.get() })
            {
                compressWideBand (*front);
                // A dynamic bell in "Musical" mode, together with the wide-band compressor and
                // lookahead, adds filters, detectors and delays in which a bad value could stay
                // behind.
                front->setBandParameters (0, { 1000.0 / 48000.0, 1.0, BandType::bell, 2.0, 1000.0 / 48000.0, 1.0,
                                               SidechainLink::linked, 0.1 });
                front->setBandMode (0, { true, DynamicsMode::on, true, true });
                front->setFilterMode (FilterMode::musical);
                front->setChannelMode (mode);
                front->reset();
            }

            // The bad value is in the right channel, which "Left" does not process. The sub-block
            // must still count as silence in both channels.
            const auto output = runFront (*a, dirty, { 32 }, mode);
            const auto reference = runFront (*b, silenced, { 32 }, mode);

            for (size_t i = 0; i < output.size(); ++i)
            {
                // Checked first, so that a value that is not finite is reported as such and not as
                // a mere difference.
                ASSERT_TRUE (std::isfinite (output[i][0]) && std::isfinite (output[i][1])) << bad << " at " << i;
                // Exact equality up to the end of the run. A trace left in any recursive state
                // would change the rounding of later frames and show up here.
                ASSERT_EQ (output[i][0], reference[i][0]) << bad << ", mode " << mode << " at " << i;
                ASSERT_EQ (output[i][1], reference[i][1]) << bad << ", mode " << mode << " at " << i;
            }
        }
    }
}

TEST (EngineFront, MonoBusPathRecoversFromBadInput)
{
    const auto front = transparentFront (96000.0, QualityMode::insane, true);
    compressWideBand (*front);
    const auto signal = stereoNoise (4000, 8);
    // Needed to tell when the bad block has passed. It covers frames 320 to 351, so the last check
    // starts at 352 plus the latency, with one more block of 32 as a margin.
    const int latency = front->getLatencySamples();
    std::vector<double> output;

    for (int start = 0; start < 4000; start += 32)
    {
        MonoBlock block, side;
        block.count = side.count = 32;

        // The side chain gets the same samples as the block, so in block 320 both inputs are bad
        // at once.
        for (int i = 0; i < 32; ++i)
            block[i] = side[i] =
                start == 320 ? std::numeric_limits<double>::quiet_NaN() : signal[(size_t) (start + i)][0];

        // Works in place: the block holds the input before the call and the output after it.
        front->processMono (block, side, false, AnalyserMode::input);

        for (int i = 0; i < 32; ++i)
            output.push_back (block[i]);
    }

    EXPECT_TRUE (front->isMonoEngineInUse());

    for (size_t i = 0; i < output.size(); ++i)
        ASSERT_TRUE (std::isfinite (output[i])) << i;

    // Once the bad block has left the delays, the compressor's output is the input again, scaled.
    for (size_t i = 352 + (size_t) latency + 32; i < output.size(); ++i)
        ASSERT_NE (output[i], 0.0);
}

TEST (EngineFront, SettersAndProcessingAllocateNothingAfterPrepare)
{
    auto front = std::make_unique<EngineFront>();
    const std::vector<double> frequencies (300, 1000.0);
    // Setting the curve sizes and preparing may allocate, so both come before the counting starts.
    front->setCurveFrequencies (0, frequencies.data(), 300);
    front->setCurveFrequencies (1, frequencies.data(), 300);
    prepareFront (*front, 48000.0, QualityMode::insane);

    const auto input = stereoNoise (2048, 9);
    const bool selected[6] = { true, false, false, false, false, false };
    // The test's own buffers are created up front too, since an allocation by the test itself
    // would be counted like one by the engine.
    std::vector<double> curve (400);

    // Counts from here on. Whatever is added to the loop below must not allocate by itself,
    // including temporary vectors and strings.
    const ScopedAllocationCount scope;

    // Goes through the nine channel modes. The remainders derived from the same index vary the
    // other settings along with it, so most switches change state while audio is running.
    for (int mode = 0; mode <= 8; ++mode)
    {
        front->setChannelMode (ChannelMode (mode));
        front->setBandParameters (mode % 6, { 0.02, 1.0, BandType (mode % 3), 2.0, 0.03, 2.0,
                                              (mode % 2 == 0) ? SidechainLink::unlinked : SidechainLink::linked, 0.1 });
        front->setBandMode (mode % 6, { true, DynamicsMode::on, mode % 2 == 0, mode % 3 == 0 });
        front->setBandDynamics (mode % 6, { 3.0, false, 5.0, 80.0, ReleaseType (mode % 2), Direction::above });
        front->setBandMode (wideBand, { true, DynamicsMode (mode % 2), true, mode % 2 == 1 });
        front->setFixedLatency (mode % 2 == 0);
        front->setHighPass (0.001, true, mode % 2 == 0 ? 120 : 48);
        front->setLowPass (0.3, mode % 2 == 0, 24);
        front->setWideBand (1.2, 0.2);
        front->setOutputGainAndDryMix (0.9, 0.1);
        front->setAutoGain (mode % 2 == 0);
        front->setFilterMode (FilterMode (mode % 2));
        front->setDelta (mode == 3);
        front->setBypass (mode == 5);
        front->setSelectedBands (selected);
        front->setSolo (mode == 7);
        front->setSidechainMode (SidechainMode (mode % 3));
        front->setAnalyserSpeed (AnalyserSpeed (mode % 3));
        front->setLearnCapture (mode == 6);

        for (int start = 0, k = 0; start + 32 <= (int) input.size(); start += 32, ++k)
        {
            StereoBlock block, side;
            // Alternates full sub-blocks with short ones of 7 frames. The start still advances by
            // 32, so the signal has gaps, which does not matter when only allocations are counted.
            block.count = side.count = k % 2 == 0 ? 32 : 7;
            std::copy_n (input.begin() + start, block.count, block.frames);
            std::copy_n (input.begin() + start, block.count, side.frames);
            front->processBlock (block, side, false, AnalyserMode (mode % 4), ChannelMode (mode));
        }

        front->computeCurve (0, curve.data(), true);
        front->computeCurve (1, curve.data(), false);
        front->computeLiveCurve (curve.data());
        front->computeAnalyserCurve (curve.data());
        // One buffer serves for both results, because the values are not looked at.
        front->getAnalyserSpectrum (curve.data(), curve.data());
        front->getAnalyserBandFrequencies (curve.data(), curve.data());
        front->getBandLevelPercentiles (curve.data());
        front->getLatencySamples();
        front->getBandDetectorLevel (mode % 7);
        front->getBandGainChange (mode % 7);
        front->getAutoGainDb();
        front->getLoudnessMatchDb();
        front->takeCurveDirty (mode % 2);
        front->takeLiveCurveRequest();
        // Changing the quality is part of the test as well: the next round processes audio after
        // it without a new prepare.
        front->setQualityMode (QualityMode (mode % 5));
        front->clearLearnCapture();
        front->resetAnalyserAccumulation();
    }

    EXPECT_EQ (scope.allocations(), 0);
    // Releasing memory can block an audio thread just as allocating can, so both counts must stay
    // at zero.
    EXPECT_EQ (scope.deallocations(), 0);
}

TEST (EngineFront, FlatCurvesReadUnityAndTheThresholdCurveTheThreshold)
{
    const double rate = 48000.0;
    auto front = transparentFront (rate, QualityMode::insane);
    const std::vector<double> frequencies { 20.0, 100.0, 1000.0, 5000.0, 20000.0 };
    front->setCurveFrequencies (0, frequencies.data(), 5);
    front->setCurveFrequencies (1, frequencies.data(), 5);
    EXPECT_EQ (front->getCurveSize (0), 5);

    std::vector<double> curve (5);
    // The fast conversion is an approximation and need not return exactly 0 for a gain of 1.
    // Taking the reference from the same function lets the flat curves be compared exactly. The
    // factor 0.5 turns a level of power into one of magnitude.
    const double unity = gainToDecibelsFast (1.0) * 0.5;

    for (int index : { 0, 1 })
    {
        for (bool withDynamics : { false, true })
        {
            front->computeCurve (index, curve.data(), withDynamics);

            for (double value : curve)
                EXPECT_EQ (value, unity);
        }
    }

    front->computeLiveCurve (curve.data());

    for (double value : curve)
        EXPECT_EQ (value, unity);

    // Curve 1 carries the output gain.
    front->setOutputGainAndDryMix (0.5, 0.0);
    front->computeCurve (1, curve.data(), false);
    // A gain of 0.5 is -6.02 dB; the tolerance leaves room for the fast conversion.
    EXPECT_NEAR (curve[0], -6.02, 0.1);

    // A dynamic bell at 1 kHz with threshold 0.5: 1 / (1 + K) reaches -6 dB where K = 1.
    front->setBandParameters (
        0, { 1000.0 / rate, 1.0, BandType::bell, 2.0, 1000.0 / rate, 1.0, SidechainLink::linked, 0.5 });
    front->setBandMode (0, { true, DynamicsMode::on, true, false });
    // The changes to the band must have raised the request. Taking it clears it, so the second
    // call finds nothing.
    EXPECT_TRUE (front->takeLiveCurveRequest());
    EXPECT_FALSE (front->takeLiveCurveRequest());
    front->computeLiveCurve (curve.data());
    // Index 2 is 1 kHz, the centre of the bell. Indices 0 and 4 are 20 Hz and 20 kHz, far enough
    // away for the curve to be back at unity.
    EXPECT_NEAR (curve[2], -6.02, 0.1);
    EXPECT_NEAR (curve[0], unity, 0.05);
    EXPECT_NEAR (curve[4], unity, 0.05);
}

TEST (EngineFront, CurveFlagsAreTakenOnce)
{
    auto front = transparentFront (48000.0, QualityMode::insane);
    // Building the front may have marked the curves already, so both flags are emptied before the
    // counting begins.
    front->takeCurveDirty (0);
    front->takeCurveDirty (1);

    // Here 2 stands for both curves, whereas 0 and 1 pick a single one.
    front->invalidateCurve (2);
    EXPECT_TRUE (front->takeCurveDirty (0));
    EXPECT_TRUE (front->takeCurveDirty (1));
    EXPECT_FALSE (front->takeCurveDirty (0));

    front->invalidateCurve (1);
    EXPECT_FALSE (front->takeCurveDirty (0));
    EXPECT_TRUE (front->takeCurveDirty (1));

    // The output gain is part of curve 1 only, so curve 0 must not be redrawn for it.
    front->setOutputGainAndDryMix (0.7, 0.0);
    EXPECT_FALSE (front->takeCurveDirty (0));
    EXPECT_TRUE (front->takeCurveDirty (1));

    front->requestLiveCurve();
    EXPECT_TRUE (front->takeLiveCurveRequest());
    EXPECT_FALSE (front->takeLiveCurveRequest());

    // There are two curves only.
    const double frequencies[] = { 100.0, 1000.0 };
    front->setCurveFrequencies (2, frequencies, 2);
    // An index outside the two curves is ignored when setting and reads as size 0, below the range
    // as well as above it.
    EXPECT_EQ (front->getCurveSize (2), 0);
    EXPECT_EQ (front->getCurveSize (-1), 0);
    EXPECT_FALSE (front->takeCurveDirty (2));
    // A marker value that shows whether the call wrote to the buffer despite the bad index.
    double untouched = 123.0;
    front->computeCurve (3, &untouched, false);
    EXPECT_EQ (untouched, 123.0);
}

TEST (EngineFront, ProcessesSafelyBeforeAnyPrepare)
{
    auto front = std::make_unique<EngineFront>();
    // The defaults already include the lookahead and equal the values for 44.1 kHz, so a host that
    // asks early gets a usable latency.
    EXPECT_EQ (front->getLatencySamples(), 187 + 23);
    EXPECT_EQ (front->getUnprocessedDelay(), 187 + 23);

    // One mode for each engine, on the same front, so both are run unprepared.
    for (const auto mode : { ChannelMode::stereo, ChannelMode::left })
        for (const auto& frame : runFront (*front, stereoNoise (2000, 13), { 32 }, mode, nullptr, AnalyserMode::input))
            ASSERT_TRUE (std::isfinite (frame[0]) && std::isfinite (frame[1]));
}

TEST (EngineFront, AnalyserCurveWithoutSelectionIsTheSpectrum)
{
    auto front = transparentFront (48000.0, QualityMode::insane);
    // One second of noise fills the analyser; the input mode is passed along with each block.
    runFront (*front, stereoNoise (48000, 10), { 32 }, ChannelMode::stereo, nullptr, AnalyserMode::input);

    std::vector<double> curve (400), levels (400), frequencies (400);
    front->computeAnalyserCurve (curve.data());
    front->getAnalyserSpectrum (frequencies.data(), levels.data());
    EXPECT_EQ (curve, levels);
    // Two empty spectra would be equal as well, so this makes sure the analyser measured
    // something.
    EXPECT_GT (levels[200], -100.0);

    // A selected band adds its response in dB.
    const bool selected[6] = { true, false, false, false, false, false };
    front->setBandParameters (
        0, { 1000.0 / 48000.0, 1.0, BandType::bell, 4.0, 1000.0 / 48000.0, 1.0, SidechainLink::linked, 1.0 });
    front->setBandMode (0, { true, DynamicsMode::off, false, false });
    front->setSelectedBands (selected);
    front->computeAnalyserCurve (curve.data());

    // The analyser has its own frequencies, which need not include 1 kHz. The nearest one lies
    // slightly beside the peak of the bell, which is why 0.5 dB is allowed around the 12.04 dB of
    // a gain of 4.
    const auto nearest =
        std::min_element (frequencies.begin(), frequencies.end(),
                          [] (double a, double b) { return std::abs (a - 1000.0) < std::abs (b - 1000.0); })
        - frequencies.begin();
    // No audio ran since the levels were read, so the difference is the response of the band
    // alone.
    EXPECT_NEAR (curve[(size_t) nearest] - levels[(size_t) nearest], gainToDecibels (4.0), 0.5);
}

TEST (EngineFront, LearnCaptureBelongsToTheEngineInUse)
{
    auto front = transparentFront (48000.0, QualityMode::insane);
    const auto empty = front->getLearnCapture();
    // The buffer has its full size before any capture, filled with zeros, so a caller can rely on
    // the size from the start.
    ASSERT_FALSE (empty.empty());
    EXPECT_TRUE (std::all_of (empty.begin(), empty.end(), [] (float v) { return v == 0.0f; }));

    front->setLearnCapture (true);
    EXPECT_TRUE (front->isLearnCaptureOn());
    // The analyser is off here: capturing must work without it.
    runFront (*front, stereoNoise (24000, 11), { 32 }, ChannelMode::stereo, nullptr, AnalyserMode::off);
    EXPECT_TRUE (front->hasLearnCaptureRun());

    const auto capture = front->getLearnCapture();
    EXPECT_EQ (capture.size(), empty.size());
    EXPECT_TRUE (std::any_of (capture.begin(), capture.end(), [] (float v) { return v != 0.0f; }));

    // The mono engine keeps its own flag and its own, one-channel buffer.
    front->setChannelMode (ChannelMode::mono);
    EXPECT_FALSE (front->isLearnCaptureOn());
    // One channel instead of two, hence half the size. Selecting "Mono" turns the queries to the
    // mono engine at once, without audio.
    EXPECT_EQ (front->getLearnCapture().size() * 2, capture.size());

    front->setChannelMode (ChannelMode::stereo);
    // The mode goes back to stereo first, because clearing acts on the engine that the queries
    // read.
    front->clearLearnCapture();
    const auto cleared = front->getLearnCapture();
    EXPECT_TRUE (std::all_of (cleared.begin(), cleared.end(), [] (float v) { return v == 0.0f; }));
}

TEST (EngineFront, SplittingIntoOtherSubBlocksChangesNothing)
{
    // Static boosting bands with cut filters, static cutting bands, or boosting dynamic bands with
    // lookahead and a wide-band compressor in both filter modes, at every quality.
    //
    // Two properties of the band kernels bound what a split may change. The static kernel solves
    // its cutting bands with histories carried forward inside a block and taken from the filter
    // states at each block start, so a block boundary moves the rounding of a cut (by ulps). The
    // "Musical" dynamic kernel renders a band whose gain dips below the wide band's anywhere in a
    // block in its feedback form for that whole block; the dynamic bands here stay above it.
    const auto input = stereoNoise (6000, 12, 0.3);
    // Sub-block lengths, repeated until the input is used up. Single frames and lengths of 7 shift
    // the boundaries against a grid of 32; the other two lists divide such blocks unevenly.
    const std::vector<std::vector<int>> splits { { 1 }, { 7 }, { 31, 1 }, { 5, 27, 13, 19 } };
    enum Configuration
    {
        staticBoosts,
        staticCuts,
        dynamicMusical,
        dynamicSurgical
    };

    const auto configure = [] (EngineFront& front, Configuration configuration) {
        const bool dynamic = configuration == dynamicMusical || configuration == dynamicSurgical;
        front.setFilterMode (configuration == dynamicSurgical ? FilterMode::surgical : FilterMode::musical);
        front.setFixedLatency (true);
        front.setHighPass (40.0 / 48000.0, true, 48);
        front.setLowPass (15000.0 / 48000.0, true, 24);

        for (int band = 0; band < bandCount; ++band)
        {
            // Each band lies three times higher than the one before: band 0 at 100 Hz, band 3 at
            // 2700 Hz. Frequencies are passed as fractions of the sample rate, so 2700 Hz becomes
            // 0.05625.
            const double frequency = (100.0 * std::pow (3.0, band)) / 48000.0;
            // Cuts use 0.6 (-4.4 dB) and static boosts 2 (+6 dB). Dynamic bands start from 4 (+12
            // dB), so that compression does not pull them below the gain of the wide band.
            const double gain = configuration == staticCuts ? 0.6 : configuration == staticBoosts ? 2.0 : 4.0;
            front.setBandParameters (
                band, { frequency, 1.5, BandType (band % 3), gain, frequency, 1.5, SidechainLink::linked, 0.3 });
            front.setBandDynamics (band, { 1.5, false, 2.0, 60.0, ReleaseType (band % 2), Direction::above });
            front.setBandMode (
                band, { true, dynamic ? DynamicsMode::on : DynamicsMode::off, band % 2 == 0, dynamic && band == 3 });
        }

        if (dynamic)
            compressWideBand (front);
    };

    for (const auto quality : allModes<QualityMode>())
    {
        for (auto configuration : { staticBoosts, staticCuts, dynamicMusical, dynamicSurgical })
        {
            auto reference = std::make_unique<EngineFront>();
            // Configured before it is prepared, in the same order as the fronts below, so that
            // both start from the same state.
            configure (*reference, configuration);
            prepareFront (*reference, 48000.0, quality);
            const auto expected = runFront (*reference, input);
            // Only cuts may differ, by rounding at the block boundaries. Everything else must
            // match bit for bit.
            const double tolerance = configuration == staticCuts ? 1e-13 : 0.0;

            for (const auto& split : splits)
            {
                // A new front per split, since filter and detector states left from another run
                // would change the result.
                auto front = std::make_unique<EngineFront>();
                configure (*front, configuration);
                prepareFront (*front, 48000.0, quality);
                const auto output = runFront (*front, input, split);
                EXPECT_LE (largestDelayError (expected, output, 0), tolerance)
                    << "quality " << quality << ", configuration " << configuration << ", split " << split[0];
            }
        }
    }
}

TEST (EngineFront, QueriesReadTheEngineThatRanLast)
{
    auto front = halvingFront();
    // Three seconds at 96 kHz give the loudness measurement time to settle. The halved output is
    // then 20 log10 (0.5) = -6.02 dB against the input.
    runFront (*front, stereoNoise (3 * 96000, 14), { 32 }, ChannelMode::stereo);
    EXPECT_NEAR (front->getLoudnessMatchDb(), -6.02, 0.3);

    // A switch between stereo modes and "Left" keeps reading the stereo engine until the mono
    // engine runs; "Mono" reads the mono engine at once.
    front->setChannelMode (ChannelMode::left);
    EXPECT_NEAR (front->getLoudnessMatchDb(), -6.02, 0.3);
    front->setChannelMode (ChannelMode::mono);
    // The mono engine has not processed anything yet, so it has no difference to report.
    EXPECT_NEAR (front->getLoudnessMatchDb(), 0.0, 1e-6);

    front->setChannelMode (ChannelMode::left);
    // 64 frames are two sub-blocks; running any audio in the new mode is what moves the queries to
    // the other engine.
    runFront (*front, stereoNoise (64, 15), { 32 }, ChannelMode::left);
    EXPECT_TRUE (front->isMonoEngineInUse());
    front->setChannelMode (ChannelMode::stereo);
    // The mode is stereo again, but the mono engine ran last. The answer changes only once the
    // next block has been processed.
    EXPECT_TRUE (front->isMonoEngineInUse());
    runFront (*front, stereoNoise (64, 15), { 32 }, ChannelMode::stereo);
    EXPECT_FALSE (front->isMonoEngineInUse());
}

TEST (EngineFront, AutoGainReadsZeroWhileItDoesNotApply)
{
    auto front = transparentFront (48000.0, QualityMode::insane);
    front->setAutoGain (true);
    front->setBandParameters (
        2, { 1000.0 / 48000.0, 0.7, BandType::bell, 4.0, 1000.0 / 48000.0, 0.7, SidechainLink::linked, 1.0 });
    front->setBandMode (2, { true, DynamicsMode::off, false, false });
    // The band boosts by 12 dB, so the compensation has to be clearly negative even though no
    // audio has run.
    EXPECT_LT (front->getAutoGainDb(), -1.0);
    EXPECT_EQ (front->getFilterMode(), FilterMode::surgical);
    EXPECT_FALSE (front->hasDynamicBands());

    front->setDelta (true);
    // The setting stays on; only the reading drops to 0 while delta is active, and it returns when
    // delta ends.
    EXPECT_EQ (front->getAutoGainDb(), 0.0);
    front->setDelta (false);

    const bool selected[6] = { false, false, true, false, false, false };
    front->setSelectedBands (selected);
    // Selecting a band does not suspend the compensation by itself. It takes solo on top of the
    // selection.
    EXPECT_LT (front->getAutoGainDb(), -1.0);
    front->setSolo (true);
    EXPECT_EQ (front->getAutoGainDb(), 0.0);
    front->setSolo (false);

    front->setAutoGain (false);
    EXPECT_EQ (front->getAutoGainDb(), 0.0);

    // The wide band counts as a dynamic band too, although the six filter bands remain static.
    front->setBandMode (wideBand, { true, DynamicsMode::on, true, false });
    EXPECT_TRUE (front->hasDynamicBands());
}

TEST (EngineFront, AnalyserBandQueriesUseTheAnalysisBands)
{
    auto front = transparentFront (48000.0, QualityMode::insane);
    // With the analyser off, learn capture is what supplies the band levels read below.
    front->setLearnCapture (true);
    runFront (*front, stereoNoise (48000, 16), { 32 }, ChannelMode::stereo, nullptr, AnalyserMode::off);

    // One entry for each of the 49 analysis bands; the queries take no size, so the buffers must
    // be this long.
    std::vector<double> frequencies (49), averages (49), percentiles (49), gated (49);
    front->getAnalyserBandFrequencies (frequencies.data(), averages.data());
    EXPECT_NEAR (frequencies.front(), 9.290681, 1e-5);
    // The highest band lies above half the sample rate: the list of bands is not shortened to fit
    // the rate.
    EXPECT_NEAR (frequencies.back(), 45254.839396, 1e-3);
    EXPECT_GT (averages[30], -100.0);

    front->getBandLevelPercentiles (percentiles.data());
    front->getBandGatedLevels (gated.data());
    EXPECT_GT (percentiles[30], -100.0);
    EXPECT_GT (gated[30], -100.0);
    // A null buffer is accepted, and the call then has nowhere to write.
    front->getBandLevelPercentiles (nullptr);

    front->resetAnalyserAccumulation();
    front->resetAnalyser();
    front->getBandGatedLevels (gated.data());
    // The levels return to the floor of -200 dB instead of keeping the last measurement.
    EXPECT_EQ (gated[30], -200.0);
}
