#include "dsp/dynamics/BandDetector.h"
#include "dsp/core/CpuFeatures.h"
#include "dsp/core/FrameLanes.h"
#include "dsp/core/LevelMaths.h"
#include "dsp/dynamics/GainComputer.h"

#include "tests/support/ModePrinting.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <random>
#include <type_traits>
#include <vector>

namespace
{
constexpr double rate = 48000.0;
constexpr auto above = Direction::above;
constexpr auto below = Direction::below;
constexpr auto staticRelease = ReleaseType::staticRelease;
constexpr auto dynamicRelease = ReleaseType::dynamicRelease;

struct Settings
{
    double attackMs = 5.0;
    double releaseMs = 80.0;
    ReleaseType releaseType = staticRelease;
    double ratio = 2.0;
    bool infinite = false;
    Direction direction = above;
    bool lookahead = false;
};

template <typename Frame>
void configure (BandDetector<Frame>& detector, const Settings& s)
{
    detector.prepare (rate);
    detector.setAttack (s.attackMs, rate);
    detector.setRelease (s.releaseMs, rate, s.releaseType);
    detector.setRatio (s.ratio, s.infinite);
    detector.setDirection (s.direction);
    detector.setLookahead (s.lookahead);
    detector.reset();
}

template <typename Frame>
struct Trace
{
    std::vector<Frame> levels, gains;
};

template <typename Frame>
Trace<Frame> run (BandDetector<Frame>& detector, const std::vector<Frame>& input, double inverseThreshold = 1.0,
                  bool wide = false, int blockSize = 32)
{
    Trace<Frame> trace;

    for (size_t start = 0; start < input.size(); start += (size_t) blockSize)
    {
        SampleBlock<Frame> block, levels, gains;
        block.count = (int) std::min ((size_t) blockSize, input.size() - start);

        for (int i = 0; i < block.count; ++i)
            block[i] = input[start + (size_t) i];

        detector.process (block, inverseThreshold, wide, levels, gains);
        EXPECT_EQ (levels.count, block.count);
        EXPECT_EQ (gains.count, block.count);

        for (int i = 0; i < block.count; ++i)
        {
            trace.levels.push_back (levels[i]);
            trace.gains.push_back (gains[i]);
        }
    }

    return trace;
}

int frames (double milliseconds)
{
    return (int) std::lround (milliseconds * rate / 1000.0);
}

// DC segments: each a duration in ms and a level in dB.
std::vector<double> segments (std::initializer_list<std::pair<double, double>> parts)
{
    std::vector<double> signal;

    for (auto& part : parts)
        signal.insert (signal.end(), (size_t) frames (part.first), decibelsToGain (part.second));

    return signal;
}

// Time in ms from `start` until the gain has covered all but 10^(-1/2) of its way from its
// value just before `start` to its value at `end`: the definition of attack and release times.
double responseTime (const std::vector<double>& gains, int start, int end)
{
    const double from = gains[(size_t) start - 1];
    const double to = gains[(size_t) end - 1];
    const double left = std::pow (10.0, -0.5);

    for (int i = start; i < end; ++i)
        if (std::abs (gains[(size_t) i] - to) <= left * std::abs (from - to))
            return (i - start + 1) * 1000.0 / rate;

    return HUGE_VAL;
}
} // namespace

TEST (BandDetector, WindowIsHalfAMillisecondAtTheDetectorRate)
{
    const struct
    {
        double rate;
        int frames;
    } cases[] = { { 44100.0, 23 }, { 48000.0, 24 }, { 96000.0, 48 }, { 192000.0, 96 } };

    for (auto& c : cases)
    {
        BandDetector<StereoFrame> detector;
        EXPECT_EQ (detector.getWindowLength(), 0);
        detector.prepare (c.rate);
        EXPECT_EQ (detector.getWindowLength(), c.frames) << c.rate;
    }
}

