/*
 * Pins the decibel conversions, the gain constants built from them, and the window shapes with the
 * sums taken over them. Exact comparisons mark values that must agree to the last bit; the others
 * carry a tolerance. The window tests go from single points and symmetry to sums over a window
 * sampled from the same function.
 */
#include "dsp/core/LevelMaths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

TEST (LevelMaths, ConversionsMatchTheirDefinitions)
{
    EXPECT_EQ (decibelsToGain (0.0), 1.0);
    EXPECT_EQ (gainToDecibels (1.0), 0.0);
    EXPECT_NEAR (decibelsToGain (-120.0), 1e-6, 1e-20);
    EXPECT_NEAR (gainToDecibels (0.001), -60.0, 1e-12);
    EXPECT_NEAR (decibelsToGain (20.0), 10.0, 1e-13);
    // Zero gain maps to minus infinity, not to a floor. The sign check is needed because isinf
    // accepts either infinity.
    EXPECT_TRUE (std::isinf (gainToDecibels (0.0)) && gainToDecibels (0.0) < 0.0);

    for (double db = -200.0; db <= 40.0; db += 7.25)
        EXPECT_NEAR (gainToDecibels (decibelsToGain (db)), db, 1e-12);
}

TEST (LevelMaths, ConstantsComeFromTheConversion)
{
    EXPECT_EQ (gainMinus120Db, decibelsToGain (-120.0));
    EXPECT_EQ (gainMinus200Db, decibelsToGain (-200.0));
    EXPECT_EQ (gainMinus60Db, decibelsToGain (-60.0));
    EXPECT_NEAR (gainMinus120Db, 9.99999999999997e-07, 1e-20);
    EXPECT_NEAR (gainMinus200Db, 9.99999999999996e-11, 1e-24);
    EXPECT_NEAR (gainPlus6Db, 1.9952623149688795, 1e-15);
    EXPECT_NEAR (gainPlus38Db, 79.43282347242814, 1e-12);
    EXPECT_EQ (gainPlus10DbSquared, gainPlus10Db * gainPlus10Db);
    EXPECT_NEAR (gainPlus10DbSquared, 10.0, 1e-14);
}

TEST (LevelMaths, WindowValuesAtTheirKnownPoints)
{
    // Type 4 fits sin (t) / t with t = 2 pi (x - 0.5): t is -pi at 0 and pi / 2 at 0.75. The
    // centre is 0 / 0 there, so it needs the limit, exactly 1.
    EXPECT_EQ (windowValue (0.5, 4), 1.0);
    EXPECT_NEAR (windowValue (0.0, 4), 0.0, 1e-16);
    EXPECT_NEAR (windowValue (0.75, 4), std::sin (M_PI / 2) / (M_PI / 2), 1e-15);
    EXPECT_EQ (windowValue (0.0, 3), 0.0);
    EXPECT_EQ (windowValue (0.5, 3), 1.0);
    EXPECT_NEAR (windowValue (0.25, 3), 0.5, 1e-15);
    EXPECT_NEAR (windowValue (0.5, 1), 1.0, 1e-12);
    EXPECT_NEAR (windowValue (0.5, 2), 1.0, 1e-12);

    for (double x : { 0.0, 0.3, 0.5, 1.0 })
    {
        EXPECT_EQ (windowValue (x, 0), 1.0);
        EXPECT_EQ (windowValue (x, 7), 1.0);
    }
}

TEST (LevelMaths, CosineWindowsAreSymmetricAndNearZeroAtTheEdges)
{
    for (int type : { 1, 2, 3 })
    {
        EXPECT_NEAR (windowValue (0.0, type), windowValue (1.0, type), 1e-12) << type;
        EXPECT_NEAR (windowValue (0.2, type), windowValue (0.8, type), 1e-12) << type;
        EXPECT_LT (std::abs (windowValue (0.0, type)), 1e-4) << type;
    }
}

TEST (LevelMaths, WindowSumsAgainstDirectSums)
{
    const std::vector<float> rectangular (64, 1.0f);
    // For 64 ones the norm is sqrt (64 * 64) = 64 and the mean root sqrt (64 / 64) = 1.
    EXPECT_FLOAT_EQ (windowEnergyNorm (64, rectangular.data()), 64.0f);
    EXPECT_FLOAT_EQ (windowMeanRoot (64, rectangular.data()), 1.0f);

    // A Hann window of N points: sum = (N - 1) / 2, sum of squares = 3 (N - 1) / 8.
    const int n = 1025;
    std::vector<float> hann (n);
    for (int i = 0; i < n; ++i)
        hann[size_t (i)] = float (windowValue (double (i) / (n - 1), 3));

    // The sum is 512, so the root of 512 / 1025 is about 0.7068; the squares sum to 384, and sqrt
    // (1025 * 384) is about 627.4.
    EXPECT_NEAR (windowMeanRoot (n, hann.data()), std::sqrt ((n - 1) / 2.0 / n), 1e-5);
    EXPECT_NEAR (windowEnergyNorm (n, hann.data()), std::sqrt (n * 3.0 * (n - 1) / 8.0), 1e-2);
}
