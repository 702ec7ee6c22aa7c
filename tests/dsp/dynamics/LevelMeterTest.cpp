/*
 * Checks the level meter from its decibel conversions up to the vector kernel that steps several
 * meters together. The first tests drive single meters with constant or hand-made blocks and
 * compare readings with values worked out from a 0.3 s glide. A templated helper then steps two
 * equal sets of meters over the same noise, one set through the batch call and one meter by meter,
 * and compares readings within a relative tolerance. The last test compares the kernel's raw sums,
 * pole states and minima with a scalar loop bit for bit. State carries from block to block, so the
 * order of updates and resets matters throughout.
 */
#include "dsp/dynamics/LevelMeter.h"
#include "dsp/core/CpuFeatures.h"
#include "dsp/core/LevelMaths.h"
#include "dsp/dynamics/MeterLanes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

namespace
{
// Builds a block whose first count frames all hold the same value. The frame type follows from the
// argument, so a plain double gives a mono block and a StereoFrame a stereo one.
template <typename Frame>
SampleBlock<Frame> constantBlock (Frame value, int count = 32)
{
    SampleBlock<Frame> block;
    block.count = count;

    for (int i = 0; i < count; ++i)
        block[i] = value;

    return block;
}

constexpr double rate = 48000.0;
// Holds only for the rate above and the default block length: 0.3 x 48000 / 32 = 450. Tests that
// use another rate or block length cannot count time with it.
constexpr int blocksPerTimeConstant = 450; // 0.3 s of 32-frame blocks at 48 kHz
} // namespace

TEST (LevelMeter, FastDecibelsStayCloseToTheExactConversion)
{
    // Zero and negative gains have no logarithm, so both must land on the -100 dB floor, unlike
    // levelToDecibels, which floors at -200 dB.
    EXPECT_NEAR (gainToDecibelsFast (0.0), -100.0, 1e-12);
    EXPECT_NEAR (gainToDecibelsFast (-1.0), -100.0, 1e-12);
    // 2.0 and 0.05 must give exactly what the exact conversion gives, while the points from 0.1 to
    // 1.01 below carry an approximation error. Unity therefore reads -0.053 dB rather than 0, a
    // value later tests rely on.
    EXPECT_EQ (gainToDecibelsFast (2.0), gainToDecibels (2.0));
    EXPECT_EQ (gainToDecibelsFast (0.05), gainToDecibels (0.05));
    EXPECT_NEAR (gainToDecibelsFast (1.0), -0.053, 0.0005);
    EXPECT_NEAR (gainToDecibelsFast (0.1), -19.932, 0.0005);
    EXPECT_NEAR (gainToDecibelsFast (1.01), -0.003, 0.0005);

    // The tolerance is tight at the upper end: 1.01 is really 0.086 dB but reads -0.003 dB, an
    // error of about 0.089 against the 0.09 allowed.
    for (double x = 0.1; x <= 1.01; x += 0.0005)
        EXPECT_NEAR (gainToDecibelsFast (x), 20.0 * std::log10 (x), 0.09) << x;
}

TEST (LevelMeter, LevelConversionFloorsAtMinus200Decibels)
{
    EXPECT_EQ (levelToDecibels (0.0), -200.0);
    // 5e-11 would be about -206 dB, so the exact -200 shows the floor at work. 1e-10 is the level
    // that lies on the floor itself, and -0.5 shows that the sign of a level is ignored.
    EXPECT_EQ (levelToDecibels (5e-11), -200.0);
    EXPECT_NEAR (levelToDecibels (-0.5), 20.0 * std::log10 (0.5), 1e-12);
    EXPECT_NEAR (levelToDecibels (1e-10), -200.0, 1e-9);
}

TEST (LevelMeter, MetersStartAtTheirRestingValues)
{
    EXPECT_EQ (LevelMeter::detectorLevelMeter().getValue(), -200.0);
    EXPECT_EQ (LevelMeter::gainChangeMeter().getValue(), 0.0);
}

