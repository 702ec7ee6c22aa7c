#include "dsp/analysis/SpectrumAnalyser.h"

#include "dsp/analysis/RealFft.h"
#include "dsp/core/LevelMaths.h"
#include "dsp/filters/FilterDesigns.h"
#include "tests/dsp/analysis/AnalyserTestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <vector>

using namespace analyser_test;

namespace
{
// The power a sine of `amplitude` on a bin centre spreads over its bins, by the analyser's
// stated calibration: transform values times (2 / N) / sqrt (mean window) times 34.962 dB,
// squared, and summed over the window's main lobe (Parseval: sum w^2 / sum w).
double calibratedSinePower (double amplitude, int fftSize)
{
    double sum = 0.0, squares = 0.0;

    for (int h = 0; h < fftSize; ++h)
    {
        const double w = windowValue (double (h) / (fftSize - 1), 1);
        sum += w;
        squares += w * w;
    }

    const double gain = std::pow (10.0, 34.962 / 20.0);
    return amplitude * amplitude * gain * gain * squares / sum;
}

// The FFT bin whose power the analyser's grid places at `frequency`: its slices are measured
// in bins of (N / 2 + 1) / (rate / 2).
int gridBin (double frequency, const SpectrumAnalyser& analyser)
{
    const int bins = analyser.getFftSize() / 2 + 1;
    return int (std::lround (frequency * bins / (analyser.getSampleRate() * 0.5)));
}

// The display point whose slice is centred nearest to the grid position of `bin`.
int pointOfBin (int bin, const SpectrumAnalyser& analyser)
{
    const auto& axis = analyser.getDisplayAxis();
    const double frequency = bin * (analyser.getSampleRate() * 0.5) / (analyser.getFftSize() / 2 + 1);
    return int (std::lround (std::log (frequency / axis.frequencies[0]) / axis.logStep));
}

std::array<double, 400> displayLevels (const SpectrumAnalyser& analyser)
{
    std::array<double, 400> levels {};
    analyser.getSpectrum (nullptr, levels.data());
    return levels;
}

double displayPower (const SpectrumAnalyser& analyser, int point)
{
    return powerOfDecibels (displayLevels (analyser)[size_t (point)]);
}
} // namespace

TEST (SpectrumAnalyser, FrameSizesAndHopsFollowTheRate)
{
    struct Case
    {
        double rate;
        int fftSize, hop;
    };

    for (const auto& c : { Case { 44100.0, 5120, 512 }, Case { 48000.0, 5760, 480 }, Case { 88200.0, 10240, 1024 },
                           Case { 96000.0, 11520, 960 }, Case { 192000.0, 21600, 2160 } })
    {
        SpectrumAnalyser analyser;
        analyser.prepare (c.rate);

        EXPECT_EQ (analyser.getFftSize(), c.fftSize) << c.rate;
        EXPECT_EQ (analyser.getHopSize(), c.hop) << c.rate;
        EXPECT_EQ (analyser.getSampleRate(), c.rate);
        EXPECT_LE (c.rate / c.fftSize, 2.0 * 4.5);
    }
}

TEST (SpectrumAnalyser, DisplayAxisSpansTheConfiguredRange)
{
    SpectrumAnalyser analyser;
    std::vector<double> frequencies (400, -1.0);
    analyser.getSpectrum (frequencies.data(), nullptr);

    const double step = std::log (45254.839396 / 9.290681) / 399.0;
    EXPECT_NEAR (frequencies.front(), 9.290681, 1e-9);
    EXPECT_NEAR (frequencies.back(), 45254.839396, 1e-6);
    EXPECT_NEAR (frequencies[200], 9.290681 * std::exp (200.0 * step), 1e-9);
    EXPECT_EQ (analyser.getBandAxis().size(), 49);
    EXPECT_NEAR (analyser.getBandAxis().logStep, std::log (45254.839396 / 9.290681) / 48.0, 1e-12);

    analyser.getSpectrum (nullptr, nullptr);
}

