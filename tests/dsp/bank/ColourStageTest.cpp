#include "dsp/bank/ColourStage.h"
#include "dsp/bank/BandBank.h"
#include "dsp/bank/ColourStageAvx2.h"
#include "dsp/core/CpuFeatures.h"
#include "dsp/core/LevelMaths.h"
#include "dsp/filters/DifferenceHighPass.h"

#include "tests/dsp/BandBankTestSupport.h"
#include "tests/dsp/SignalTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace
{
// The stage's linear part from the bilinear first-order forms, t = tan (pi x):
// trim (1 + G tl / (tl + j t)) (j t / (j t + th)), corners tl = tan (pi 5.5 / R) and
// th = tan (pi fh / R).
double linearGainDb (double hz, double rate)
{
    const bool high = rate > 48000.0;
    const double preEmphasis = high ? 2000.0 : 1000.0, corner = high ? 11000.0 : 5500.0;
    const double trimDb =
        rate == 48000.0 || rate == 96000.0 ? 0.325 : (rate == 44100.0 || rate == 88200.0 ? 0.43 : 0.1);
    const Complex jt { 0.0, std::tan (M_PI * hz / rate) };
    const double tl = std::tan (M_PI * 5.5 / rate), th = std::tan (M_PI * corner / rate);
    const Complex h = (1.0 + preEmphasis * tl / (tl + jt)) * (jt / (jt + th));
    return trimDb + 20.0 * std::log10 (std::abs (h));
}

// The largest magnitude of any lane.
double peakOf (const std::vector<StereoFrame>& frames)
{
    double peak = 0.0;

    for (const auto& frame : frames)
        peak = std::max ({ peak, std::abs (frame[0]), std::abs (frame[1]) });

    return peak;
}

// The stage's steps for one lane in extended precision, with the stage's coefficients: the truth
// both of its forms round their way to.
struct PreciseLane
{
    long double lowX = 0, lowY = 0, highX = 0, highY = 0, p = 0, q = 0;

    long double process (double input, const ColourStage<StereoFrame>& stage)
    {
        const long double x = input, r = (long double) decibelsToGain (6.0) / decibelsToGain (38.0);
        const long double e = decibelsToGain (42.0);
        const long double lowPassed = stage.lowPass.b0 * x + stage.lowPass.b1 * lowX + stage.lowPass.A1 * lowY;
        lowX = x;
        lowY = lowPassed;

        const long double d = x + lowPassed * stage.preEmphasisGain;
        const long double f = r * d;
        const long double v = std::min (std::max (f / e, -0.999L), 0.999L);
        const long double m = v > p ? 1 : (v < p ? -1 : 0);
        q = (q / (1 - p * m) - (v - p)) * (1 - m * v);
        p = v;

        const long double shaped = (2 * f + q * e) / r;
        highY = stage.deEmphasis.b0 * shaped + stage.deEmphasis.b1 * highX + stage.deEmphasis.A1 * highY;
        highX = shaped;
        return highY * stage.outputTrim;
    }
};

// Steady-state gain in dB of the stage for a sine.
double sineGainDb (double amplitude, double hz, double rate)
{
    ColourStage<MonoFrame> stage;
    stage.prepare (rate);

    const int length = (int) rate * 2;
    std::vector<double> x ((size_t) length);

    for (int i = 0; i < length; ++i)
        x[(size_t) i] = amplitude * std::sin (2.0 * M_PI * hz * i / rate);

    auto y = x;
    stage.process (y.data(), length);

    double in = 0.0, out = 0.0;

    for (int i = length / 2; i < length; ++i)
    {
        in += x[(size_t) i] * x[(size_t) i];
        out += y[(size_t) i] * y[(size_t) i];
    }

    return 10.0 * std::log10 (out / in);
}
} // namespace

TEST (ColourStage, OutputTrimFollowsTheBankRate)
{
    const struct
    {
        double rate, trimDb;
    } cases[] = {
        { 44100.0, 0.43 }, { 88200.0, 0.43 }, { 48000.0, 0.325 }, { 96000.0, 0.325 },
        { 176400.0, 0.1 }, { 192000.0, 0.1 }, { 32000.0, 0.1 },   { 88199.0, 0.1 },
    };

    for (const auto& c : cases)
    {
        StereoBandBank bank;
        bank.prepare (c.rate, QualityMode::precise, 1.0);
        EXPECT_DOUBLE_EQ (bank.getBandFilterSet().colourStage.outputTrim, decibelsToGain (c.trimDb)) << c.rate;
    }
}

TEST (ColourStage, SmallSignalsSeeOnlyTheEmphasisPairAndTheTrim)
{
    for (double rate : { 48000.0, 96000.0 })
        for (double hz : { 20.0, 100.0, 1000.0, 10000.0 })
            EXPECT_NEAR (sineGainDb (0.01, hz, rate), linearGainDb (hz, rate), 0.01) << rate << " Hz " << hz;
}

TEST (ColourStage, LargeLowFrequencySignalsAreColoured)
{
    EXPECT_GT (std::abs (sineGainDb (10.0, 20.0, 48000.0) - linearGainDb (20.0, 48000.0)), 1.0);
}