TEST (BandDetector, AttackAndReleaseTimesMatchTheirDefinitions)
{
    // Each case: quiet, loud, quiet again, long enough to settle; levels relative to the
    // threshold. Attack is the response to the rising level, release to the falling one,
    // whichever way the gain moves.
    const struct
    {
        const char* name;
        Settings settings;
        double quietDecibels;
        double loudDecibels;
        bool wide;
    } cases[] = {
        { "compressor", { 5.0, 80.0, staticRelease, 4.0, false, above, false }, -30.0, 20.0, false },
        { "slow compressor", { 20.0, 300.0, staticRelease, 10.0, false, above, false }, -30.0, 20.0, false },
        { "upward expander", { 5.0, 80.0, staticRelease, 0.5, false, above, false }, -30.0, 20.0, false },
        { "downward expander", { 5.0, 80.0, staticRelease, 2.0, false, below, false }, -20.0, 0.0, true },
        { "upward compressor", { 5.0, 80.0, staticRelease, 0.5, false, below, false }, -20.0, 0.0, false },
        { "limiter with lookahead", { 10.0, 100.0, staticRelease, 1.0, true, above, true }, -30.0, 20.0, false },
    };

    for (auto& c : cases)
    {
        BandDetector<MonoFrame> detector;
        configure (detector, c.settings);
        const auto trace =
            run (detector,
                 segments ({ { 1000.0, c.quietDecibels }, { 1000.0, c.loudDecibels }, { 3000.0, c.quietDecibels } }),
                 1.0, c.wide);
        const int rise = frames (1000.0), fall = frames (2000.0), end = frames (5000.0);

        const double attack = responseTime (trace.gains, rise, fall);
        const double release = responseTime (trace.gains, fall, end);
        EXPECT_NEAR (attack, c.settings.attackMs, 0.03 * c.settings.attackMs + 0.5) << c.name;
        EXPECT_NEAR (release, c.settings.releaseMs, 0.03 * c.settings.releaseMs + 2.0) << c.name;

        // The gain really moved: at least 6 dB between the two settled states.
        EXPECT_GT (std::abs (gainToDecibels (trace.gains[(size_t) fall - 1] / trace.gains[(size_t) rise - 1])), 6.0)
            << c.name;
    }
}

TEST (BandDetector, ZeroTimesPassTheCurveGainStraightThrough)
{
    BandDetector<MonoFrame> detector;
    configure (detector, { 0.0, 0.0, staticRelease, 3.0, false, above, false });

    std::vector<double> input;
    std::mt19937 random (7);
    std::uniform_real_distribution<double> amplitude (-4.0, 4.0);

    for (int i = 0; i < 3000; ++i)
        input.push_back (amplitude (random) * (1.0 + std::sin (i * 0.01)));

    const double inverseThreshold = 2.0;
    const auto trace = run (detector, input, inverseThreshold, false, 29);
    const GainComputer curve (3.0, false);

    for (size_t i = 0; i < input.size(); ++i)
        ASSERT_DOUBLE_EQ (trace.gains[i], curve.gain (trace.levels[i], inverseThreshold)) << i;
}

TEST (BandDetector, LevelRisesAtOnceAndDecaysWithOneMillisecond)
{
    BandDetector<MonoFrame> detector;
    configure (detector, {});
    const auto trace = run (detector, segments ({ { 10.0, -60.0 }, { 10.0, 0.0 }, { 10.0, -200.0 } }));

    // Within the Bessel smoother's few frames of delay, the level has risen.
    EXPECT_GT (trace.levels[(size_t) frames (10.0) + 8], 0.97);
    EXPECT_NEAR (trace.levels[(size_t) frames (20.0) - 1], 1.0, 1e-6);

    // The power has 10^(-1/2) of the step left after 1 ms (plus the smoother's delay), so the
    // level has 10^(-1/4).
    const double afterOneMs = trace.levels[(size_t) frames (21.0) + 2];
    EXPECT_NEAR (afterOneMs, std::pow (10.0, -0.25), 0.03);
    // After 10 ms the power is down to 10^(-5), the level to 10^(-2.5).
    EXPECT_NEAR (trace.levels.back(), std::pow (10.0, -2.5), 0.2 * std::pow (10.0, -2.5));
}