// Buffer A completes after N samples, then A and B alternate every N / 2 samples; each
// completed frame is the transform of its N windowed samples.
TEST (SpectrumAnalyser, FramesCompleteEveryHalfFrameWithTheWindowedTransform)
{
    SpectrumAnalyser analyser;
    analyser.prepare (44100.0);
    const int n = analyser.getFftSize();

    std::vector<float> signal (static_cast<size_t> (3 * n));
    std::mt19937 rng (5);
    std::uniform_real_distribution<float> dist (-1.0f, 1.0f);

    for (auto& s : signal)
        s = dist (rng);

    std::vector<int> completions;

    for (int i = 0; i < int (signal.size()); ++i)
    {
        if (analyser.pushSamplePair (signal[size_t (i)], -signal[size_t (i)]))
            completions.push_back (i + 1);

        if (completions.size() == 2 && completions.back() == i + 1)
        {
            // The second frame (buffer B) started half a frame in.
            std::vector<float> windowed (static_cast<size_t> (n)), expected (static_cast<size_t> (n));

            for (int h = 0; h < n; ++h)
                windowed[size_t (h)] = signal[size_t (n / 2 + h)] * float (windowValue (double (h) / (n - 1), 1));

            RealFft::create (n)->transform (windowed.data(), expected.data(), nullptr);

            for (int k = 0; k < n; ++k)
            {
                EXPECT_FLOAT_EQ (analyser.getNewestFrame (0)[k], expected[size_t (k)]);
                EXPECT_FLOAT_EQ (analyser.getNewestFrame (1)[k], -expected[size_t (k)]);
            }
        }
    }

    EXPECT_EQ (completions, (std::vector<int> { n, n + n / 2, 2 * n, 2 * n + n / 2, 3 * n }));
    EXPECT_TRUE (analyser.takeFrameCompleted());
    EXPECT_FALSE (analyser.takeFrameCompleted());
}

TEST (SpectrumAnalyser, BlockPushesMatchSamplePushes)
{
    SpectrumAnalyser byBlock, bySample;
    byBlock.prepare (48000.0);
    bySample.prepare (48000.0);

    PinkNoise noise (3);
    int blocksCompleting = 0;

    for (int b = 0; b < 400; ++b)
    {
        StereoBlock block;
        block.count = 31;

        for (int i = 0; i < block.count; ++i)
        {
            const double left = noise.next();
            block[i] = StereoFrame { left, 0.25 * left };
            bySample.pushSamplePair (float (left), float (0.25 * left));
        }

        bySample.advance (block.count);
        blocksCompleting += byBlock.pushStereoBlock (block) ? 1 : 0;
        byBlock.advance (block.count);
    }

    EXPECT_EQ (blocksCompleting, (400 * 31 - 5760) / 2880 + 1);
    EXPECT_EQ (displayLevels (byBlock), displayLevels (bySample));
    EXPECT_EQ (byBlock.getBinPowers(), bySample.getBinPowers());
}

TEST (SpectrumAnalyser, MonoFeedUsesChannelZeroAlone)
{
    SpectrumAnalyser mono, stereoSame, stereoSilentRight;

    for (auto* a : { &mono, &stereoSame, &stereoSilentRight })
        a->prepare (44100.0);

    BinSine s1 (0.5, 300, 5120), s2 (0.5, 300, 5120), s3 (0.5, 300, 5120), s4 (0.5, 300, 5120);
    Silence silence;
    feedMono (mono, s1, 20000);
    feedPairs (stereoSame, s2, s3, 20000);
    feedPairs (stereoSilentRight, s4, silence, 20000);

    const auto& reference = stereoSame.getBinPowers();
    EXPECT_EQ (mono.getBinPowers(), reference);
    EXPECT_NEAR (stereoSilentRight.getBinPowers()[300], 0.5 * reference[300], 1e-9 * reference[300]);

    for (int k = 0; k < 5120; ++k)
        EXPECT_EQ (mono.getNewestFrame (1)[k], 0.0f);
}

