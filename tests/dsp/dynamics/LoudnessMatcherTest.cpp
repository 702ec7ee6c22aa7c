#include "dsp/dynamics/LoudnessMatcher.h"
#include "dsp/core/LevelMaths.h"
#include "dsp/filters/FilterDesigns.h"
#include "dsp/filters/FrequencyResponse.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

namespace
{
constexpr double rate = 48000.0;
constexpr double pi = 3.141592653589793;

bool sameFrame (MonoFrame a, MonoFrame b)
{
    return a == b;
}
bool sameFrame (StereoFrame a, StereoFrame b)
{
    return a[0] == b[0] && a[1] == b[1];
}

// Feeds both matchers' inputs block by block; `dry` and `processed` give frame i.
template <typename Frame, typename Dry, typename Processed>
std::vector<double> runMatcher (LoudnessMatcher<Frame>& matcher, int frameCount, Dry dry, Processed processed)
{
    std::vector<double> gains;

    for (int start = 0; start < frameCount; start += 32)
    {
        SampleBlock<Frame> dryBlock, processedBlock;
        dryBlock.count = processedBlock.count = std::min (32, frameCount - start);

        for (int i = 0; i < dryBlock.count; ++i)
        {
            dryBlock[i] = dry (start + i);
            processedBlock[i] = processed (start + i);
        }

        const auto dryCopy = dryBlock;
        matcher.process (dryBlock, processedBlock);

        for (int i = 0; i < dryBlock.count; ++i)
            EXPECT_TRUE (sameFrame (dryBlock[i], dryCopy[i]));

        gains.push_back (matcher.getGain());
    }

    return gains;
}

double noise (int i)
{
    // A fixed broadband test signal: a few incommensurate sines.
    return 0.3 * std::sin (i * 0.0131) + 0.2 * std::sin (i * 0.271 + 1.0) + 0.1 * std::sin (i * 1.93 + 2.0);
}
} // namespace

TEST (LoudnessMatcher, DetectorReadsTheWeightedRmsOfASine)
{
    LoudnessDetector<MonoFrame> detector;
    detector.prepare (rate);
    detector.reset();

    const double frequency = 1000.0, amplitude = 0.5;
    SampleBlock<MonoFrame> block;
    double level = 0.0;

    for (int start = 0; start < (int) (2.0 * rate); start += 32)
    {
        block.count = 32;

        for (int i = 0; i < 32; ++i)
            block[i] = amplitude * std::sin (2.0 * pi * frequency * (start + i) / rate);

        detector.process (block);
        level = block[31];
    }

    const double x = frequency / rate;
    const double weighting = std::abs (responseAt (detector.highShelf, x) * responseAt (detector.highPass, x));
    EXPECT_NEAR (level, amplitude / std::sqrt (2.0) * weighting, 0.005 * level);
}

TEST (LoudnessMatcher, IdenticalSignalsGiveUnityGain)
{
    LoudnessMatcher<StereoFrame> matcher;
    matcher.prepare (rate);
    matcher.reset();
    const auto signal = [] (int i) { return StereoFrame { noise (i), noise (i + 99) }; };
    const auto gains = runMatcher (matcher, (int) rate, signal, signal);

    // The smoother's steady state at 1/3 Hz carries the rounding of a small denominator.
    for (double g : gains)
        ASSERT_NEAR (g, 1.0, 1e-6);
}

TEST (LoudnessMatcher, LouderProcessedSignalPullsTheGainUpWithTheSmoother)
{
    LoudnessMatcher<MonoFrame> matcher;
    matcher.prepare (rate);
    matcher.reset();
    const double louder = decibelsToGain (6.0);
    const auto gains = runMatcher (matcher, (int) (8.0 * rate), noise, [&] (int i) { return louder * noise (i); });

    // A 1/3 Hz, Q 0.5 low-pass is critically damped: its step response is
    // 1 - (1 + t / tau) exp (-t / tau) with tau = 1 / (2 pi / 3).
    const double tau = 3.0 / (2.0 * pi);
    const auto expected = [&] (double seconds) {
        return 1.0 + (louder - 1.0) * (1.0 - (1.0 + seconds / tau) * std::exp (-seconds / tau));
    };

    for (double seconds : { 0.5, 1.0, 2.0, 4.0 })
    {
        const size_t block = (size_t) (seconds * rate / 32.0) - 1;
        EXPECT_NEAR (gains[block], expected (seconds), 0.01) << seconds;
    }

    EXPECT_NEAR (gains.back(), louder, 1e-3);
}