TEST (BandDetector, DelayedSideChainArrivesExactlyTheWindowLater)
{
    std::mt19937 random (11);
    std::uniform_real_distribution<double> sample (-1.0, 1.0);
    std::vector<double> input (2000);

    for (auto& x : input)
        x = sample (random);

    BandDetector<MonoFrame> delaying;
    configure (delaying, {});
    const int n = delaying.getWindowLength();
    std::vector<double> delayed;

    for (size_t start = 0; start < input.size(); start += 13)
    {
        SampleBlock<MonoFrame> block;
        block.count = (int) std::min<size_t> (13, input.size() - start);

        for (int i = 0; i < block.count; ++i)
            block[i] = input[start + (size_t) i];

        delaying.delaySidechain (block.frames, block.usedFrames());
        delayed.insert (delayed.end(), block.frames, block.frames + block.count);
    }

    for (size_t i = 0; i < input.size(); ++i)
        ASSERT_EQ (delayed[i], i < (size_t) n ? 0.0 : input[i - (size_t) n]) << i;

    // A detector fed through its own delay gives the gains of one fed the delayed signal.
    BandDetector<MonoFrame> throughDelay, reference;
    configure (throughDelay, {});
    configure (reference, {});
    std::vector<double> shifted (input.size(), 0.0);
    std::copy (input.begin(), input.end() - n, shifted.begin() + n);
    const auto expected = run (reference, shifted);

    for (size_t start = 0, k = 0; start < input.size(); start += 32)
    {
        SampleBlock<MonoFrame> block, levels, gains;
        block.count = (int) std::min<size_t> (32, input.size() - start);

        for (int i = 0; i < block.count; ++i)
            block[i] = input[start + (size_t) i];

        throughDelay.delaySidechain (block.frames, block.usedFrames());
        throughDelay.process (block, 1.0, false, levels, gains);

        for (int i = 0; i < block.count; ++i, ++k)
            ASSERT_EQ (gains[i], expected.gains[k]) << k;
    }
}

TEST (BandDetector, LookaheadHoldsASingleLoudFrameForTheWindow)
{
    BandDetector<MonoFrame> detector;
    configure (detector, { 0.0, 50.0, staticRelease, 4.0, false, above, true });
    const int n = detector.getWindowLength();
    const int hit = 200;
    std::vector<double> input (1000, 0.0);
    input[(size_t) hit] = 10.0;
    const auto trace = run (detector, input);

    for (int i = 0; i < hit; ++i)
        ASSERT_EQ (trace.gains[(size_t) i], 1.0) << i;

    // The loud frame shows at once and stays in the window for N frames; the audio, delayed by
    // N frames, meets a gain already turned down.
    EXPECT_GT (trace.levels[(size_t) hit], 0.0);
    EXPECT_LT (trace.gains[(size_t) hit], 1.0);

    for (int i = hit + n / 2; i < hit + n; ++i)
        EXPECT_GT (trace.levels[(size_t) i], 5.0) << i;

    EXPECT_LT (trace.gains[(size_t) (hit + n)], decibelsToGain (-6.0));

    // Then it falls away with the follower: after 5 ms the power is down by 25 dB.
    EXPECT_LT (trace.levels[(size_t) (hit + n + frames (5.0))], 10.0 * decibelsToGain (-12.0));
}

TEST (BandDetector, DynamicReleaseSpeedsUpOnlyAfterTransients)
{
    const auto runWith = [] (ReleaseType releaseType, double attackMs, const std::vector<double>& input) {
        BandDetector<MonoFrame> detector;
        configure (detector, { attackMs, 200.0, releaseType, 4.0, false, above, false });
        return run (detector, input).gains;
    };

    // A sustained loud passage ends: in its release nothing stands 10 dB above its 20 ms
    // average, so both release types recover alike.
    const auto passage = segments ({ { 200.0, -30.0 }, { 500.0, 10.0 }, { 800.0, -30.0 } });
    const auto staticPassage = runWith (staticRelease, 0.5, passage);
    const auto dynamicPassage = runWith (dynamicRelease, 0.5, passage);

    for (size_t i = (size_t) frames (700.0); i < passage.size(); ++i)
        ASSERT_NEAR (dynamicPassage[i], staticPassage[i], 1e-9) << i;

    // A 0.5 ms burst just above the threshold out of near silence: as it decays, its fast power
    // still stands far above the 20 ms average, so the dynamic release lets go with the 1 ms
    // time constant where the static one takes its 200 ms.
    const auto burst = segments ({ { 200.0, -54.0 }, { 0.5, 6.0 }, { 300.0, -54.0 } });
    const auto staticBurst = runWith (staticRelease, 0.02, burst);
    const auto dynamicBurst = runWith (dynamicRelease, 0.02, burst);
    const auto at = [] (double ms) { return (size_t) frames (200.0 + ms); };

    EXPECT_LT (gainToDecibels (staticBurst[at (0.5)]), -4.0);
    EXPECT_NEAR (gainToDecibels (dynamicBurst[at (0.5)]), gainToDecibels (staticBurst[at (0.5)]), 0.05);
    EXPECT_NEAR (gainToDecibels (staticBurst[at (1.5)]), gainToDecibels (staticBurst[at (0.5)]), 0.05);
    EXPECT_GT (gainToDecibels (dynamicBurst[at (1.5)]) - gainToDecibels (staticBurst[at (1.5)]), 0.8);
}