// A point whose whole slice lies above half the rate reads -200 dB; by the grid that is from
// 22050 * exp (logStep / 2) Hz (about 22286 Hz) up at 44.1 kHz.
TEST (SpectrumAnalyser, PointsAboveHalfTheRateReadMinus200)
{
    SpectrumAnalyser analyser;
    analyser.prepare (44100.0);
    PinkNoise left (1), right (2);
    feedPairs (analyser, left, right, 44100);

    std::vector<double> frequencies (400);
    analyser.getSpectrum (frequencies.data(), nullptr);
    const auto levels = displayLevels (analyser);
    const double halfStep = analyser.getDisplayAxis().logStep * 0.5;
    int silentPoints = 0;

    for (int i = 0; i < 400; ++i)
    {
        if (frequencies[size_t (i)] * std::exp (-halfStep) >= 22050.0)
        {
            EXPECT_EQ (levels[size_t (i)], -200.0) << frequencies[size_t (i)];
            ++silentPoints;
        }
        else
        {
            EXPECT_GT (levels[size_t (i)], -100.0) << frequencies[size_t (i)];
        }
    }

    EXPECT_NEAR (22050.0 * std::exp (halfStep), 22286.0, 1.0);
    EXPECT_EQ (silentPoints, 34);
}

TEST (SpectrumAnalyser, SineReadsItsCalibratedLevelOnTheDisplay)
{
    for (double rate : { 44100.0, 96000.0 })
    {
        for (double wanted : { 8000.0, 12000.0, 18000.0 })
        {
            SpectrumAnalyser analyser;
            analyser.prepare (rate);
            const auto& axis = analyser.getDisplayAxis();
            const int point = int (std::lround (std::log (wanted / axis.frequencies[0]) / axis.logStep));
            const int bin = gridBin (axis.frequencies[size_t (point)], analyser);

            BinSine left (0.5, bin, analyser.getFftSize()), right (0.5, bin, analyser.getFftSize());
            feedPairs (analyser, left, right, long (2.0 * rate));

            const double expected = 10.0 * std::log10 (calibratedSinePower (0.5, analyser.getFftSize()));
            EXPECT_NEAR (displayLevels (analyser)[size_t (point)], expected, 0.001) << rate << " Hz, " << wanted;
        }
    }

    EXPECT_NEAR (10.0 * std::log10 (calibratedSinePower (1.0, 5120)), 34.962 - 1.432, 0.01);
}

TEST (SpectrumAnalyser, SineReadsItsCalibratedLevelInItsBand)
{
    const double levelGainPower = std::pow (decibelsToGain (-9.708000000000006), 2.0);

    for (int band : { 26, 34, 40 })
    {
        SpectrumAnalyser analyser;
        analyser.prepare (48000.0);
        const int bin = gridBin (analyser.getBandAxis().frequencies[size_t (band)], analyser);

        BinSine left (0.25, bin, analyser.getFftSize()), right (0.25, bin, analyser.getFftSize());
        feedPairs (analyser, left, right, 48000);

        const double expected = calibratedSinePower (0.25, analyser.getFftSize()) * levelGainPower;
        const auto& bands = analyser.computeBandSpectrum();
        EXPECT_NEAR (10.0 * std::log10 (bands[size_t (band)]), 10.0 * std::log10 (expected), 0.02) << band;
        EXPECT_LT (bands[size_t (band - 2)], expected * 1e-3) << band;
        EXPECT_LT (bands[size_t (band + 2)], expected * 1e-3) << band;
    }
}