TEST (LevelMeter, PeakRisesAtOnceAndFallsWithThreeHundredMilliseconds)
{
    auto meter = LevelMeter::detectorLevelMeter();
    meter.prepare (rate);
    meter.reset();
    // A single frame is enough, because a rise is taken over at once and the block level is a
    // mean: one frame of 0.5 reads -6.02 dB.
    meter.updateBlockLevel (constantBlock (0.5, 1));
    EXPECT_NEAR (meter.getValue(), 20.0 * std::log10 (0.5), 1e-12);

    // From -6 dB towards -200 dB: 63 % of the way after one time constant.
    for (int i = 0; i < blocksPerTimeConstant; ++i)
        meter.updateBlockLevel (constantBlock (0.0));

    const double start = 20.0 * std::log10 (0.5);
    // The glide runs in decibels, not in linear level. From -6.02 dB the full way is about 194 dB,
    // so after one time constant some 122.6 dB are covered and the reading is near -128.6 dB.
    const double covered = (start - meter.getValue()) / (start + 200.0);
    EXPECT_NEAR (covered, 1.0 - std::exp (-1.0), 0.01);

    // Twenty more time constants leave far less than the 1e-3 dB allowed. The reading must come to
    // the floor from above and never pass it.
    for (int i = 0; i < 20 * blocksPerTimeConstant; ++i)
        meter.updateBlockLevel (constantBlock (0.0));

    EXPECT_GE (meter.getValue(), -200.0);
    EXPECT_NEAR (meter.getValue(), -200.0, 1e-3);
}

TEST (LevelMeter, BlockLevelIsTheMeanOverFramesAndLanes)
{
    auto meter = LevelMeter::detectorLevelMeter();
    meter.prepare (rate);

    SampleBlock<StereoFrame> block;
    block.count = 4;
    block[0] = StereoFrame { 0.1, 0.3 };
    block[1] = StereoFrame { 0.2, 0.4 };
    block[2] = StereoFrame { 0.3, 0.5 };
    block[3] = StereoFrame { 0.2, 0.6 };
    meter.updateBlockLevel (block);
    // The eight samples add up to 2.6, and 2.6 / 8 = 0.325. The mean is taken on linear levels
    // before the conversion, as averaging decibels would give another result.
    EXPECT_NEAR (meter.getValue(), 20.0 * std::log10 (0.325), 1e-12);
}

TEST (LevelMeter, GainMeterWithRisingOffShowsReductionsAtOnce)
{
    auto meter = LevelMeter::gainChangeMeter();
    meter.prepare (rate);
    meter.resetGainMeter();

    // The gain passes a smoothing pole before it is converted, so one block would not do: 20
    // blocks, 640 frames, let the pole settle on 0.5 within the tolerance.
    for (int i = 0; i < 20; ++i)
        meter.updateGainChange (constantBlock (0.5), false);

    const double reduced = meter.getValue();
    EXPECT_NEAR (reduced, gainToDecibelsFast (0.5), 1e-9);

    // Back to unity: the reading glides up, 63 % of the way in 0.3 s.
    for (int i = 0; i < blocksPerTimeConstant; ++i)
        meter.updateGainChange (constantBlock (1.0), false);

    const double settled = gainToDecibelsFast (1.0);
    // The way is measured to the fast conversion's value for unity, -0.053 dB, since the reading
    // heads there and not to 0 dB.
    EXPECT_NEAR ((meter.getValue() - reduced) / (settled - reduced), 1.0 - std::exp (-1.0), 0.01);

    for (int i = 0; i < 20 * blocksPerTimeConstant; ++i)
        meter.updateGainChange (constantBlock (1.0), false);

    EXPECT_NEAR (meter.getValue(), -0.053, 0.0005);
}

