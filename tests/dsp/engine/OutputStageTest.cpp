#include "dsp/engine/OutputStage.h"
#include "dsp/core/CpuFeatures.h"
#include "dsp/engine/OutputSaturatorAvx2.h"
#include "dsp/filters/FirstOrderSection.h"

#include "tests/dsp/SignalTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace
{
constexpr double pi = 3.141592653589793;
constexpr double rate = 44100.0;

double sine (double frequency, double amplitude, int i)
{
    return amplitude * std::sin (2.0 * pi * frequency * i / rate);
}

// The level change in dB of a sine through a saturator with its 5 Hz corner, by RMS over whole
// periods once the stage has settled.
double saturatorGainDb (double frequency, double levelDb)
{
    OutputSaturator saturator;
    saturator.design (5.0 / rate);
    const double amplitude = std::pow (10.0, levelDb / 20.0);
    const int settle = (int) (2.0 * rate);
    const int measured = (int) (std::floor (4.0 * frequency) * rate / frequency);
    double inputEnergy = 0.0, outputEnergy = 0.0;

    for (int i = 0; i < settle + measured; ++i)
    {
        const double x = sine (frequency, amplitude, i);
        const double y = saturator.process (x);

        if (i >= settle)
        {
            inputEnergy += x * x;
            outputEnergy += y * y;
        }
    }

    return 10.0 * std::log10 (outputEnergy / inputEnergy);
}

// tanh (1), and the slope of the straight lines beyond +-1.
constexpr double knee = 0.7615941559574054, outerSlope = 0.4199743416363573;

// The implicit solve written out with its two divisions per Newton step (the curve's [7/6] Pade
// form, then the step over 1 + a s'), three steps and a fourth for the next start.
struct Reference
{
    double a, w, shapedPrevious = 0.0, statePrevious = 0.0;

    static double shape (double y)
    {
        if (std::abs (y) > 1.0)
            return y > 0.0 ? knee + outerSlope * (y - 1.0) : -knee + outerSlope * (y + 1.0);

        const double y2 = y * y, y4 = y2 * y2, y6 = y4 * y2;
        return y * (y6 + 378.0 * y4 + 17325.0 * y2 + 135135.0) / (28.0 * y6 + 3150.0 * y4 + 62370.0 * y2 + 135135.0);
    }

    double step (double y, double u) const
    {
        const double s = shape (y);
        const double slope = std::abs (y) > 1.0 ? outerSlope : 1.0 - s * s;
        return (y + a * (s - shapedPrevious) - u) / (1.0 + a * slope);
    }

    double process (double x)
    {
        const double headroom = std::pow (10.0, -18.0 / 20.0), u = x / headroom;
        double y = statePrevious;

        for (int k = 0; k < 3; ++k)
            y -= step (y, u);

        const double v = shape (y), output = (v - shapedPrevious) * w * headroom;
        statePrevious = y - step (y, u);
        shapedPrevious = v;
        return output;
    }
};

struct Fixture
{
    Fixture()
    {
        stage.prepare (rate);
        stage.reset();
    }

    // One block of n frames whose dry and processed frames come from the two functions; returns
    // the output.
    MonoBlock run (int start, int n, const std::function<double (int)>& dry,
                   const std::function<double (int)>& processed, bool bypassing, bool listening = false,
                   bool saturate = false)
    {
        MonoBlock dryBlock, block;
        dryBlock.count = block.count = n;

        for (int i = 0; i < n; ++i)
        {
            dryBlock[i] = dry (start + i);
            block[i] = processed (start + i);
        }

        stage.process (dryBlock, block, bypassing, listening, saturate);
        return block;
    }

    OutputStage<MonoFrame> stage;
};
} // namespace

TEST (OutputSaturator, LosesTheDocumentedLevelAtLowFrequencies)
{
    struct Case
    {
        double frequency, levelDb, expectedDb, tolerance;
    };

    for (const auto& c :
         { Case { 5.0, -60.0, -3.01, 0.005 }, Case { 20.0, -60.0, -0.26, 0.005 }, Case { 20.0, 0.0, -0.82, 0.005 },
           Case { 1000.0, -60.0, 0.0, 0.001 }, Case { 1000.0, 0.0, 0.0, 0.001 } })
        EXPECT_NEAR (saturatorGainDb (c.frequency, c.levelDb), c.expectedDb, c.tolerance)
            << c.frequency << " Hz at " << c.levelDb << " dBFS";
}