// Pink noise has equal power in bands of equal relative width.
TEST (SpectrumAnalyser, PinkNoiseReadsFlatOnTheBandSpectrum)
{
    SpectrumAnalyser analyser;
    analyser.prepare (44100.0);
    PinkNoise left (11), right (12);
    feedPairs (analyser, left, right, 400L * 2560);

    ASSERT_GE (analyser.getFrameCount(), 390.0);

    std::array<double, 49> average {};
    analyser.getAverageBandSpectrum (average.data());

    // From about 50 Hz (band 10) to about 15.6 kHz (band 42).
    double mean = 0.0;

    for (int j = 10; j <= 42; ++j)
        mean += average[size_t (j)] / 33.0;

    for (int j = 10; j <= 42; ++j)
        EXPECT_NEAR (average[size_t (j)], mean, 0.5)
            << "band " << j << " at " << analyser.getBandAxis().frequencies[size_t (j)] << " Hz";
}

// Between two frames the updates keep smoothing towards the same powers; with instant rise a
// step up follows the pre-filter (second-order low-pass at a tenth of the update rate).
TEST (SpectrumAnalyser, InstantRiseFollowsThePreFilter)
{
    SpectrumAnalyser analyser;
    analyser.prepare (44100.0);
    BinSine left (0.5, 1000, 5120), right (0.5, 1000, 5120);
    feedPairs (analyser, left, right, 5120); // the first frame completes and is taken

    const int point = pointOfBin (1000, analyser);

    auto preFilter = designLowPass2 (0.1, 0.5);
    std::vector<double> expected, actual;
    const double firstLevel = displayPower (analyser, point);
    const double power = firstLevel / preFilter.processSample (1.0);
    expected.push_back (firstLevel);
    actual.push_back (firstLevel);

    for (int update = 0; update < 40; ++update)
    {
        EXPECT_FALSE (analyser.updateSpectrum());
        expected.push_back (power * preFilter.processSample (1.0));
        actual.push_back (displayPower (analyser, point));
    }

    for (size_t i = 0; i < actual.size(); ++i)
        EXPECT_NEAR (actual[i], expected[i], 1e-9 * power) << "update " << i;

    EXPECT_NEAR (actual.back(), power, 1e-6 * power);
}

// A step down falls along a one-pole at 1 / c Hz of the update clock.
TEST (SpectrumAnalyser, FallsAlongTheOnePoleOfTheSpeed)
{
    for (double constant : { 0.409, 0.9424777960769379 })
    {
        SpectrumAnalyser analyser;
        analyser.prepare (44100.0);
        analyser.setSpeed (constant, true);

        BinSine left (0.5, 1000, 5120), right (0.5, 1000, 5120);
        Silence silence;
        feedPairs (analyser, left, right, 44100);
        feedPairs (analyser, silence, silence, 5120 + 512 * 30);

        const int point = pointOfBin (1000, analyser);
        const double updatesPerSecond = 44100.0 / 512.0;
        const double k = 1.0 / std::tan (M_PI * (1.0 / constant) / updatesPerSecond);
        const double pole = (k - 1.0) / (k + 1.0);

        double previous = displayPower (analyser, point);
        ASSERT_GT (previous, 1e-6);

        for (int update = 0; update < 10; ++update)
        {
            analyser.updateSpectrum();
            const double now = displayPower (analyser, point);
            EXPECT_NEAR (now / previous, pole, 1e-4) << constant;
            previous = now;
        }
    }
}

// "Original": a second-order low-pass at 1 / c Hz of the update clock, rising and falling.
TEST (SpectrumAnalyser, PlainSmoothingIsTheSecondOrderLowPass)
{
    SpectrumAnalyser analyser;
    analyser.prepare (48000.0);
    analyser.setSpeed (0.409, false);

    BinSine left (0.5, 1000, 5760), right (0.5, 1000, 5760);
    feedPairs (analyser, left, right, 5760);

    const int point = pointOfBin (1000, analyser);
    auto smoother = designLowPass2 ((1.0 / 0.409) / 100.0, 0.5); // hop 480 samples: 100 updates/s
    const double first = displayPower (analyser, point);
    const double power = first / smoother.processSample (1.0);

    for (int update = 0; update < 300; ++update)
    {
        analyser.updateSpectrum();
        EXPECT_NEAR (displayPower (analyser, point), power * smoother.processSample (1.0), 1e-9 * power) << update;
    }

    EXPECT_NEAR (displayPower (analyser, point), power, 1e-3 * power);
}