TEST (LevelMeter, GainMeterWithRisingOnShowsBoostsAtOnce)
{
    auto meter = LevelMeter::gainChangeMeter();
    meter.prepare (rate);
    meter.resetGainMeter();

    for (int i = 0; i < 20; ++i)
        meter.updateGainChange (constantBlock (2.0), true);

    // With rising on, the roles swap: the reading follows boosts at once and glides back down. 2.0
    // reads 6.02 dB, equal in both conversions.
    EXPECT_NEAR (meter.getValue(), gainToDecibels (2.0), 1e-9);

    meter.updateGainChange (constantBlock (1.0), true);
    // One block is 1/450 of the time constant, so the reading can have lost only a small part of
    // its 6.02 dB. A meter that fell at once would read near 0.
    EXPECT_GT (meter.getValue(), 5.0);
}

TEST (LevelMeter, GainMeterTakesTheSmallestSmoothedGain)
{
    auto meter = LevelMeter::gainChangeMeter();
    meter.prepare (100.0); // a smoothing pole that passes its input
    meter.resetGainMeter();

    SampleBlock<StereoFrame> block = constantBlock (StereoFrame { 1.0, 1.0 });
    block[5] = StereoFrame { 0.5, 0.9 };
    block[9] = StereoFrame { 0.8, 0.3 };
    meter.updateGainChange (block, false);
    // Each lane keeps its own minimum over the block, and the two are averaged: 0.5 from frame 5
    // and 0.3 from frame 9 give 0.4. Averaging the lanes of each frame first would give 0.55
    // instead, so the two dips sit in different frames on purpose.
    EXPECT_NEAR (meter.getValue(), gainToDecibelsFast (0.5 * (0.5 + 0.3)), 1e-12);

    auto mono = LevelMeter::gainChangeMeter();
    mono.prepare (100.0);
    mono.resetGainMeter();
    SampleBlock<MonoFrame> monoBlock = constantBlock (1.0);
    monoBlock[3] = 0.7;
    mono.updateGainChange (monoBlock, false);
    EXPECT_NEAR (mono.getValue(), gainToDecibelsFast (0.7), 1e-12);
}

TEST (LevelMeter, IdleBandsFallToTheFloorAndReturnToUnity)
{
    auto level = LevelMeter::detectorLevelMeter();
    level.prepare (rate);
    level.updatePeak (-10.0);

    // Thirty time constants shrink the 190 dB distance to about 2e-11 dB, well within the
    // tolerance.
    for (int i = 0; i < 30 * blocksPerTimeConstant; ++i)
        level.fallToFloor();

    EXPECT_GE (level.getValue(), -200.0);
    EXPECT_NEAR (level.getValue(), -200.0, 1e-6);

    auto gain = LevelMeter::gainChangeMeter();
    gain.prepare (rate);
    gain.updateValley (-8.0);
    gain.returnToUnity();
    // A single call must only start the glide: from -8 dB it moves by some hundredths of a
    // decibel.
    EXPECT_LT (gain.getValue(), -7.0);

    for (int i = 0; i < 30 * blocksPerTimeConstant; ++i)
        gain.returnToUnity();

    // The idle gain meter rests at 1e-5 dB, not at 0, so a comparison with exactly 0 would fail
    // here.
    EXPECT_NEAR (gain.getValue(), 1e-5, 1e-9);

    gain.updatePeak (3.0);
    gain.returnToUnity();
    // From above, the return is a fall, which is taken at once. The result is the resting value
    // itself, hence the exact comparison after a single call.
    EXPECT_EQ (gain.getValue(), 1e-5);
}

TEST (LevelMeter, ValleyFallsAtOnceAndGlidesUp)
{
    auto meter = LevelMeter::gainChangeMeter();
    meter.prepare (rate);
    meter.updateValley (-12.0);
    EXPECT_EQ (meter.getValue(), -12.0);
    meter.updateValley (0.0);
    EXPECT_GT (meter.getValue(), -12.0);
    // One step covers at most about 12 / 450 = 0.03 dB of the way to 0, so the reading stays just
    // above -12.
    EXPECT_LT (meter.getValue(), -11.9);
}

