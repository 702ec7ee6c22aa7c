/*
 * Follows the analyser's long-term band statistics from fed samples to averages and histogram
 * levels. Completed frames add to per-band sums and a frame count, which give the average, and to
 * histograms, which give the gated mean and the percentile. The tests pin down what changes each
 * of these stores: feeding, setAccumulate, resetAccumulation, reset and configure. At 44.1 kHz a
 * frame has 5120 samples and a new one completes every 2560, so feeding m * 2560 samples yields m
 * - 1 frames.
 */
#include "dsp/analysis/SpectrumAnalyser.h"

#include "dsp/core/LevelMaths.h"
#include "tests/dsp/analysis/AnalyserTestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

using namespace analyser_test;

namespace
{
using Bands = std::array<double, SpectrumAnalyser::analysisBandCount>;

// The fill of -1 proves that the call writes each band: before any frame the expected average is
// 0, which a zeroed array would show even if nothing were written.
Bands average (const SpectrumAnalyser& analyser)
{
    Bands out {};
    out.fill (-1.0);
    analyser.getAverageBandSpectrum (out.data());
    return out;
}

// Picks the 95 % level when percentile is true and the gated mean otherwise, both in dB.
Bands statistics (const SpectrumAnalyser& analyser, bool percentile)
{
    Bands out {};
    analyser.getBandStatistics (out.data(), percentile);
    return out;
}

double decibels (double power)
{
    return 10.0 * std::log10 (power);
}

// A stationary sine in band 30 (about 1.9 kHz) at 44.1 kHz.
struct SineInBand
{
    static constexpr int band = 30;
    BinSine left, right;

    // Needs a prepared analyser, since the frame size and rate decide the bin.
    explicit SineInBand (const SpectrumAnalyser& a)
        : left (0.5, binOf (a), a.getFftSize()), right (0.5, binOf (a), a.getFftSize())
    {
    }

    static int binOf (const SpectrumAnalyser& a)
    {
        // Rounds to a whole bin so that the sine repeats exactly within a frame and successive
        // frames measure the same level. At 44.1 kHz band 30 lies near bin 217.6, which gives bin
        // 218.
        return int (std::lround (a.getBandAxis().frequencies[band] * a.getFftSize() / a.getSampleRate()));
    }

    void feed (SpectrumAnalyser& a, long samples) { feedPairs (a, left, right, samples); }
};
} // namespace

TEST (SpectrumAccumulation, AverageIsZeroBeforeAnyFrame)
{
    SpectrumAnalyser analyser;
    EXPECT_EQ (average (analyser), Bands {});

    analyser.prepare (48000.0);
    EXPECT_EQ (average (analyser), Bands {});
    EXPECT_EQ (analyser.getFrameCount(), 0.0);
    EXPECT_TRUE (analyser.isAccumulating());

    // Without frames the histogram statistics read -200 dB, whereas the average above reads 0.
    for (bool percentile : { false, true })
        for (double level : statistics (analyser, percentile))
            EXPECT_EQ (level, -200.0);

    // Null outputs must be accepted by both getters.
    analyser.getAverageBandSpectrum (nullptr);
    analyser.getBandStatistics (nullptr, true);
}

// One accumulated frame per completed frame, taken by the update that follows it.
TEST (SpectrumAccumulation, EachNewFrameIsAccumulatedOnce)
{
    SpectrumAnalyser analyser;
    analyser.prepare (44100.0);
    SineInBand sine (analyser);

    // Checks one sample either side of each completion: the first frame needs 5120 samples, later
    // ones 2560 more. Both are multiples of the 512-sample update hop, so the update that takes
    // the frame falls on the same sample.
    sine.feed (analyser, 5119);
    EXPECT_EQ (analyser.getFrameCount(), 0.0);
    sine.feed (analyser, 1);
    EXPECT_EQ (analyser.getFrameCount(), 1.0);
    sine.feed (analyser, 2559);
    EXPECT_EQ (analyser.getFrameCount(), 1.0);
    sine.feed (analyser, 1);
    EXPECT_EQ (analyser.getFrameCount(), 2.0);
    sine.feed (analyser, 10 * 2560);
    EXPECT_EQ (analyser.getFrameCount(), 12.0);
}

TEST (SpectrumAccumulation, StationarySineGivesItsLevelInEveryStatistic)
{
    SpectrumAnalyser analyser;
    analyser.prepare (44100.0);
    SineInBand sine (analyser);
    sine.feed (analyser, 100 * 2560 + 2560);

    const double level = decibels (analyser.computeBandSpectrum()[SineInBand::band]);
    const auto averages = average (analyser);
    const auto gated = statistics (analyser, false);
    const auto loud = statistics (analyser, true);

    // The average comes from the summed powers and is nearly exact. The histogram levels are
    // rounded to 0.1 dB and may be off by half a step, hence 0.051.
    EXPECT_NEAR (averages[SineInBand::band], level, 0.001);
    EXPECT_NEAR (gated[SineInBand::band], level, 0.051);
    EXPECT_NEAR (loud[SineInBand::band], level, 0.051);

    // Bands wholly above half the rate integrate zeros: no histogram entries, and an
    // average below 1e-10.
    for (int j = 46; j < 49; ++j)
    {
        EXPECT_EQ (averages[size_t (j)], -200.0) << j;
        EXPECT_EQ (gated[size_t (j)], -200.0) << j;
        EXPECT_EQ (loud[size_t (j)], -200.0) << j;
    }
}