TEST (ColourStage, ResetReturnsToTheStartingState)
{
    ColourStage<StereoFrame> stage;
    stage.prepare (96000.0);
    const auto input = stereoSignal (noiseSignal (256, 4), noiseSignal (256, 5));

    auto first = input;
    stage.process (first.data(), (int) first.size());
    stage.reset();
    auto second = input;
    stage.process (second.data(), (int) second.size());

    for (size_t i = 0; i < input.size(); ++i)
        ASSERT_TRUE (first[i][0] == second[i][0] && first[i][1] == second[i][1]) << i;
}

TEST (ColourStage, FollowsTheHysteresisStepsLaneByLane)
{
    // The stage's steps written out for one lane, with the filters taken from the stage itself.
    struct Lane
    {
        FirstOrderSection<MonoFrame> lowPass, deEmphasis;
        double p = 0.0, q = 0.0;

        double process (double d, double preEmphasis, double trim)
        {
            const double r = decibelsToGain (6.0) / decibelsToGain (38.0), e = decibelsToGain (42.0);
            d += lowPass.processSample (d) * preEmphasis;
            const double f = r * d;
            const double v = std::min (std::max (f / e, -0.999), 0.999);
            const double m = v > p ? 1.0 : (v < p ? -1.0 : 0.0);
            q = (q / (1.0 - p * m) - (v - p)) * (1.0 - m * v);
            p = v;
            return deEmphasis.processSample ((2.0 * f + q * e) / r) * trim;
        }
    };

    // Loud enough to clip at -0.999 and 0.999, different in each lane, with held samples (m = 0).
    auto left = noiseSignal (3000, 8), right = noiseSignal (3000, 9);

    for (size_t i = 0; i < left.size(); ++i)
    {
        left[i] *= 4000.0 * std::sin (i * 0.003);
        right[i] = (i / 50) % 3 == 0 ? right[(i / 50) * 50] : 100.0 * right[i];
    }

    ColourStage<StereoFrame> stereo;
    ColourStage<MonoFrame> mono;
    stereo.prepare (48000.0);
    mono.prepare (48000.0);

    Lane lanes[2];

    for (auto& lane : lanes)
    {
        lane.lowPass.copyCoefficientsFrom (mono.lowPass);
        lane.deEmphasis.copyCoefficientsFrom (mono.deEmphasis);
    }

    auto frames = stereoSignal (left, right);
    auto framesInOrder = frames;
    auto monoFrames = left;
    auto inOrder = stereo;
    stereo.process (frames.data(), (int) frames.size());
    inOrder.processFrameByFrame (framesInOrder.data(), (int) framesInOrder.size());
    mono.process (monoFrames.data(), (int) monoFrames.size());

    // The AVX2 form takes a quotient ahead and fuses multiplies and adds: it follows the steps to
    // rounding (see the test below), far inside what a listener or a null test could tell.
    const double tolerance = kzv::dsp::cpuHasAvx2Fma() ? 5e-11 * peakOf (framesInOrder) : 0.0;

    for (size_t i = 0; i < left.size(); ++i)
    {
        const double expectedLeft = lanes[0].process (left[i], mono.preEmphasisGain, mono.outputTrim);
        const double expectedRight = lanes[1].process (right[i], mono.preEmphasisGain, mono.outputTrim);
        ASSERT_EQ (monoFrames[i], expectedLeft) << i;
        ASSERT_EQ (framesInOrder[i][0], expectedLeft) << i;
        ASSERT_EQ (framesInOrder[i][1], expectedRight) << i;
        ASSERT_NEAR (frames[i][0], expectedLeft, tolerance) << i;
        ASSERT_NEAR (frames[i][1], expectedRight, tolerance) << i;
    }
}

