#include "dsp/bank/ColourStage.h"
#include "dsp/bank/BandBank.h"
#include "dsp/core/LevelMaths.h"
#include "dsp/filters/DifferenceHighPass.h"

#include "tests/dsp/BandBankTestSupport.h"
#include "tests/dsp/SignalTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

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
    auto monoFrames = left;
    stereo.process (frames.data(), (int) frames.size());
    mono.process (monoFrames.data(), (int) monoFrames.size());

    for (size_t i = 0; i < left.size(); ++i)
    {
        const double expectedLeft = lanes[0].process (left[i], mono.preEmphasisGain, mono.outputTrim);
        const double expectedRight = lanes[1].process (right[i], mono.preEmphasisGain, mono.outputTrim);
        ASSERT_EQ (monoFrames[i], expectedLeft) << i;
        ASSERT_EQ (frames[i][0], expectedLeft) << i;
        ASSERT_EQ (frames[i][1], expectedRight) << i;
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