TEST (LevelMeter, ResetsReturnToTheRestingValues)
{
    auto level = LevelMeter::detectorLevelMeter();
    level.prepare (rate);
    level.updatePeak (-3.0);
    level.reset();
    EXPECT_EQ (level.getValue(), -200.0);

    // The meter pole rests on -200 dB, so the first glide starts there.
    level.updatePeak (-250.0);
    // -250 lies below the reading, so this call glides instead of jumping and exposes the pole's
    // memory. A pole still holding the -3 dB from before the reset would pull the reading far
    // above -200.
    EXPECT_NEAR (level.getValue(), -200.0, 0.1);

    auto gain = LevelMeter::gainChangeMeter();
    gain.prepare (rate);
    gain.updateGainChange (constantBlock (0.25), false);
    gain.resetGainMeter();
    EXPECT_EQ (gain.getValue(), 0.0);

    // The smoothing pole rests on unit gain: a block of ones reads -0.053 dB at once.
    gain.updateGainChange (constantBlock (1.0), false);
    // The smallest smoothed gain sets the reading, so any trace of the earlier 0.25 in the
    // smoothing pole would show as a lower value.
    EXPECT_NEAR (gain.getValue(), gainToDecibelsFast (1.0), 1e-12);
}

TEST (LevelMeter, EmptyBlocksLeaveTheReadingAlone)
{
    auto meter = LevelMeter::detectorLevelMeter();
    meter.prepare (rate);
    meter.updatePeak (-20.0);
    // A mean over no frames would be 0 / 0, so an empty block has to leave the reading exactly as
    // it was, for either kind of update.
    meter.updateBlockLevel (SampleBlock<MonoFrame> {});
    meter.updateGainChange (SampleBlock<StereoFrame> {}, false);
    EXPECT_EQ (meter.getValue(), -20.0);
}

namespace
{
// Meters stepped side by side (with the wide vector path where the processor has it) against the
// same meters stepped one at a time, over blocks of noisy levels and gains.
template <typename Frame>
void expectSideBySideMatchesOneByOne (int count, double meterRate, bool withLevels, bool withGains, int frames)
{
    std::vector<LevelMeter> levelA, levelB, gainA, gainB;

    for (int j = 0; j < count; ++j)
    {
        levelA.push_back (LevelMeter::detectorLevelMeter());
        gainA.push_back (LevelMeter::gainChangeMeter());
    }

    for (auto* set : { &levelA, &gainA })
        for (auto& m : *set)
            m.prepare (meterRate);

    for (auto& m : levelA)
        m.reset();

    for (auto& m : gainA)
        m.resetGainMeter();

    // Copied after prepare and reset, so both sets start from the same coefficients and state and
    // any later difference comes from the stepping.
    levelB = levelA;
    gainB = gainA;

    // The seed depends on the case alone, so a failing case repeats with the same noise.
    std::mt19937 generator ((unsigned) (count * 131 + frames));
    std::uniform_real_distribution<double> level (0.0, 2.0), gain (0.25, 2.0);
    std::vector<SampleBlock<Frame>> levels ((size_t) count), gains ((size_t) count);

    for (int block = 0; block < 40; ++block)
    {
        // Rebuilt for every block, since the direction changes. The items point into levelA, gainA
        // and the sample blocks, none of which may be resized while the batch call runs.
        std::vector<typename LevelMeter::Work<Frame>> work;

        for (int j = 0; j < count; ++j)
        {
            auto& l = levels[(size_t) j];
            auto& g = gains[(size_t) j];
            l.count = g.count = frames;

            for (int i = 0; i < frames; ++i)
            {
                // Treats a frame as a run of doubles, one for mono and two for stereo, so the same
                // loop fills both types.
                for (int lane = 0; lane < (int) (sizeof (Frame) / sizeof (double)); ++lane)
                {
                    reinterpret_cast<double*> (&l[i])[lane] = level (generator);
                    reinterpret_cast<double*> (&g[i])[lane] = gain (generator);
                }
            }

            // Mixes both directions in one batch and turns each meter's direction over time. In
            // block 0, meters 0, 3 and 6 rise; in block 1, meters 2, 5 and 8.
            const bool rising = (j + block) % 3 == 0;
            // A null frame pointer marks a meter that gets no input in this batch. Its twin in the
            // other set is not updated either, so its reading must stay put.
            work.push_back ({ &levelA[(size_t) j], withLevels ? l.frames : nullptr, &gainA[(size_t) j],
                              withGains ? g.frames : nullptr, frames, rising });

            if (withLevels)
                levelB[(size_t) j].updateBlockLevel (l);

            if (withGains)
                gainB[(size_t) j].updateGainChange (g, rising);
        }

        LevelMeter::updateSideBySide (work.data(), count);

        for (int j = 0; j < count; ++j)
        {
            const double a = levelA[(size_t) j].getValue(), b = levelB[(size_t) j].getValue();
            const double c = gainA[(size_t) j].getValue(), d = gainB[(size_t) j].getValue();
            ASSERT_NEAR (a, b, 1e-9 * std::abs (b)) << "level meter " << j << ", block " << block;
            // The tolerance scales with the reading, so a gain meter that got no input must still
            // read exactly 0.
            ASSERT_NEAR (c, d, 1e-9 * std::abs (d)) << "gain meter " << j << ", block " << block;
        }
    }
}
} // namespace