// The AVX2 form against the stage's steps in extended precision, outputs and the states left
// behind, over blocks of every length from 1 to 9 and a few longer than one pass of the vector
// form (odd ones end on a single frame) at the bank's
// rates: silence, quiet noise, loud noise that clips at both edges and holds (m = 0), a square
// wave at the clamping level that jumps from one edge to the other (both signs of m), a ramp to a
// steady level that creeps up to an edge, and huge values. The truth is the extended steps rather
// than the frame-by-frame form in doubles because the stage is ill-conditioned where the input
// creeps: the hysteresis accumulator keeps its rounding (its factor stays near 1), and reaches the
// output times scale / r (about 5000) from a signal the pre-emphasis lifted by 1000. There the
// frame-by-frame form itself strays by up to 2e-10 of the output's peak, the AVX2 form by 1e-11.
TEST (ColourStage, TheAvx2FormFollowsTheStepsOfTheStage)
{
    if (! kzv::dsp::processorHasAvx2Fma())
        GTEST_SKIP() << "this processor runs the frame-by-frame form only";

    const int length = 30000;
    const auto noiseL = noiseSignal (length, 21), noiseR = noiseSignal (length, 22);
    // The level at which the hysteresis input reaches its clamping edge, and just over that level
    // for a steady input, which the pre-emphasis lifts by its gain plus one as its low-pass
    // charges: the steady input creeps up to the edge over thousands of frames.
    const double edge = 0.999 * decibelsToGain (42.0) / (decibelsToGain (6.0) / decibelsToGain (38.0));
    double steadyEdge = 0.0;

    const struct
    {
        const char* name;
        std::function<StereoFrame (int)> signal;
        bool endsAtAnEdge = false;
    } cases[] = {
        { "silence", [] (int) { return StereoFrame {}; } },
        { "quiet",
          [&] (int i) {
              return StereoFrame { 1e-3 * noiseL[(size_t) i], 1e-3 * noiseR[(size_t) i] };
          } },
        { "loud, held",
          [&] (int i) {
              const int held = (i / 40) * 40;
              return StereoFrame { 300.0 * noiseL[(size_t) i],
                                   (i / 40) % 2 == 0 ? 80.0 * noiseR[(size_t) held] : -5.0 };
          } },
        { "jumps between the edges",
          [&] (int i) {
              const double s = (i / 25) % 2 == 0 ? 1.0 : -1.0;
              return StereoFrame { s * edge, -s * edge * (1.0 + 1e-3 * noiseR[(size_t) i]) };
          },
          true },
        { "creeps to an edge",
          [&] (int i) {
              return StereoFrame { steadyEdge * std::min (1.0, i / 1000.0), -steadyEdge * std::min (1.0, i / 700.0) };
          },
          true },
        { "huge",
          [&] (int i) {
              return StereoFrame { 1e12 * noiseL[(size_t) i], -1e9 + 1e6 * noiseR[(size_t) i] };
          } },
    };

    for (double rate : { 44100.0, 96000.0, 192000.0 })
        for (const auto& c : cases)
        {
            ColourStage<StereoFrame> stage;
            stage.prepare (rate);
            steadyEdge = 1.01 * edge / (1.0 + stage.preEmphasisGain);
            std::vector<StereoFrame> x ((size_t) length), expected ((size_t) length);

            for (int i = 0; i < length; ++i)
                x[(size_t) i] = expected[(size_t) i] = c.signal (i);

            auto y = x;
            PreciseLane lanes[2];

            for (int i = 0; i < length; ++i)
                for (int lane = 0; lane < 2; ++lane)
                    expected[(size_t) i][lane] = (double) lanes[lane].process (x[(size_t) i][lane], stage);

            const int lengths[] = { 1, 2, 3, 4, 5, 6, 7, 8, 9, 31, 32, 33, 64, 65, 100 };

            for (int start = 0, j = 0; start < length; j = (j + 1) % (int) std::size (lengths))
            {
                const int n = std::min (lengths[j], length - start);
                colourStageAvx2::process (stage, y.data() + start, n);
                start += n;
            }

            const double tolerance = 5e-11 * peakOf (expected);

            for (int i = 0; i < length; ++i)
            {
                for (int lane = 0; lane < 2; ++lane)
                {
                    ASSERT_NEAR (y[(size_t) i][lane], expected[(size_t) i][lane], tolerance)
                        << rate << " " << c.name << " frame " << i << " lane " << lane;
                }
            }

            // The states the next block starts from (the blocks' outputs above already show that
            // they carry over).
            for (int lane = 0; lane < 2; ++lane)
            {
                const auto& truth = lanes[lane];
                const auto near = [] (double a, long double b) {
                    return std::abs (a - (double) b) <= 1e-11 * std::max (1.0, std::abs ((double) b));
                };

                if (c.endsAtAnEdge)
                {
                    EXPECT_NEAR (std::abs ((double) truth.p), 0.999, 1e-4) << c.name;
                }

                EXPECT_EQ (stage.lowPass.x1[lane], (double) truth.lowX) << c.name;
                EXPECT_TRUE (near (stage.lowPass.y1[lane], truth.lowY)) << c.name;
                EXPECT_TRUE (near (stage.previousClipped[lane], truth.p)) << c.name;
                EXPECT_TRUE (near (stage.accumulator[lane], truth.q)) << c.name;
                EXPECT_TRUE (near (stage.deEmphasis.x1[lane], truth.highX)) << c.name;
                EXPECT_NEAR (stage.deEmphasis.y1[lane], (double) truth.highY, tolerance) << c.name;
            }

            if (std::string (c.name) == "silence")
            {
                EXPECT_EQ (peakOf (y), 0.0);
            }
        }
}

TEST (DifferenceHighPass, IsA2HzFirstOrderHighPass)
{
    DifferenceHighPass<MonoFrame> highPass;
    highPass.prepare (48000.0);
    auto response = impulse (1 << 18);
    highPass.process (response.data(), (int) response.size());

    EXPECT_NEAR (decibels (dtft (response, 2.0 / 48000.0)), -3.0103, 0.01);
    EXPECT_NEAR (decibels (dtft (response, 200.0 / 48000.0)), 0.0, 0.001);
    EXPECT_NEAR (std::abs (dtft (response, 0.0)), 0.0, 1e-6);
}