TEST (BandDetector, BelowThresholdHoldsTheRecentPeakThroughShallowDips)
{
    BandDetector<MonoFrame> detector;
    configure (detector, { 0.0, 0.0, staticRelease, 2.0, false, below, false });
    const auto trace = run (detector, segments ({ { 50.0, -10.0 }, { 50.0, -12.0 }, { 50.0, -20.0 } }), 1.0, true);

    // Ratio 2 holds up to 4 dB: a 2 dB dip leaves the curve at the peak (the smoother's
    // slight overshoot above -10 dB), a 10 dB dip lets the held level fall to 4 dB above the
    // level (-16 dB).
    const double peak = *std::max_element (trace.levels.begin(), trace.levels.begin() + frames (50.0));
    const double atPeak = trace.gains[(size_t) frames (50.0) - 1];
    EXPECT_EQ (atPeak, BelowThresholdCurve (0.5, false, false).gain (peak, 1.0));
    EXPECT_NEAR (gainToDecibels (peak), -10.0, 0.2);

    for (int i = frames (50.0); i < frames (100.0); ++i)
        ASSERT_EQ (trace.gains[(size_t) i], atPeak) << i;

    EXPECT_NEAR (gainToDecibels (trace.gains.back()), -16.0, 1e-6);
}

TEST (BandDetector, OrientationFollowsTheQuantisedRatioAboveAndTheRatioBelow)
{
    const struct
    {
        Direction direction;
        double ratio;
        bool infinite;
        bool rising;
    } cases[] = {
        { above, 0.5, false, true },  { above, 0.94, false, true }, { above, 0.95, false, false },
        { above, 4.0, false, false }, { above, 1.0, true, false },  { below, 0.99, false, false },
        { below, 0.5, false, false }, { below, 1.0, false, true },  { below, 3.0, false, true },
        { below, 1.0, true, true },
    };

    for (auto& c : cases)
    {
        BandDetector<StereoFrame> detector;
        detector.setRatio (c.ratio, c.infinite);
        detector.setDirection (c.direction);
        EXPECT_EQ (detector.isRising(), c.rising) << c.direction << " " << c.ratio << " " << c.infinite;
    }
}

TEST (BandDetector, IdenticalStereoLanesMatchTheMonoDetector)
{
    std::mt19937 random (3);
    std::uniform_real_distribution<double> sample (-2.0, 2.0);
    std::vector<double> mono (4000);

    for (size_t i = 0; i < mono.size(); ++i)
        mono[i] = sample (random) * (i % 1000 < 500 ? 1.0 : 0.01);

    std::vector<StereoFrame> stereo;

    for (double x : mono)
        stereo.push_back (StereoFrame { x, x });

    for (const Settings& settings : { Settings { 1.0, 50.0, dynamicRelease, 3.0, false, above, true },
                                      Settings { 2.0, 30.0, staticRelease, 2.0, false, below, false },
                                      Settings { 2.0, 30.0, staticRelease, 0.6, false, below, false } })
    {
        BandDetector<MonoFrame> monoDetector;
        BandDetector<StereoFrame> stereoDetector;
        configure (monoDetector, settings);
        configure (stereoDetector, settings);
        const auto monoTrace = run (monoDetector, mono, 1.5);
        const auto stereoTrace = run (stereoDetector, stereo, 1.5);

        for (size_t i = 0; i < mono.size(); ++i)
            for (int lane = 0; lane < 2; ++lane)
            {
                ASSERT_DOUBLE_EQ (stereoTrace.gains[i][lane], monoTrace.gains[i]) << i;
                ASSERT_DOUBLE_EQ (stereoTrace.levels[i][lane], monoTrace.levels[i]) << i;
            }
    }
}