TEST (SpectrumAnalyser, UpdatesRunOncePerHopAndOnlyWhileSamplesArrive)
{
    SpectrumAnalyser analyser;
    analyser.prepare (48000.0);
    analyser.setSpeed (0.409, false);
    BinSine left (0.5, 1000, 5760), right (0.5, 1000, 5760);
    feedPairs (analyser, left, right, 5760);

    auto previous = displayLevels (analyser);
    int changes = 0;

    for (int i = 0; i < 480 * 10; ++i)
    {
        analyser.pushSamplePair (0.0f, 0.0f);
        analyser.advance (1);
        const auto now = displayLevels (analyser);
        changes += now != previous ? 1 : 0;
        previous = now;
    }

    EXPECT_EQ (changes, 10);

    analyser.advance (0);
    analyser.advance (-5);
    EXPECT_EQ (displayLevels (analyser), previous);
}

TEST (SpectrumAnalyser, ResetClearsFramesAndBallisticsButKeepsTheDisplay)
{
    SpectrumAnalyser analyser;
    analyser.prepare (44100.0);
    BinSine left (0.5, 1000, 5120), right (0.5, 1000, 5120);
    feedPairs (analyser, left, right, 44100);

    const auto before = displayLevels (analyser);
    analyser.reset();

    EXPECT_EQ (displayLevels (analyser), before);
    EXPECT_FALSE (analyser.takeFrameCompleted());

    // After the reset the first frame again needs a whole frame of samples.
    for (int i = 1; i < 5120; ++i)
        EXPECT_FALSE (analyser.pushSamplePair (0.1f, 0.1f)) << i;

    EXPECT_TRUE (analyser.pushSamplePair (0.1f, 0.1f));
}

// Samples at the float limit overflow the transform; those bins read as silence, so the
// powers and levels stay numbers.
TEST (SpectrumAnalyser, OverflowingFramesKeepTheSpectrumFinite)
{
    SpectrumAnalyser analyser;
    analyser.prepare (44100.0);

    struct Extreme
    {
        float value;
        float next() noexcept { return value = -value; }
    } left { std::numeric_limits<float>::max() }, right { -std::numeric_limits<float>::max() };

    feedPairs (analyser, left, right, 20000);

    for (double p : analyser.getBinPowers())
        EXPECT_TRUE (std::isfinite (p));

    for (double level : displayLevels (analyser))
        EXPECT_FALSE (std::isnan (level));

    for (double p : analyser.computeBandSpectrum())
        EXPECT_TRUE (std::isfinite (p));
}

// NaN and infinite samples are analysed as silence: nothing stays stuck, and a sine that
// follows reads its level.
TEST (SpectrumAnalyser, NonFiniteSamplesAreAnalysedAsSilence)
{
    SpectrumAnalyser analyser;
    analyser.prepare (44100.0);

    struct NonFinite
    {
        int i = 0;
        float next() noexcept
        {
            return i++ % 2 == 0 ? std::numeric_limits<float>::quiet_NaN() : -std::numeric_limits<float>::infinity();
        }
    } bad1, bad2;

    feedPairs (analyser, bad1, bad2, 20000);

    for (double level : displayLevels (analyser))
        EXPECT_EQ (level, -200.0);

    BinSine left (0.5, 1161, 5120), right (0.5, 1161, 5120);
    feedPairs (analyser, left, right, 3 * 44100);

    const int point = pointOfBin (1161, analyser);
    const double expected = 10.0 * std::log10 (calibratedSinePower (0.5, 5120));
    EXPECT_NEAR (displayLevels (analyser)[size_t (point)], expected, 0.05);
}