TEST (OutputSaturator, SmallSignalsSeeTheFirstOrderHighPass)
{
    // w (1 - z^-1) / ((1 + a) - a z^-1) as a plain first-order section.
    OutputSaturator saturator;
    saturator.design (5.0 / rate);
    FirstOrderSection<MonoFrame> highPass;
    highPass.b0 = saturator.w / (1.0 + saturator.a);
    highPass.b1 = -highPass.b0;
    highPass.A1 = saturator.a / (1.0 + saturator.a);

    const auto noise = noiseSignal (20000, 31);

    for (size_t i = 0; i < noise.size(); ++i)
    {
        const double x = 1e-6 * noise[i];
        const double expected = highPass.processSample (x);
        EXPECT_NEAR (saturator.process (x), expected, 1e-9 * 1e-6) << i;
    }
}

TEST (OutputSaturator, BlocksDirectCurrent)
{
    OutputSaturator saturator;
    saturator.design (5.0 / rate);
    double y = 1.0;

    for (int i = 0; i < (int) rate; ++i)
        y = saturator.process (0.8);

    EXPECT_NEAR (y, 0.0, 1e-9);
}

TEST (OutputSaturator, PrepareKeepsTheStateAndResetClearsIt)
{
    OutputStage<StereoFrame> stage;
    stage.prepare (rate);
    stage.reset();
    StereoBlock dry, block;
    dry.count = block.count = 32;

    for (int i = 0; i < 32; ++i)
        block[i] = StereoFrame { 0.5, -0.25 };

    stage.process (dry, block, false, false, true);
    const auto before = stage.saturators[1];
    stage.prepare (48000.0);
    EXPECT_EQ (stage.saturators[1].statePrevious, before.statePrevious);
    EXPECT_NE (stage.saturators[1].a, before.a);
    EXPECT_LT (stage.saturators[1].statePrevious, 0.0);
    EXPECT_GT (stage.saturators[0].statePrevious, 0.0);

    stage.reset();
    EXPECT_EQ (stage.saturators[0].statePrevious, 0.0);
    EXPECT_EQ (stage.saturators[1].shapedPrevious, 0.0);
}

TEST (OutputStage, SaturatesOnlyWhenAskedAndNotWhileListening)
{
    const auto dry = [] (int i) { return sine (20.0, 0.9, i); };
    Fixture plain, saturated, listening;
    plain.stage.outputGain = saturated.stage.outputGain = listening.stage.outputGain = 0.5;

    for (int start = 0; start < 4096; start += 32)
    {
        const auto a = plain.run (start, 32, dry, dry, false, false, false);
        const auto b = saturated.run (start, 32, dry, dry, false, false, true);
        const auto c = listening.run (start, 32, dry, dry, false, true, true);

        for (int i = 0; i < 32; ++i)
        {
            EXPECT_EQ (a[i], 0.5 * dry (start + i));
            EXPECT_EQ (c[i], dry (start + i));

            if (start > 0)
            {
                EXPECT_NE (b[i], a[i]);
            }
        }
    }

    // Listening leaves the loudness matcher alone.
    EXPECT_EQ (listening.stage.loudnessMatcher.getGain(), 1.0);
    EXPECT_NE (plain.stage.loudnessMatcher.getGain(), 1.0);
}