TEST (LoudnessMatcher, QuietSignalsFreezeTheGain)
{
    LoudnessMatcher<StereoFrame> matcher;
    matcher.prepare (rate);
    matcher.reset();

    // All below -60 dB from the start: the gain never leaves 1.
    const auto quiet = [] (int i) { return StereoFrame { 1e-4 * noise (i), 1e-4 * noise (i) }; };
    for (double g : runMatcher (matcher, (int) rate, quiet, [&] (int i) { return 0.1 * quiet (i); }))
        ASSERT_NEAR (g, 1.0, 1e-6);

    // Halfway to a 6 dB step, then digital silence: the gain stays finite and above 1, and
    // only drifts on as far as the smoother's own state still settles.
    const double louder = decibelsToGain (6.0);
    const auto loud = [] (int i) { return StereoFrame { noise (i), noise (i) }; };
    runMatcher (matcher, (int) (0.5 * rate), loud, [&] (int i) { return louder * loud (i); });
    const double atSilence = matcher.getGain();
    const auto silent = [] (int) { return StereoFrame {}; };
    const auto gains = runMatcher (matcher, (int) (20.0 * rate), silent, silent);

    for (double g : gains)
    {
        ASSERT_TRUE (std::isfinite (g));
        ASSERT_GT (g, 1.0);
        ASSERT_LT (g, louder);
    }

    EXPECT_GT (gains.back(), atSilence);
    EXPECT_NEAR (gains.back(), gains[gains.size() - 100], 1e-6);
}

TEST (LoudnessMatcher, StereoWithEqualLanesMatchesMono)
{
    LoudnessMatcher<MonoFrame> mono;
    LoudnessMatcher<StereoFrame> stereo;
    mono.prepare (rate);
    stereo.prepare (rate);
    mono.reset();
    stereo.reset();
    const auto monoGains =
        runMatcher (mono, (int) rate, noise, [] (int i) { return 0.7 * noise (i) + 0.1 * std::sin (i * 0.5); });
    const auto stereoGains = runMatcher (
        stereo, (int) rate,
        [] (int i) {
            return StereoFrame { noise (i), noise (i) };
        },
        [] (int i) {
            const double x = 0.7 * noise (i) + 0.1 * std::sin (i * 0.5);
            return StereoFrame { x, x };
        });

    for (size_t i = 0; i < monoGains.size(); ++i)
        ASSERT_DOUBLE_EQ (stereoGains[i], monoGains[i]) << i;
}

namespace
{
double meanOfLanes (MonoFrame frame)
{
    return frame;
}
double meanOfLanes (StereoFrame frame)
{
    return 0.5 * (frame[0] + frame[1]);
}

// The matcher as its description reads, stage by stage over each block: both detectors run on
// their own, then the ratio of their lane means drives the 1/3 Hz smoother frame by frame.
template <typename Frame>
struct StageByStageMatcher
{
    LoudnessDetector<Frame> dryDetector, processedDetector;
    BiquadSection<MonoFrame> smoother;
    double gain = 1.0;

    // Frames whose ratio the smoother took where it had not on the frame before, and the reverse.
    int thresholdCrossings = 0;
    bool taking = false;

    StageByStageMatcher()
    {
        dryDetector.prepare (rate);
        processedDetector.prepare (rate);
        dryDetector.reset();
        processedDetector.reset();
        smoother.copyCoefficientsFrom (designLowPass2 ((1.0 / 3.0) / rate, 0.5));
        const double steady = (smoother.b0 + smoother.b1 + smoother.b2) / (1.0 - smoother.A1 - smoother.A2);
        smoother.x1 = smoother.x2 = 1.0;
        smoother.y1 = smoother.y2 = steady;
    }