TEST (SpectrumAccumulation, SilentFramesAddNothing)
{
    SpectrumAnalyser analyser;
    analyser.prepare (44100.0);
    Silence silence;
    feedPairs (analyser, silence, silence, 44100);

    // Frames of silence do complete during this second, but they are not counted, so pauses cannot
    // pull the average down.
    EXPECT_EQ (analyser.getFrameCount(), 0.0);
    EXPECT_EQ (average (analyser), Bands {});
}

TEST (SpectrumAccumulation, SwitchingOffKeepsWhatWasCollected)
{
    SpectrumAnalyser analyser;
    analyser.prepare (44100.0);
    SineInBand sine (analyser);
    sine.feed (analyser, 5 * 2560);

    const double frames = analyser.getFrameCount();
    const auto collected = average (analyser);
    ASSERT_GT (frames, 0.0);

    // The noise fed after switching off differs from the sine, so a single frame of it getting
    // through would change the average.
    analyser.setAccumulate (false);
    PinkNoise left (1), right (2);
    feedPairs (analyser, left, right, 20 * 2560);

    EXPECT_FALSE (analyser.isAccumulating());
    EXPECT_EQ (analyser.getFrameCount(), frames);
    EXPECT_EQ (average (analyser), collected);
}

// A new accumulation starts with the band spectrum of the last analysed frame as its first
// frame, and with empty histograms.
TEST (SpectrumAccumulation, ResetAccumulationStartsFromTheLastFrame)
{
    SpectrumAnalyser analyser;
    analyser.prepare (44100.0);
    analyser.setAccumulate (false);
    SineInBand sine (analyser);
    sine.feed (analyser, 3 * 5120);

    // Accumulation has been off since before the first sample, so the single frame counted here
    // can only come from the reset itself.
    analyser.resetAccumulation();
    EXPECT_EQ (analyser.getFrameCount(), 1.0);

    const auto bands = analyser.computeBandSpectrum();
    const auto averages = average (analyser);

    // Powers under 1e-10 read as -200 dB in the average, which also keeps the logarithm away from
    // zero.
    for (size_t j = 0; j < bands.size(); ++j)
        EXPECT_NEAR (averages[j], bands[j] < 1e-10 ? -200.0 : decibels (bands[j]), 1e-12) << j;

    for (double level : statistics (analyser, true))
        EXPECT_EQ (level, -200.0);
}

// reset() empties the histograms and keeps the sums and the frame count.
TEST (SpectrumAccumulation, ResetKeepsTheSumsButEmptiesTheHistograms)
{
    SpectrumAnalyser analyser;
    analyser.prepare (44100.0);
    SineInBand sine (analyser);
    sine.feed (analyser, 10 * 2560);

    const auto collected = average (analyser);
    const double frames = analyser.getFrameCount();
    analyser.reset();

    EXPECT_EQ (average (analyser), collected);
    EXPECT_EQ (analyser.getFrameCount(), frames);
    EXPECT_EQ (statistics (analyser, false)[SineInBand::band], -200.0);
}

TEST (SpectrumAccumulation, ConfigureStartsAnEmptyAccumulation)
{
    SpectrumAnalyser analyser;
    analyser.prepare (44100.0);
    SineInBand sine (analyser);
    sine.feed (analyser, 10 * 2560);
    // Switched off on purpose, so that the check below shows configure turning accumulation back
    // on.
    analyser.setAccumulate (false);

    analyser.configure (9.290681, 45254.839396, 4.5, 0.409, 100.0, 1.0);

    EXPECT_TRUE (analyser.isAccumulating());
    EXPECT_EQ (analyser.getFrameCount(), 0.0);
    EXPECT_EQ (average (analyser), Bands {});
    EXPECT_EQ (statistics (analyser, true)[SineInBand::band], -200.0);
}

// The level gain scales the band spectrum as a power: a gain of 1 removes the default
// -9.708 dB, so the same frame reads 9.708 dB higher.
TEST (SpectrumAccumulation, LevelGainScalesTheBandSpectrum)
{
    SpectrumAnalyser standard, unity;
    unity.configure (9.290681, 45254.839396, 4.5, 0.409, 100.0, 1.0);

    // Both analysers get the same samples, leaving the gain as the only difference; configure runs
    // before prepare here.
    for (auto* a : { &standard, &unity })
    {
        a->prepare (44100.0);
        SineInBand sine (*a);
        sine.feed (*a, 3 * 5120);
    }

    const double difference = decibels (unity.computeBandSpectrum()[SineInBand::band])
                              - decibels (standard.computeBandSpectrum()[SineInBand::band]);
    EXPECT_NEAR (difference, 9.708000000000006, 1e-9);
}