TEST (OutputStage, CrossfadeStepsBy1Over1600)
{
    // Processed is 0.5 x dry after an output gain of 0.25: bypass fades to the dry signal scaled
    // by the matcher gain and the frozen output gain, with the dry share c / 1600 before each step.
    Fixture f;
    f.stage.outputGain = 0.25;
    const auto dry = [] (int i) { return sine (440.0, 0.5, i) + sine (97.0, 0.3, i); };
    const auto processed = [&] (int i) { return 0.5 * dry (i); };
    int frame = 0;

    for (; frame < 44100; frame += 32)
        f.run (frame, 32, dry, processed, false);

    f.stage.freezeBypassGains();
    EXPECT_EQ (f.stage.frozenOutputGain, 0.25);
    EXPECT_EQ (f.stage.frozenLoudnessGain, f.stage.loudnessMatcher.getGain());

    int c = 0;

    for (; c < 1600; frame += 32)
    {
        const auto out = f.run (frame, 32, dry, processed, true);
        const double dryGain = f.stage.loudnessMatcher.getGain() * 0.25;

        for (int i = 0; i < 32; ++i, ++c)
        {
            const double m = c / 1600.0;
            EXPECT_DOUBLE_EQ (out[i], dry (frame + i) * dryGain * m + 0.25 * processed (frame + i) * (1.0 - m)) << c;
        }
    }

    EXPECT_EQ (f.stage.crossfadeCounter, 1600);
    EXPECT_TRUE (f.stage.isFullyBypassed (true));
    EXPECT_FALSE (f.stage.isFullyBypassed (false));
    EXPECT_EQ (f.stage.bypassedGain(), f.stage.frozenLoudnessGain * 0.25);

    // And back: the first frame is still fully bypassed, then the dry share falls.
    for (; c > 0; frame += 32)
    {
        const auto out = f.run (frame, 32, dry, processed, false);
        const double dryGain = f.stage.loudnessMatcher.getGain() * 0.25;

        for (int i = 0; i < 32; ++i, --c)
        {
            const double m = c / 1600.0;
            EXPECT_DOUBLE_EQ (out[i], dry (frame + i) * dryGain * m + 0.25 * processed (frame + i) * (1.0 - m)) << c;
        }
    }

    EXPECT_EQ (f.stage.crossfadeCounter, 0);
}

TEST (OutputStage, SwitchingMidwayReversesFromWhereItStands)
{
    Fixture f;
    const auto dry = [] (int i) { return sine (1000.0, 0.5, i); };
    const auto processed = [] (int) { return 0.0; };
    f.run (0, 32, dry, processed, true);
    f.run (32, 17, dry, processed, true);
    EXPECT_EQ (f.stage.crossfadeCounter, 49);

    const auto out = f.run (49, 20, dry, processed, false);
    EXPECT_EQ (f.stage.crossfadeCounter, 29);

    const double matcher = f.stage.loudnessMatcher.getGain();

    for (int i = 0; i < 20; ++i)
        EXPECT_DOUBLE_EQ (out[i], dry (49 + i) * matcher * (49 - i) / 1600.0);

    f.stage.reset();
    EXPECT_EQ (f.stage.crossfadeCounter, 0);
}

TEST (OutputStage, HostBypassUsesTheLastFrozenGains)
{
    Fixture f;
    f.stage.outputGain = 0.1;
    const auto dry = [] (int i) { return sine (1000.0, 0.5, i); };

    // Nothing frozen yet: the dry signal fades in at unity gain times the matcher gain.
    f.run (0, 32, dry, dry, true);
    const auto out = f.run (32, 32, dry, dry, true);
    const double matcher = f.stage.loudnessMatcher.getGain();

    for (int i = 0; i < 32; ++i)
    {
        const double m = (32 + i) / 1600.0;
        EXPECT_DOUBLE_EQ (out[i], dry (32 + i) * matcher * 1.0 * m + 0.1 * dry (32 + i) * (1.0 - m));
    }

    EXPECT_EQ (f.stage.frozenOutputGain, 1.0);
    EXPECT_EQ (f.stage.bypassedGain(), 1.0);
}