    void process (SampleBlock<Frame> dry, SampleBlock<Frame> processed)
    {
        dryDetector.process (dry);
        processedDetector.process (processed);
        double running = gain;

        for (int i = 0; i < dry.count; ++i)
        {
            const double d = meanOfLanes (dry[i]), p = meanOfLanes (processed[i]);

            const bool takes = d > gainMinus60Db && p > gainMinus60Db;
            thresholdCrossings += takes != taking ? 1 : 0;
            taking = takes;

            if (takes)
                running = p / d;

            smoother.processSample (running);
        }

        gain = smoother.y1;
    }
};

// The matcher and the stages fed the same blocks (lengths by block number): gains within the
// relative tolerance after every block (0: equal), and a gain that moved by the end. Returns
// the most dry frames that waited for the matcher's detector after a block.
template <typename Frame, typename Dry, typename Processed, typename BlockLength>
int expectGainsOfTheStages (const Dry& dry, const Processed& processed, int total, const BlockLength& blockLength,
                            double tolerance, int* thresholdCrossings = nullptr)
{
    LoudnessMatcher<Frame> matcher;
    matcher.prepare (rate);
    matcher.reset();
    StageByStageMatcher<Frame> reference;
    int mostWaiting = 0;

    for (int start = 0, block = 0; start < total; ++block)
    {
        SampleBlock<Frame> dryBlock, processedBlock;
        dryBlock.count = processedBlock.count = std::min (blockLength (block), total - start);

        for (int i = 0; i < dryBlock.count; ++i)
        {
            dryBlock[i] = dry (start + i);
            processedBlock[i] = processed (start + i);
        }

        matcher.process (dryBlock, processedBlock);
        reference.process (dryBlock, processedBlock);
        mostWaiting = std::max (mostWaiting, matcher.getWaitingFrames());

        if (tolerance == 0.0)
            EXPECT_EQ (matcher.getGain(), reference.gain) << start;
        else
            EXPECT_NEAR (matcher.getGain(), reference.gain, tolerance * reference.gain) << start;

        start += dryBlock.count;
    }

    EXPECT_NE (matcher.getGain(), 1.0);

    if (thresholdCrossings != nullptr)
        *thresholdCrossings = reference.thresholdCrossings;

    return mostWaiting;
}

// A detector that lost frames beyond its memory starts from zero before them: the gains then
// follow the stages to within rounding.
constexpr double relativeTolerance = 1.0e-12;

// Equal signals below -60 dB keep the ratio 1 in the smoother, where the stages feed it the
// stage gain, which rounding holds a little off 1 (about 6e-8 at 48 kHz): their gain creeps by
// about that much per second there, the matcher's stays.
constexpr double creepTolerance = 1.0e-7;

// Stretches of 0.3 s: equal signals quiet, equal loud, the processed one louder, equal again,
// silence, equal loud once more; each also in blocks of uneven length.
template <typename Frame>
void expectStageByStageGains()
{
    const auto level = [] (int i) {
        constexpr double stretch = 0.3 * rate;
        const int part = (int) (i / stretch);
        return part == 0 ? 1e-4 : part == 4 ? 0.0 : 1.0;
    };
    const auto dry = [&] (int i) { return channelFrame<Frame> (level (i) * noise (i), level (i) * noise (i + 77)); };
    const auto processed = [&] (int i) {
        const bool louder = (int) (i / (0.3 * rate)) == 2;
        return louder ? channelFrame<Frame> (2.0 * level (i) * noise (i), 0.5 * level (i) * noise (i + 77)) : dry (i);
    };

    expectGainsOfTheStages<Frame> (
        dry, processed, (int) (1.8 * rate), [] (int block) { return block % 3 == 2 ? 17 : 32; }, creepTolerance);
}

// Equal signals long enough for the gain smoother to settle for good (then only the detector's
// state moves), then a louder processed signal, whose gains start from the states the settled
// stretch left: every gain as the stages compute it.
template <typename Frame>
void expectStageByStageGainsAfterTheSmootherHolds()
{
    const int settled = (int) (20.0 * rate);
    const auto dry = [] (int i) { return channelFrame<Frame> (noise (i), noise (i + 77)); };
    const auto processed = [&] (int i) {
        return i < settled ? dry (i) : channelFrame<Frame> (1.5 * noise (i), 0.75 * noise (i + 77));
    };

    const int waiting = expectGainsOfTheStages<Frame> (
        dry, processed, settled + (int) (0.2 * rate),
        [] (int block) { return block % 5 == 4   ? 3
                                : block % 3 == 2 ? 21
                                                 : 32; }, relativeTolerance);

    // The detector's memory, and no more, waited.
    EXPECT_EQ (waiting, (int) std::ceil (LoudnessMatcher<Frame>::detectorMemorySeconds * rate));
}

// Equal signals above -60 dB for less than the detector's memory, then a louder processed
// signal: the waiting frames run through the detector as the stages ran them, exactly.
template <typename Frame>
void expectExactGainsAfterAShortEqualStretch()
{
    const int equal = (int) (0.3 * rate);
    const auto dry = [] (int i) { return channelFrame<Frame> (noise (i), noise (i + 77)); };
    const auto processed = [&] (int i) {
        return i < equal ? dry (i) : channelFrame<Frame> (1.5 * noise (i), 0.75 * noise (i + 77));
    };

    const int waiting = expectGainsOfTheStages<Frame> (
        dry, processed, equal + (int) (0.2 * rate), [] (int block) { return block % 3 == 2 ? 19 : 32; }, 0.0);

    EXPECT_GT (waiting, equal / 2);
}

// Signals that differ on every frame, swelling from about -70 dB through the floor to -50 dB and
// back twice while a 20 Hz tremolo swings them through it again and again, the processed one a little
// behind and with another tone, fed in blocks of every length from 1 to 32 frames: the levels
// cross the floor in every position of a block, one side taken and the other not. Every gain as
// the stages compute it, exactly.
template <typename Frame>
void expectExactGainsThroughTheFloorInBlocksOfEveryLength()
{
    const auto swell = [] (int i) {
        constexpr double cycle = 0.6 * rate;
        const double phase = std::fmod ((double) i, cycle) / cycle;
        const double tremolo = 1.0 + 0.9 * std::sin (2.0 * pi * 20.0 * i / rate);
        return tremolo * std::pow (10.0, -3.0 + 2.0 * std::min (phase, 1.0 - phase));
    };
    const auto dry = [&] (int i) { return channelFrame<Frame> (swell (i) * noise (i), swell (i) * noise (i + 77)); };
    const auto processed = [&] (int i) {
        const double level = 1.1 * swell (i + 301);
        return channelFrame<Frame> (level * (noise (i) + 0.2 * std::sin (i * 0.5)), level * noise (i + 77));
    };

    int crossings = 0;
    expectGainsOfTheStages<Frame> (
        dry, processed, (int) (1.2 * rate), [] (int block) { return block % 32 + 1; }, 0.0, &crossings);

    EXPECT_GT (crossings, 20);
}

// Loud signals that differ, with single blocks and stretches of 40 blocks where they are equal
// (the detector waits, then catches up): the general step starts and stops again and again, and
// every gain is what the stages compute, exactly.
template <typename Frame>
void expectExactGainsWhenEqualAndDifferingBlocksAlternate()
{
    const auto equal = [] (int i) {
        const int block = i / 32;
        return block % 5 == 2 || (block / 40) % 3 == 1;
    };
    const auto dry = [] (int i) { return channelFrame<Frame> (noise (i), noise (i + 77)); };
    const auto processed = [&] (int i) {
        return equal (i) ? dry (i) : channelFrame<Frame> (1.5 * noise (i), 0.75 * noise (i + 77));
    };

    expectGainsOfTheStages<Frame> (
        dry, processed, (int) (0.6 * rate), [] (int) { return 32; }, 0.0);
}

// A matcher reset or prepared for another rate in the middle of the general step goes on as the
// stages do: reset, as new ones; prepared, with the new designs and the states they had.
template <typename Frame>
void expectResetAndPrepareInTheGeneralStepToTakeEffect()
{
    const auto dry = [] (int i) { return channelFrame<Frame> (noise (i), noise (i + 77)); };
    const auto processed = [&] (int i) { return channelFrame<Frame> (1.5 * noise (i), 0.75 * noise (i + 77)); };
    const auto feed = [&] (auto& matcher, int start, int count) {
        for (int end = start + count; start < end; start += 32)
        {
            SampleBlock<Frame> dryBlock, processedBlock;
            dryBlock.count = processedBlock.count = std::min (32, end - start);

            for (int i = 0; i < dryBlock.count; ++i)
            {
                dryBlock[i] = dry (start + i);
                processedBlock[i] = processed (start + i);
            }

            matcher.process (dryBlock, processedBlock);
        }
    };

    LoudnessMatcher<Frame> matcher;
    matcher.prepare (rate);
    matcher.reset();
    feed (matcher, 0, 4800);

    matcher.reset();
    StageByStageMatcher<Frame> reference;
    feed (matcher, 4800, 4800);
    feed (reference, 4800, 4800);
    EXPECT_NE (matcher.getGain(), 1.0);
    EXPECT_EQ (matcher.getGain(), reference.gain);

    constexpr double otherRate = 2.0 * rate;
    matcher.prepare (otherRate);
    reference.dryDetector.prepare (otherRate);
    reference.processedDetector.prepare (otherRate);
    reference.smoother.copyCoefficientsFrom (designLowPass2 ((1.0 / 3.0) / otherRate, 0.5));
    feed (matcher, 9600, 4800);
    feed (reference, 9600, 4800);
    EXPECT_EQ (matcher.getGain(), reference.gain);
}

// Dry and processed signals that differ for glideSeconds, the processed one gliding onto the dry
// one as a gain smoother settles on unity, then equal; the matcher (reset at resetSeconds when
// that is not negative, the stages then started anew) against the stages after every block,
// exactly. Returns the most dry frames that waited after the reset.
template <typename Frame>
int expectExactGainsAfterAGlide (double glideSeconds, double resetSeconds)
{
    const int glide = (int) (glideSeconds * rate);
    const int resetAt = resetSeconds < 0.0 ? -1 : (int) (resetSeconds * rate);
    const auto dry = [] (int i) { return channelFrame<Frame> (noise (i), noise (i + 77)); };
    const auto processed = [&] (int i) {
        return i < glide ? (1.0 + 0.033 * std::exp (-i / (0.03 * rate))) * dry (i) : dry (i);
    };

    LoudnessMatcher<Frame> matcher;
    matcher.prepare (rate);
    matcher.reset();
    auto reference = std::make_unique<StageByStageMatcher<Frame>>();
    int mostWaiting = 0;

    for (int start = 0; start < glide + (int) (0.3 * rate); start += 32)
    {
        if (start == resetAt)
        {
            matcher.reset();
            reference = std::make_unique<StageByStageMatcher<Frame>>();
        }

        SampleBlock<Frame> dryBlock, processedBlock;
        dryBlock.count = processedBlock.count = 32;

        for (int i = 0; i < 32; ++i)
        {
            dryBlock[i] = dry (start + i);
            processedBlock[i] = processed (start + i);
        }

        matcher.process (dryBlock, processedBlock);
        reference->process (dryBlock, processedBlock);
        EXPECT_EQ (matcher.getGain(), reference->gain) << start;

        if (start >= resetAt)
            mostWaiting = std::max (mostWaiting, matcher.getWaitingFrames());
    }

    return mostWaiting;
}

// Equal signals let the dry frames wait (the shortcut) only while the two detectors are alike:
// since a reset, not after they heard different signals, which leaves their states apart by
// rounding; there the general step must run. The gains are the stages' either way.
template <typename Frame>
void expectTheShortcutOnlyWithTheDetectorsAlike()
{
    struct Case
    {
        const char* what;
        double glideSeconds, resetSeconds;
        bool detectorsAlike;
    };

    for (const auto& c :
         { Case { "equal from the reset", 0.0, -1.0, true }, Case { "equal after the glide", 0.1, -1.0, false },
           Case { "equal after a reset that ended the glide", 0.1, 0.1, true } })
    {
        SCOPED_TRACE (c.what);
        const int waiting = expectExactGainsAfterAGlide<Frame> (c.glideSeconds, c.resetSeconds);

        if (c.detectorsAlike)
        {
            EXPECT_GT (waiting, 0);
        }
    }
}
} // namespace

