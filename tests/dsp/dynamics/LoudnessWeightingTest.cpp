/*
 * Checks the weighting at four frequencies, its agreement between threads that call it at once,
 * and the level computed from a whole curve. The level behaves as the square root of weighted
 * power integrated over log frequency.
 */
#include "dsp/dynamics/LoudnessWeighting.h"
#include "dsp/core/LevelMaths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <thread>
#include <vector>

TEST (LoudnessWeighting, MagnitudeAtItsKnownPoints)
{
    const struct
    {
        double frequency;
        double decibels;
    } cases[] = { { 20.0, -13.29 }, { 38.031366, -6.02 }, { 1000.0, 0.65 }, { 10000.0, 4.00 } };

    for (auto& c : cases)
        EXPECT_NEAR (gainToDecibels (weightingMagnitude (c.frequency)), c.decibels, 0.005) << c.frequency;
}

TEST (LoudnessWeighting, FirstUseFromSeveralThreadsAgrees)
{
    std::vector<double> results (8);
    std::vector<std::thread> threads;

    for (size_t i = 0; i < results.size(); ++i)
        threads.emplace_back ([&results, i] { results[i] = weightingMagnitude (1000.0); });

    for (auto& thread : threads)
        thread.join();

    for (double r : results)
        EXPECT_EQ (r, results[0]);
}

TEST (LoudnessWeighting, CurveLevelIntegratesPowerOverLogFrequency)
{
    // Magnitudes that cancel the weighting leave the integral of 1 / f: ln (high / low).
    std::vector<CurvePoint> curve;

    // The 0.1 % steps do not land on 20 kHz exactly, so the expected value uses the last stored
    // frequency, about sqrt (6.9075) = 2.628.
    for (double f = 20.0; f <= 20000.0 * 1.0001; f *= 1.001)
        curve.push_back ({ f, 1.0 / weightingMagnitude (f) });

    EXPECT_NEAR (weightedCurveLevel (curve), std::sqrt (std::log (curve.back().frequency / 20.0)), 1e-4);

    // Doubling magnitudes multiplies power by four, and the root brings the level back to twice.
    auto doubled = curve;
    for (auto& point : doubled)
        point.magnitude *= 2.0;

    EXPECT_NEAR (weightedCurveLevel (doubled), 2.0 * weightedCurveLevel (curve), 1e-12);
}

TEST (LoudnessWeighting, TooShortCurvesHaveNoLevel)
{
    // One point spans no interval, so there is nothing to integrate.
    EXPECT_EQ (weightedCurveLevel ({}), 0.0);
    EXPECT_EQ (weightedCurveLevel ({ { 1000.0, 1.0 } }), 0.0);
    EXPECT_GT (weightedCurveLevel ({ { 1000.0, 1.0 }, { 2000.0, 1.0 } }), 0.0);
}