TEST (OutputStage, TogglingBypassAddsNoStepBeyondTheSignalsOwn)
{
    // The bank lifts by 6 dB and the output gain takes it back: the loudness-matched dry signal
    // and the processed signal agree, so fading between them must be seamless.
    Fixture f;
    f.stage.outputGain = 0.5;
    const auto dry = [] (int i) { return sine (220.0, 0.4, i) + sine (1770.0, 0.2, i); };
    const auto processed = [&] (int i) { return 2.0 * dry (i); };
    double previous = 0.0, largestDryStep = 0.0, largestStep = 0.0;
    int frame = 0;

    const auto runFor = [&] (int frames, bool bypassing, bool measure) {
        for (const int end = frame + frames; frame < end; frame += 32)
        {
            const auto out = f.run (frame, 32, dry, processed, bypassing);

            for (int i = 0; i < 32; ++i)
            {
                if (measure)
                {
                    largestStep = std::max (largestStep, std::abs (out[i] - previous));
                    largestDryStep = std::max (largestDryStep, std::abs (dry (frame + i) - dry (frame + i - 1)));
                }

                previous = out[i];
            }
        }
    };

    runFor (10 * 44100, false, false);
    EXPECT_NEAR (f.stage.loudnessMatcher.getGain(), 2.0, 0.01);

    f.stage.freezeBypassGains();
    runFor (800, true, true);
    runFor (3200, false, true);
    runFor (3200, true, true);

    EXPECT_GT (largestDryStep, 0.0);
    EXPECT_LT (largestStep, largestDryStep * 1.01);
}

TEST (OutputSaturator, ProcessLanesMatchesEachLanesOwnSaturator)
{
    // Quiet and loud (both outer lines of the curve), different in each lane.
    auto left = noiseSignal (4000, 10), right = noiseSignal (4000, 11);

    for (size_t i = 0; i < left.size(); ++i)
    {
        left[i] *= (i / 500) % 2 == 0 ? 0.01 : 4.0;
        right[i] = 3.0 * std::sin (i * 0.002) + 0.1 * right[i];
    }

    OutputSaturator lanes[2], single[2];

    for (int lane = 0; lane < 2; ++lane)
    {
        lanes[lane].design (5.0 / 48000.0);
        single[lane].design (5.0 / 48000.0);
    }

    OutputSaturator baselineLanes[2] = { lanes[0], lanes[1] };
    auto frames = stereoSignal (left, right);
    auto baselineFrames = frames;
    OutputSaturator::processLanes (lanes[0], lanes[1], frames.data(), 1000);
    OutputSaturator::processLanes (lanes[0], lanes[1], frames.data() + 1000, (int) frames.size() - 1000);
    OutputSaturator::processLanesBaseline (baselineLanes[0], baselineLanes[1], baselineFrames.data(), 999);
    OutputSaturator::processLanesBaseline (baselineLanes[0], baselineLanes[1], baselineFrames.data() + 999,
                                           (int) frames.size() - 999);

    // The AVX2 form solves the same steps as one quotient of polynomials with fused multiply-adds:
    // equal to rounding, as the test below shows in full.
    const bool exact = ! kzv::dsp::cpuHasAvx2Fma();

    for (size_t i = 0; i < frames.size(); ++i)
    {
        const double expectedLeft = single[0].process (left[i]), expectedRight = single[1].process (right[i]);
        ASSERT_EQ (baselineFrames[i][0], expectedLeft) << i;
        ASSERT_EQ (baselineFrames[i][1], expectedRight) << i;
        ASSERT_NEAR (frames[i][0], expectedLeft, exact ? 0.0 : 1e-10 * std::max (1.0, std::abs (expectedLeft))) << i;
        ASSERT_NEAR (frames[i][1], expectedRight, exact ? 0.0 : 1e-10 * std::max (1.0, std::abs (expectedRight))) << i;
    }
}

// The implicit solve written out (Reference): the saturator must follow it to rounding, quiet or
// driven past both knees, at the rates it runs at. Rounding differences linger in the state for
// about a (the pole's time constant) samples and come out times w, so the bound is 1e-10 of the
// level rather than a few ulps.
TEST (OutputSaturator, FollowsTheNewtonStepsOfTheCurve)
{
    for (double sampleRate : { 44100.0, 96000.0, 192000.0 })
    {
        OutputSaturator saturator;
        saturator.design (5.0 / sampleRate);
        Reference reference { saturator.a, saturator.w };
        const auto noise = noiseSignal (6000, 12);

        for (size_t i = 0; i < noise.size(); ++i)
        {
            // Quiet, then a low tone that drives the state past both knees, with noise on top.
            const double x =
                (i < 1000 ? 1e-4 : 6.0 * std::sin (2.0 * pi * 3.0 * (double) i / sampleRate)) + 0.2 * noise[i];
            const double expected = reference.process (x);
            ASSERT_NEAR (saturator.process (x), expected, 1e-10 * std::max (1.0, std::abs (expected)))
                << sampleRate << " " << i;
        }

        EXPECT_GT (std::abs (reference.statePrevious), 1.0) << sampleRate;
    }
}