TEST (SpectrumAnalyser, OddRatesAndUnpreparedUseAreSafe)
{
    SpectrumAnalyser unprepared;
    EXPECT_FALSE (unprepared.pushSamplePair (1.0f, 1.0f));
    EXPECT_FALSE (unprepared.pushSample (1.0f));
    unprepared.advance (100000);
    EXPECT_EQ (unprepared.computeBandSpectrum().size(), 49u);

    SpectrumAnalyser analyser;

    for (double rate :
         { 0.0, -44100.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity() })
    {
        analyser.prepare (rate);
        EXPECT_EQ (analyser.getFftSize(), 0);
    }

    struct Case
    {
        double rate;
        int fftSize, hop;
    };

    // Below 32 bins the size is the next power of two above the bin count.
    for (const auto& c : { Case { 1.0, 4, 1 }, Case { 100.0, 16, 1 }, Case { 250.0, 32, 2 }, Case { 8000.0, 960, 80 } })
    {
        analyser.prepare (c.rate);
        EXPECT_EQ (analyser.getFftSize(), c.fftSize) << c.rate;
        EXPECT_EQ (analyser.getHopSize(), c.hop) << c.rate;

        PinkNoise left (1), right (2);
        feedPairs (analyser, left, right, 10000);
        analyser.computeBandSpectrum();
    }

    // Back to a common rate after a size change.
    analyser.prepare (44100.0);
    EXPECT_EQ (analyser.getFftSize(), 5120);
    EXPECT_EQ (analyser.getBinPowers().size(), 2561u);
}

// With the band spectrum's width (a quarter of the band axis step) bins up to 22 pass
// unchanged, and bin 0 never changes.
TEST (SpectrumAnalyser, SmoothingAcrossFrequencyLeavesTheLowBins)
{
    SpectrumAnalyser analyser;
    const double width = analyser.getBandAxis().logStep * 0.25;
    std::vector<double> powers (2561);

    for (size_t k = 0; k < powers.size(); ++k)
        powers[k] = 1.0 + double ((k * 7919) % 13);

    const auto original = powers;
    analyser.smoothAcrossFrequency (powers.data(), 5120, width);

    EXPECT_EQ (powers[0], original[0]);

    for (int k = 1; k <= 22; ++k)
        EXPECT_EQ (powers[size_t (k)], original[size_t (k)]) << k;

    EXPECT_NE (powers[23], original[23]);
    EXPECT_NEAR (1.0 / (22 * width), 1.0, 0.03);
    EXPECT_LT (1.0 / (23 * width), 1.0);
}

// Forward and backward one-poles (each with a zero at Nyquist) form a zero-phase smoother of
// unit gain: an impulse far from the edges keeps its sum and (nearly) its position and spreads with
// twice the one-pass variance 1/4 + p / (1 - p)^2, p the pole at that bin.
TEST (SpectrumAnalyser, SmoothingAcrossFrequencySpreadsInProportionToFrequency)
{
    SpectrumAnalyser analyser;
    const double width = analyser.getBandAxis().logStep * 0.25;

    for (int centre : { 300, 1000, 2000 })
    {
        std::vector<double> powers (10801, 0.0);
        powers[size_t (centre)] = 1.0;
        analyser.smoothAcrossFrequency (powers.data(), 21600, width);

        double sum = 0.0, mean = 0.0;

        for (size_t k = 0; k < powers.size(); ++k)
        {
            sum += powers[k];
            mean += double (k) * powers[k];
        }

        mean /= sum;
        double variance = 0.0;

        for (size_t k = 0; k < powers.size(); ++k)
            variance += (double (k) - mean) * (double (k) - mean) * powers[k] / sum;

        const double k = 1.0 / std::tan (M_PI * 0.5 / (centre * width));
        const double pole = (k - 1.0) / (k + 1.0);
        const double expectedVariance = 2.0 * (0.25 + pole / ((1.0 - pole) * (1.0 - pole)));

        EXPECT_NEAR (sum, 1.0, 0.01) << centre;
        // The width grows with the bin, so the upper side spreads a little further.
        EXPECT_NEAR (mean, centre, 0.05 * std::sqrt (expectedVariance)) << centre;
        EXPECT_NEAR (variance / expectedVariance, 1.0, 0.05) << centre;
    }
}