// The one-pass forms (one detector for equal signals, the smoother left alone while it holds,
// a mono matcher's detectors as lanes of one, the detector waiting while the signals are equal)
// compute what the stages compute.
TEST (LoudnessMatcher, GainsFollowTheStagesRunOneAfterAnother)
{
    expectStageByStageGains<MonoFrame>();
    expectStageByStageGains<StereoFrame>();
}

TEST (LoudnessMatcher, AfterEqualSignalsSettledTheGainsFollowTheStages)
{
    expectStageByStageGainsAfterTheSmootherHolds<MonoFrame>();
    expectStageByStageGainsAfterTheSmootherHolds<StereoFrame>();
}

TEST (LoudnessMatcher, AfterAShortEqualStretchTheGainsEqualTheStagesExactly)
{
    expectExactGainsAfterAShortEqualStretch<MonoFrame>();
    expectExactGainsAfterAShortEqualStretch<StereoFrame>();
}

TEST (LoudnessMatcher, ThroughTheFloorInBlocksOfEveryLengthTheGainsEqualTheStagesExactly)
{
    expectExactGainsThroughTheFloorInBlocksOfEveryLength<MonoFrame>();
    expectExactGainsThroughTheFloorInBlocksOfEveryLength<StereoFrame>();
}

TEST (LoudnessMatcher, WhenEqualAndDifferingBlocksAlternateTheGainsEqualTheStagesExactly)
{
    expectExactGainsWhenEqualAndDifferingBlocksAlternate<MonoFrame>();
    expectExactGainsWhenEqualAndDifferingBlocksAlternate<StereoFrame>();
}