// The AVX2 form against the solve written out, lane by lane, over blocks of every length from 1 to
// 9 at the rates it runs at: silence (exact zeros), quiet noise, a low tone that drives the state
// past both knees and back, a level that sits on a knee, direct current and huge values, different
// in each lane. The same bound as above, of the input's level: rounding that lingers in the state
// and comes out times w.
TEST (OutputSaturator, TheAvx2FormFollowsTheNewtonStepsOfTheCurve)
{
    if (! kzv::dsp::processorHasAvx2Fma())
        GTEST_SKIP() << "this processor runs the baseline form only";

    const int length = 6000;
    const auto noiseL = noiseSignal (length, 41), noiseR = noiseSignal (length, 42);
    double sampleRate = 0.0;

    const struct
    {
        const char* name;
        std::function<StereoFrame (int)> signal;
    } cases[] = {
        { "silence", [] (int) { return StereoFrame {}; } },
        { "quiet",
          [&] (int i) {
              return 1e-5 * StereoFrame { noiseL[(size_t) i], noiseR[(size_t) i] };
          } },
        { "past both knees",
          [&] (int i) {
              const double tone = std::sin (2.0 * pi * 3.0 * i / sampleRate);
              return StereoFrame { 6.0 * tone + 0.2 * noiseL[(size_t) i], -9.0 * tone + 0.5 * noiseR[(size_t) i] };
          } },
        { "on a knee",
          [&] (int i) {
              // The state of a steady input x settles at x / headroom, so these settle at +-1.
              const double level = decibelsToGain (-18.0);
              return StereoFrame { level * (1.0 + 1e-9 * noiseL[(size_t) i]), -level };
          } },
        { "direct current",
          [] (int) {
              return StereoFrame { 0.8, -0.05 };
          } },
        { "huge",
          [&] (int i) {
              return StereoFrame { 1e9 * noiseL[(size_t) i], 1e6 * std::sin (2.0 * pi * 40.0 * i / sampleRate) };
          } },
    };

    for (double r : { 44100.0, 96000.0, 192000.0 })
        for (const auto& c : cases)
        {
            sampleRate = r;
            OutputSaturator lanes[2];
            Reference references[2];

            for (int lane = 0; lane < 2; ++lane)
            {
                lanes[lane].design (5.0 / sampleRate);
                references[lane] = { lanes[lane].a, lanes[lane].w };
            }

            std::vector<StereoFrame> frames ((size_t) length);

            for (int i = 0; i < length; ++i)
                frames[(size_t) i] = c.signal (i);

            const auto input = frames;
            double level = 1.0;

            for (const auto& frame : input)
                level = std::max ({ level, std::abs (frame[0]), std::abs (frame[1]) });

            for (int start = 0, n = 1; start < length; start += n, n = n % 9 + 1)
                outputSaturatorAvx2::processLanes (lanes[0], lanes[1], frames.data() + start,
                                                   std::min (n, length - start));

            for (int i = 0; i < length; ++i)
                for (int lane = 0; lane < 2; ++lane)
                {
                    const double expected = references[lane].process (input[(size_t) i][lane]);
                    ASSERT_NEAR (frames[(size_t) i][lane], expected, 1e-10 * std::max (level, std::abs (expected)))
                        << sampleRate << " " << c.name << " frame " << i << " lane " << lane;

                    if (std::string (c.name) == "silence")
                    {
                        ASSERT_EQ (frames[(size_t) i][lane], 0.0);
                    }
                }

            for (int lane = 0; lane < 2; ++lane)
            {
                const auto& reference = references[lane];
                EXPECT_NEAR (lanes[lane].statePrevious, reference.statePrevious,
                             1e-12 * std::max (1.0, std::abs (reference.statePrevious)))
                    << c.name;
                EXPECT_NEAR (lanes[lane].shapedPrevious, reference.shapedPrevious,
                             1e-12 * std::max (1.0, std::abs (reference.shapedPrevious)))
                    << c.name;
            }
        }
}
