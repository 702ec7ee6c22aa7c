/*
 * Checks how LevelHistogram sorts frame levels into a 0.1 dB grid and what its statistics then
 * read. Frames go in through addLevel or addPower; the tests look at single bin counts as well as
 * the plain mean, the gated mean and the 95 % level. The expected values follow from the grid,
 * where bin i stands for (i - 600) / 10 dB, so bin 0 is -60 dB and bin 1200 is +60 dB.
 */
#include "dsp/analysis/LevelHistogram.h"

#include "dsp/core/LevelMaths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
void addFrames (LevelHistogram& h, int frames, double levelDb)
{
    for (int i = 0; i < frames; ++i)
        h.addLevel (levelDb);
}
} // namespace

TEST (LevelHistogram, BinPowersFollowTheTenthOfADecibelGrid)
{
    // Bin i has the power 10^((i - 600) / 100), so bin 500 at -10 dB gives 0.1. The tolerances
    // scale with the values: one wide enough for 1e6 would say nothing about 1e-6.
    EXPECT_NEAR (LevelHistogram::binPower (0), 1e-6, 1e-20);
    EXPECT_NEAR (LevelHistogram::binPower (600), 1.0, 1e-15);
    EXPECT_NEAR (LevelHistogram::binPower (500), 0.1, 1e-16);
    EXPECT_NEAR (LevelHistogram::binPower (1200), 1e6, 1e-8);
}

TEST (LevelHistogram, EmptyStatisticsReadMinus200)
{
    LevelHistogram h;
    EXPECT_EQ (h.percentile95(), -200.0);
    EXPECT_EQ (h.gatedMean(), -200.0);
    EXPECT_EQ (h.getTotal(), 0);
}

TEST (LevelHistogram, LevelsOutsideTheGridAreClampedOrIgnored)
{
    LevelHistogram h;
    h.addLevel (75.0);
    h.addLevel (std::numeric_limits<double>::infinity());
    h.addLevel (-60.0);
    h.addLevel (-60.01);
    h.addLevel (-1000.0);
    h.addLevel (std::numeric_limits<double>::quiet_NaN());
    h.addLevel (-12.34); // nearest grid level -12.3 dB
    h.addLevel (-12.36); // nearest grid level -12.4 dB

    // Too loud is clamped, too quiet is dropped: 75 dB and infinity share the top bin, while
    // -60.01 dB, -1000 dB and NaN leave no count. For the rounding, (-12.34 + 60) * 10 = 476.6
    // goes to bin 477 and 476.4 to bin 476.
    EXPECT_EQ (h.getTotal(), 5);
    EXPECT_EQ (h.getCount (1200), 2);
    EXPECT_EQ (h.getCount (0), 1);
    EXPECT_EQ (h.getCount (477), 1);
    EXPECT_EQ (h.getCount (476), 1);
}

TEST (LevelHistogram, PowersCountAsTheirLevelAboveMinus120Decibels)
{
    LevelHistogram h;
    h.addPower (1e-6);           // exactly -60 dB
    h.addPower (gainMinus120Db); // passes the power floor, but a hair below -60 dB
    h.addPower (gainMinus120Db * 0.99);
    h.addPower (0.0);
    h.addPower (std::numeric_limits<double>::quiet_NaN());
    h.addPower (0.5); // -3.0103 dB

    // Only 1e-6 and 0.5 are counted; the latter falls on (-3.0103 + 60) * 10 = 569.9, hence bin
    // 570.
    EXPECT_EQ (h.getTotal(), 2);
    EXPECT_EQ (h.getCount (0), 1);
    EXPECT_EQ (h.getCount (570), 1);
}

TEST (LevelHistogram, ConstantLevelGivesThatLevelEverywhere)
{
    LevelHistogram h;
    addFrames (h, 50, -30.0);

    EXPECT_NEAR (h.meanLevel(), -30.0, 1e-9);
    EXPECT_NEAR (h.gatedMean(), -30.0, 1e-9);
    EXPECT_NEAR (h.percentile95(), -30.0, 1e-9);
}

TEST (LevelHistogram, GatesIgnoreTheQuietPassages)
{
    struct Case
    {
        int quietFrames;
        double quietDb;
        int loudFrames;
        double loudDb;
        double mean, gated, percentile;
    };

    // In the first case the -50 dB frames lie 30 dB under the mean and the gate drops them,
    // leaving -10 dB. In the second the -20 dB frames lie only 3 dB under it and stay, so the
    // gated mean equals the plain one. Position 95 is a loud frame in the first case and a quiet
    // one in the second.
    const double meanA = 10.0 * std::log10 ((90 * 1e-5 + 10 * 0.1) / 100.0);
    const double meanB = 10.0 * std::log10 (2.0 / 101.0);

    for (const auto& c :
         { Case { 90, -50.0, 10, -10.0, meanA, -10.0, -10.0 }, Case { 100, -20.0, 1, 0.0, meanB, meanB, -20.0 } })
    {
        LevelHistogram h;
        addFrames (h, c.quietFrames, c.quietDb);
        addFrames (h, c.loudFrames, c.loudDb);

        EXPECT_NEAR (h.meanLevel(), c.mean, 1e-9);
        EXPECT_NEAR (h.gatedMean(), c.gated, 1e-9);
        EXPECT_NEAR (h.percentile95(), c.percentile, 1e-9);
    }

    EXPECT_NEAR (meanA, -20.0, 0.01);
    EXPECT_NEAR (meanB, -17.03, 0.01);
}

// 95 % of d frames is the frame at (0-based) position floor (95 d / 100) in level order.
TEST (LevelHistogram, PercentilePicksTheFrameAtNinetyFivePercent)
{
    // With 96 quiet frames position 95 is the last quiet one; with 95 it is the first loud one.
    LevelHistogram below, at;
    addFrames (below, 96, -20.0);
    addFrames (below, 4, -10.0);
    addFrames (at, 95, -20.0);
    addFrames (at, 5, -10.0);

    EXPECT_NEAR (below.percentile95(), -20.0, 1e-9);
    EXPECT_NEAR (at.percentile95(), -10.0, 1e-9);
}

// 95 x 23 million does not fit 32 bits; the count walk must still find the level.
TEST (LevelHistogram, PercentileSurvivesMoreFramesThan32BitProductsAllow)
{
    LevelHistogram h;
    addFrames (h, 23000000, -12.3);

    EXPECT_EQ (h.getTotal(), 23000000);
    EXPECT_NEAR (h.percentile95(), -12.3, 1e-9);
    EXPECT_NEAR (h.gatedMean(), -12.3, 1e-6);
}

TEST (LevelHistogram, ResetEmptiesEverything)
{
    LevelHistogram h;
    addFrames (h, 10, -3.0);
    h.reset();

    EXPECT_EQ (h.getTotal(), 0);
    EXPECT_EQ (h.getCount (570), 0);
    EXPECT_EQ (h.percentile95(), -200.0);

    // A sum or count left over from the -3 dB frames would pull this mean above -40 dB.
    h.addLevel (-40.0);
    EXPECT_NEAR (h.meanLevel(), -40.0, 1e-9);
}
