#include "smartops/LearnedSpectrum.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <random>

namespace
{
double decibels (double power)
{
    return power < 1.0e-10 ? -100.0 : 10.0 * std::log10 (power);
}
} // namespace

// With 8 values per channel, every bin's smoothing cutoff (0.5 / (j ln2 / 3) cycles per bin, j
// at most 4) is above 0.5: the bins pass unsmoothed, and the levels are the packed transform's
// bin powers.
TEST (LearnedSpectrum, OneChannelGivesTheBinPowersOfThePackedTransform)
{
    const std::vector<double> capture { 2.0, 0.5, 3.0, -4.0, 0.0, 1.0e-6, -1.0, 1.0 };
    FrequencySmoothingCache cache;
    const auto spectrum = learnedSpectrumFromCapture (capture, false, cache);

    ASSERT_EQ (spectrum.size(), 5u);
    EXPECT_NEAR (spectrum[0], decibels (4.0), 1e-6);  // DC
    EXPECT_NEAR (spectrum[1], decibels (25.0), 1e-6); // |3 - 4i|^2
    EXPECT_NEAR (spectrum[2], -100.0, 1e-9);          // 1e-12: silent
    EXPECT_NEAR (spectrum[3], decibels (2.0), 1e-6);
    EXPECT_NEAR (spectrum[4], decibels (0.25), 1e-6); // Nyquist
}

TEST (LearnedSpectrum, TwoChannelsAverageTheirBinPowers)
{
    const std::vector<double> left { 2.0, 0.5, 3.0, -4.0, 0.0, 0.0, -1.0, 1.0 };
    const std::vector<double> right { 0.0, 1.5, 1.0, 0.0, 2.0, 2.0, 0.0, 0.0 };
    std::vector<double> capture (left);
    capture.insert (capture.end(), right.begin(), right.end());

    FrequencySmoothingCache cache;
    const auto spectrum = learnedSpectrumFromCapture (capture, true, cache);

    ASSERT_EQ (spectrum.size(), 5u);
    EXPECT_NEAR (spectrum[0], decibels (0.5 * (4.0 + 0.0)), 1e-6);
    EXPECT_NEAR (spectrum[1], decibels (0.5 * (25.0 + 1.0)), 1e-6);
    EXPECT_NEAR (spectrum[2], decibels (0.5 * (0.0 + 8.0)), 1e-6);
    EXPECT_NEAR (spectrum[3], decibels (0.5 * (2.0 + 0.0)), 1e-6);
    EXPECT_NEAR (spectrum[4], decibels (0.5 * (0.25 + 2.25)), 1e-6);
}

// A larger transform: the levels are the bin powers smoothed across frequency by the shared
// smoothing, which this test runs on powers it computes itself with complex arithmetic.
TEST (LearnedSpectrum, LargerTransformsAreSmoothedByAThirdOfAnOctave)
{
    constexpr int n = 4096;
    std::mt19937 generator (3);
    std::normal_distribution<double> normal;
    std::vector<double> capture (n);

    for (auto& value : capture)
        value = normal (generator);

    std::vector<double> powers (n / 2 + 1);
    const auto dc = (float) capture[0], nyquist = (float) capture[1];
    powers[0] = dc * dc;
    powers[n / 2] = nyquist * nyquist;

    for (int j = 1; j < n / 2; ++j)
        powers[(size_t) j] =
            std::norm (std::complex<float> ((float) capture[(size_t) (2 * j)], (float) capture[(size_t) (2 * j + 1)]));

    FrequencySmoothingCache reference;
    smoothAcrossFrequency (powers.data(), n, std::log (2.0) / 3.0, reference);

    FrequencySmoothingCache cache;
    const auto spectrum = learnedSpectrumFromCapture (capture, false, cache);
    ASSERT_EQ (spectrum.size(), powers.size());

    for (size_t j = 0; j < powers.size(); ++j)
        ASSERT_NEAR (spectrum[j], decibels (powers[j]), 1e-9) << j;

    // Smoothed: away from the ends, the levels vary far less from bin to bin than the raw powers
    // of noise (which jump by tens of decibels).
    double largestStep = 0.0;

    for (size_t j = 200; j + 300 < powers.size(); ++j)
        largestStep = std::max (largestStep, std::abs (spectrum[j + 1] - spectrum[j]));

    EXPECT_LT (largestStep, 1.0);
}

TEST (LearnedSpectrum, CapturesThatCannotBeTransformsGiveNothing)
{
    FrequencySmoothingCache cache;

    // Channels of odd length, of fewer than four values, or a capture that does not split in two.
    const std::vector<std::pair<size_t, bool>> unsound { { 0, false }, { 2, false }, { 7, false },
                                                         { 6, true },  { 9, true },  { 10, true } };

    for (const auto& [size, twoChannels] : unsound)
        EXPECT_TRUE (learnedSpectrumFromCapture (std::vector<double> (size, 1.0), twoChannels, cache).empty())
            << size << " " << twoChannels;

    EXPECT_EQ (learnedSpectrumFromCapture (std::vector<double> (16, 1.0), true, cache).size(), 5u);
}