TEST (BandDetector, StereoLanesShareOneCutOff)
{
    // The right lane is releasing after its level fell; then the left lane attacks. The shared
    // cut-off blends in the attack frequency, so the right lane recovers faster than alone.
    const Settings settings { 2.0, 300.0, staticRelease, 4.0, false, above, false };
    const auto right = segments ({ { 300.0, 10.0 }, { 200.0, -30.0 } });
    const auto left = segments ({ { 300.0, 10.0 }, { 20.0, 10.0 }, { 180.0, 30.0 } });
    std::vector<StereoFrame> stereo;

    for (size_t i = 0; i < right.size(); ++i)
        stereo.push_back (StereoFrame { left[i], right[i] });

    BandDetector<MonoFrame> alone;
    BandDetector<StereoFrame> shared;
    configure (alone, settings);
    configure (shared, settings);
    const auto aloneGains = run (alone, right).gains;
    const auto sharedTrace = run (shared, stereo);

    // Before the left lane's attack the lanes barely interact (the left lane's settled gain
    // still adds a trace of attack weight).
    const size_t beforeAttack = (size_t) frames (319.0);
    EXPECT_NEAR (sharedTrace.gains[beforeAttack][1], aloneGains[beforeAttack], 1e-3 * aloneGains[beforeAttack]);

    const size_t duringAttack = (size_t) frames (330.0);
    EXPECT_GT (sharedTrace.gains[duringAttack][1], aloneGains[duringAttack] * decibelsToGain (0.5));
}

TEST (BandDetector, ResetSettlesOnUnitGain)
{
    BandDetector<StereoFrame> detector;
    configure (detector, { 1.0, 20.0, dynamicRelease, 4.0, false, above, true });
    run (detector, std::vector<StereoFrame> (500, StereoFrame { 3.0, -5.0 }));
    detector.reset();

    const auto trace = run (detector, std::vector<StereoFrame> (200, StereoFrame {}));

    for (size_t i = 0; i < trace.gains.size(); ++i)
        for (int lane = 0; lane < 2; ++lane)
        {
            ASSERT_NEAR (trace.gains[i][lane], 1.0, 1e-12) << i;
            ASSERT_EQ (trace.levels[i][lane], 0.0) << i;
        }
}

TEST (BandDetector, EmptyBlocksProduceNothing)
{
    BandDetector<MonoFrame> detector;
    configure (detector, {});
    SampleBlock<MonoFrame> block, levels, gains;
    levels.count = gains.count = 5;
    detector.process (block, 1.0, false, levels, gains);
    EXPECT_EQ (levels.count, 0);
    EXPECT_EQ (gains.count, 0);
}

TEST (BandDetector, OutputsMayShareTheSideChainBlock)
{
    BandDetector<StereoFrame> separate, shared;
    const Settings settings { 1.0, 30.0, dynamicRelease, 3.0, false, below, true };
    configure (separate, settings);
    configure (shared, settings);

    SampleBlock<StereoFrame> input, levels, gains, inPlace, otherLevels;
    input.count = 32;

    for (int i = 0; i < 32; ++i)
        input[i] = StereoFrame { std::sin (i * 0.3), 0.5 * std::cos (i * 0.2) };

    inPlace = input;
    separate.process (input, 1.0, false, levels, gains);
    shared.process (inPlace, 1.0, false, otherLevels, inPlace);

    for (int i = 0; i < 32; ++i)
        for (int lane = 0; lane < 2; ++lane)
        {
            EXPECT_EQ (inPlace[i][lane], gains[i][lane]) << i;
            EXPECT_EQ (otherLevels[i][lane], levels[i][lane]) << i;
        }
}