TEST (LevelMeter, SideBySideMatchesOneByOne)
{
    // The cases cover single meters, odd and even counts, odd frame counts down to one, and
    // batches without levels or without gains. Nine meters go beyond the eight that the kernel
    // test below steps in one call.
    const struct
    {
        int count;
        double rate;
        bool levels, gains;
        int frames;
    } cases[] = {
        { 1, 48000.0, true, true, 32 },  { 1, 96000.0, false, true, 33 }, { 1, 48000.0, true, false, 5 },
        { 2, 48000.0, true, true, 32 },  { 3, 96000.0, true, true, 32 },  { 6, 384000.0, true, true, 32 },
        { 7, 384000.0, true, true, 33 }, { 8, 192000.0, true, true, 1 },  { 7, 44100.0, false, true, 32 },
        { 7, 44100.0, true, false, 17 }, { 9, 48000.0, true, true, 32 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.count << " meters at " << c.rate << " Hz, " << c.frames << " frames");
        expectSideBySideMatchesOneByOne<StereoFrame> (c.count, c.rate, c.levels, c.gains, c.frames);
        expectSideBySideMatchesOneByOne<MonoFrame> (c.count, c.rate, c.levels, c.gains, c.frames);
    }
}

namespace
{
// One meter's frame loop in plain scalar arithmetic, lane by lane.
void stepScalar (MeterLanes& m, int frames)
{
    // Each lane runs as an independent recursion. Sum, pole state and minimum are read from the
    // meter and written back, so consecutive calls continue one another.
    for (int lane = 0; lane < 2; ++lane)
    {
        double sum = m.sum[lane], x1 = m.x1[lane], y1 = m.y1[lane], smallest = m.smallest[lane];

        for (int i = 0; i < frames; ++i)
        {
            sum += m.levels[i][lane];
            const double x = m.gains[i][lane];
            // The order of operations matters for a bit-exact comparison: both feed-forward
            // products are added first and the feedback is added to that sum. Regrouping the terms
            // can change the last bit.
            const double feedForward = m.b0 * x + m.b1 * x1;
            const double y = feedForward + m.A1 * y1;
            x1 = x;
            y1 = y;
            // The running minimum is taken over the smoothed output, not over the raw gain.
            smallest = y < smallest ? y : smallest;
        }

        m.sum[lane] = sum;
        m.x1[lane] = x1;
        m.y1[lane] = y1;
        m.smallest[lane] = smallest;
    }
}

bool sameBits (StereoFrame a, StereoFrame b)
{
    // Compares representations rather than values, so 0.0 and -0.0 count as different.
    return std::memcmp (&a, &b, sizeof (a)) == 0;
}
} // namespace