TEST (LoudnessMatcher, EqualSignalsTakeTheShortcutOnlyWithTheDetectorsAlike)
{
    expectTheShortcutOnlyWithTheDetectorsAlike<MonoFrame>();
    expectTheShortcutOnlyWithTheDetectorsAlike<StereoFrame>();
}

TEST (LoudnessMatcher, ResetAndPrepareInTheGeneralStepTakeEffect)
{
    expectResetAndPrepareInTheGeneralStepToTakeEffect<MonoFrame>();
    expectResetAndPrepareInTheGeneralStepToTakeEffect<StereoFrame>();
}

TEST (LoudnessMatcher, EqualSignalsBelowTheFloorHoldTheGain)
{
    LoudnessMatcher<StereoFrame> matcher;
    matcher.prepare (rate);
    matcher.reset();
    const auto loud = [] (int i) { return StereoFrame { noise (i), noise (i + 5) }; };
    const auto quiet = [] (int i) { return StereoFrame { 1e-5 * noise (i), 1e-5 * noise (i + 5) }; };

    // Settled on the ratio of equal signals since the reset, the gain holds while they are quiet.
    const double settled = runMatcher (matcher, (int) (0.5 * rate), loud, loud).back();
    ASSERT_NEAR (settled, 1.0, 1e-6);

    for (double g : runMatcher (matcher, (int) (2.0 * rate), quiet, quiet))
        ASSERT_EQ (g, settled);
}