namespace
{
StereoFrame sidechainFrame (StereoFrame, double left, double right)
{
    return StereoFrame { left, right };
}

MonoFrame sidechainFrame (MonoFrame, double left, double)
{
    return left;
}

// Stereo detectors side by side run in pairs of 256-bit lanes with fused multiply-adds where the
// processor has them: the same results within rounding. Everywhere else side by side gives the
// same bits as one at a time.
template <typename Frame>
double sideBySideTolerance()
{
    return std::is_same_v<Frame, StereoFrame> && kzv::dsp::cpuHasAvx2Fma() ? 1e-11 : 0.0;
}

// a equals b, or within tolerance relative to the larger magnitude (which must then be a normal
// number, so that a result flushed or lost to zero is caught).
void expectWithin (double a, double b, double tolerance, const char* what, int detector, int frame)
{
    if (tolerance == 0.0 || (std::isnan (a) && std::isnan (b)))
    {
        ASSERT_TRUE (a == b || (std::isnan (a) && std::isnan (b))) << what << " " << detector << " " << frame;
        return;
    }

    const double scale = std::max (std::abs (a), std::abs (b));
    ASSERT_LE (std::abs (a - b), tolerance * std::max (scale, 1e-300)) << what << " " << detector << " " << frame;
}

// Runs detectors of every kind side by side (the smoothing filters block by block) and one by
// one (a detector alone smooths in its follower's frame loop), expecting identical bits, or
// results within rounding where the stereo detectors run in wide lanes.
template <typename Frame>
void expectSideBySideMatchesOneAfterAnother()
{
    // Detectors of every kind, two with a shorter block, run side by side and one by one.
    const Settings kinds[] = {
        { 5.0, 80.0, dynamicRelease, 4.0, false, above, false }, { 1.0, 30.0, staticRelease, 0.5, false, above, true },
        { 5.0, 80.0, dynamicRelease, 2.0, false, below, false }, { 2.0, 50.0, staticRelease, 0.6, false, below, true },
        { 0.0, 0.0, staticRelease, 2.0, true, above, false },    { 5.0, 80.0, dynamicRelease, 2.0, true, below, true },
    };
    constexpr int count = (int) std::size (kinds);

    std::mt19937 generator (3);
    std::uniform_real_distribution<double> noise (-1.0, 1.0);
    BandDetector<Frame> together[count], alone[count];

    for (int j = 0; j < count; ++j)
    {
        configure (together[j], kinds[j]);
        configure (alone[j], kinds[j]);
    }

    for (int blockIndex = 0; blockIndex < 300; ++blockIndex)
    {
        SampleBlock<Frame> sidechains[count], levels[count], gains[count];
        typename BandDetector<Frame>::Work work[count];
        const double swell = (blockIndex / 20) % 2 == 0 ? 2.0 : 0.05;

        for (int j = 0; j < count; ++j)
        {
            sidechains[j].count = j < 2 ? 17 : 32;

            for (int i = 0; i < sidechains[j].count; ++i)
            {
                const double left = swell * noise (generator), right = 0.3 * swell * noise (generator);
                sidechains[j][i] = sidechainFrame (Frame {}, left, right);
            }

            work[j] = { &together[j], &sidechains[j], 1.0 / (0.1 + 0.2 * j), j == count - 1, &levels[j], &gains[j] };
        }

        BandDetector<Frame>::processSideBySide (work, count);

        for (int j = 0; j < count; ++j)
        {
            SampleBlock<Frame> expectedLevels, expectedGains;
            alone[j].process (sidechains[j], work[j].inverseThreshold, work[j].wide, expectedLevels, expectedGains);
            ASSERT_EQ (levels[j].count, sidechains[j].count);
            ASSERT_EQ (gains[j].count, sidechains[j].count);

            for (int i = 0; i < sidechains[j].count; ++i)
            {
                for (int lane = 0; lane < frameLaneCount<Frame>; ++lane)
                {
                    const double tolerance = sideBySideTolerance<Frame>();
                    expectWithin (frameLane (levels[j][i], lane), frameLane (expectedLevels[i], lane), tolerance,
                                  "level", j, i);
                    expectWithin (frameLane (gains[j][i], lane), frameLane (expectedGains[i], lane), tolerance, "gain",
                                  j, i);
                }
            }
        }
    }
}
} // namespace

TEST (BandDetector, SideBySideMatchesOneDetectorAfterAnother)
{
    expectSideBySideMatchesOneAfterAnother<StereoFrame>();
    expectSideBySideMatchesOneAfterAnother<MonoFrame>();
}