// The wide meter kernel against the scalar recursion, bit for bit, for every meter count it takes
// (an odd last meter runs beside a copy of itself), with b1 equal to b0 (the low-pass poles the
// meters use, whose feed-forward product is carried) and without, over several blocks.
TEST (LevelMeter, WideMeterKernelMatchesTheScalarRecursionBitForBit)
{
    if (! kzv::dsp::processorHasAvx2Fma())
        GTEST_SKIP() << "this processor has no AVX2 with FMA";

    std::mt19937 generator (17);
    std::uniform_real_distribution<double> level (0.0, 2.0), gain (0.25, 2.0), coefficient (0.001, 0.2);

    for (int count = 1; count <= 8; ++count)
    {
        for (bool equalTaps : { true, false })
        {
            // Zero frames must leave all state unchanged, and the odd lengths leave a remainder
            // for a loop that takes frames in groups.
            for (int frames : { 0, 1, 5, 32, 33 })
            {
                SCOPED_TRACE (testing::Message()
                              << count << " meters, " << frames << " frames, b1 == b0: " << equalTaps);
                std::vector<std::vector<StereoFrame>> levels ((size_t) count), gains ((size_t) count);
                std::vector<MeterLanes> wide ((size_t) count);

                for (int j = 0; j < count; ++j)
                {
                    const double b0 = coefficient (generator);
                    const double b1 = equalTaps ? b0 : coefficient (generator);
                    // A1 = 1 - b0 - b1 gives the pole unit gain at rest; b0 = b1 = 0.1 gives 0.8.
                    // Outputs are then weighted means of gains below 2, so the first frame
                    // replaces both starting minima, HUGE_VAL and 3.0. The sum starts above zero
                    // to show that the kernel adds to it.
                    wide[(size_t) j] = { nullptr,
                                         nullptr,
                                         b0,
                                         b1,
                                         1.0 - b0 - b1,
                                         StereoFrame { level (generator), level (generator) },
                                         StereoFrame { gain (generator), gain (generator) },
                                         StereoFrame { gain (generator), gain (generator) },
                                         StereoFrame { HUGE_VAL, 3.0 } };
                }

                // A mixed pair: only meter 1 (the high half of the first pair) has b1 unlike b0.
                if (! equalTaps && count > 2)
                    for (int j = 0; j < count; ++j)
                        if (j != 1)
                            wide[(size_t) j].b1 = wide[(size_t) j].b0;

                // Taken once, before the blocks: from here each copy carries its own state through
                // all three blocks, so an error in a stored state also shows in later ones.
                auto scalar = wide;

                for (int block = 0; block < 3; ++block)
                {
                    for (int j = 0; j < count; ++j)
                    {
                        auto& l = levels[(size_t) j];
                        auto& g = gains[(size_t) j];
                        // At least one element, so that data() points at real storage even when no
                        // frame is to be read.
                        l.assign ((size_t) std::max (frames, 1), StereoFrame {});
                        g.assign ((size_t) std::max (frames, 1), StereoFrame {});

                        for (int i = 0; i < frames; ++i)
                        {
                            l[(size_t) i] = StereoFrame { level (generator), level (generator) };
                            g[(size_t) i] = StereoFrame { gain (generator), gain (generator) };
                        }

                        // Both copies read the same buffers, whose addresses are set again for
                        // each block because assign may move the storage.
                        wide[(size_t) j].levels = scalar[(size_t) j].levels = l.data();
                        wide[(size_t) j].gains = scalar[(size_t) j].gains = g.data();
                        stepScalar (scalar[(size_t) j], frames);
                    }

                    stepMetersAvx2 (wide.data(), count, frames);

                    for (int j = 0; j < count; ++j)
                    {
                        const auto& a = wide[(size_t) j];
                        const auto& b = scalar[(size_t) j];
                        ASSERT_TRUE (sameBits (a.sum, b.sum)) << "meter " << j << ", block " << block;
                        ASSERT_TRUE (sameBits (a.x1, b.x1)) << "meter " << j << ", block " << block;
                        ASSERT_TRUE (sameBits (a.y1, b.y1)) << "meter " << j << ", block " << block;
                        ASSERT_TRUE (sameBits (a.smallest, b.smallest)) << "meter " << j << ", block " << block;
                    }
                }
            }
        }
    }
}