namespace
{
// Equal signals at 96 kHz until most of the backlog fills, so that its next frame lies beyond
// the end of the smaller backlog a preparation for 44.1 kHz makes; then equal signals that wait
// again and part. Each dry block lies at the start of readable memory, after a megabyte that
// cannot be read: a read before the block ends the process.
void shrinkTheBacklogWithNothingReadableBeforeTheBlock()
{
    constexpr std::size_t guard = 1 << 20;
    const auto page = (std::size_t) sysconf (_SC_PAGESIZE);
    auto* region = (char*) mmap (nullptr, guard + page, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);

    if (region == MAP_FAILED || mprotect (region + guard, page, PROT_READ | PROT_WRITE) != 0)
        std::_Exit (2);

    static_assert (sizeof (SampleBlock<StereoFrame>) < 4096);
    auto& dry = *new (region + guard) SampleBlock<StereoFrame>;

    LoudnessMatcher<StereoFrame> matcher;
    matcher.prepare (96000.0);
    matcher.reset();
    int frame = 0;

    const auto run = [&] (int frames, double processedGain) {
        for (const int end = frame + frames; frame < end; frame += 32)
        {
            SampleBlock<StereoFrame> processed;
            dry.count = processed.count = 32;

            for (int i = 0; i < 32; ++i)
            {
                dry[i] = broadcastFrame<StereoFrame> (noise (frame + i));
                processed[i] = dry[i] * processedGain;
            }

            matcher.process (dry, processed);
        }
    };

    run (36000, 1.0);

    if (matcher.getWaitingFrames() < 30000)
        std::_Exit (3);

    matcher.prepare (44100.0);
    run (9600, 1.0);
    run (4800, 2.0);
    std::_Exit (std::isfinite (matcher.getGain()) ? 0 : 4);
}
} // namespace

TEST (LoudnessMatcherDeathTest, APreparationThatShrinksTheBacklogReadsOnlyTheFramesGiven)
{
    EXPECT_EXIT (shrinkTheBacklogWithNothingReadableBeforeTheBlock(), testing::ExitedWithCode (0), "");
}