namespace
{
// A side chain with transients: noise whose level jumps by up to 60 dB between segments, with
// stretches of digital silence, and the right lane often much quieter than the left or silent.
struct TransientSource
{
    std::mt19937 generator;
    std::uniform_real_distribution<double> noise { -1.0, 1.0 };
    double left = 0.0, right = 0.0;
    int remaining = 0;

    explicit TransientSource (unsigned seed) : generator (seed) {}

    StereoFrame next()
    {
        if (remaining-- <= 0)
        {
            std::uniform_int_distribution<int> length (1, 400), kind (0, 5);
            remaining = length (generator);
            const int k = kind (generator);
            left = k == 0 ? 0.0 : std::pow (10.0, -1.5 * (noise (generator) + 1.0));
            right = k <= 1 ? 0.0 : k == 2 ? left * 1e-3 : left * (0.5 + 0.5 * noise (generator));
        }

        return StereoFrame { left * noise (generator), right * noise (generator) };
    }
};
} // namespace

// Stereo detectors of every kind in every count from two to eight (odd counts leave one detector
// without a partner), with blocks of varying lengths, side by side against each run alone.
TEST (BandDetector, StereoDetectorsInPairsMatchEachRunAlone)
{
    const Settings kinds[] = {
        { 5.0, 80.0, dynamicRelease, 3.0, false, above, true },
        { 10.0, 150.0, staticRelease, 2.0, false, above, true },
        { 1.0, 30.0, staticRelease, 0.5, false, above, false },
        { 5.0, 80.0, dynamicRelease, 2.0, false, below, false },
        { 2.0, 50.0, staticRelease, 0.6, false, below, true },
        { 0.0, 0.0, staticRelease, 2.0, true, above, false },
        { 5.0, 80.0, dynamicRelease, 2.0, true, below, true },
        { 0.5, 400.0, dynamicRelease, 0.7, false, above, true },
        { 20.0, 5.0, dynamicRelease, 8.0, false, above, false },
    };
    constexpr int kindCount = (int) std::size (kinds);
    const int blockLengths[] = { 32, 1, 7, 33, 16, 2, 31 };
    const double tolerance = sideBySideTolerance<StereoFrame>();

    for (int count = 2; count <= 8; ++count)
    {
        std::vector<BandDetector<StereoFrame>> together ((size_t) count), alone ((size_t) count);
        std::vector<TransientSource> sources;

        for (int j = 0; j < count; ++j)
        {
            const Settings& kind = kinds[(j * 5 + count) % kindCount];
            configure (together[(size_t) j], kind);
            configure (alone[(size_t) j], kind);
            sources.emplace_back ((unsigned) (100 * count + j));
        }

        for (int blockIndex = 0; blockIndex < 400; ++blockIndex)
        {
            const int frames = blockLengths[blockIndex % (int) std::size (blockLengths)];
            SampleBlock<StereoFrame> sidechains[8], levels[8], gains[8];
            BandDetector<StereoFrame>::Work work[8];

            for (int j = 0; j < count; ++j)
            {
                sidechains[j].count = frames;

                for (int i = 0; i < frames; ++i)
                    sidechains[j][i] = sources[(size_t) j].next();

                work[j] = { &together[(size_t) j], &sidechains[j], 1.0 / (0.02 + 0.05 * j),
                            j == count - 1,        &levels[j],     &gains[j] };
            }

            BandDetector<StereoFrame>::processSideBySide (work, count);

            for (int j = 0; j < count; ++j)
            {
                SampleBlock<StereoFrame> expectedLevels, expectedGains;
                alone[(size_t) j].process (sidechains[j], work[j].inverseThreshold, work[j].wide, expectedLevels,
                                           expectedGains);
                ASSERT_EQ (levels[j].count, frames);
                ASSERT_EQ (gains[j].count, frames);

                for (int i = 0; i < frames; ++i)
                {
                    for (int lane = 0; lane < 2; ++lane)
                    {
                        expectWithin (levels[j][i][lane], expectedLevels[i][lane], tolerance, "level", j, i);
                        expectWithin (gains[j][i][lane], expectedGains[i][lane], tolerance, "gain", j, i);
                    }
                }
            }
        }
    }
}
