/*
 * Checks that block arithmetic covers only the frames within the count, by running it on ramps
 * whose unused frames also hold data. The copying operations must zero those frames, while the
 * in-place ones must leave them as they were. Exact comparison works because every value is a
 * small integer or half.
 */
#include "dsp/core/SampleBlock.h"

#include <gtest/gtest.h>

namespace
{
StereoBlock rampBlock (int count)
{
    StereoBlock block;
    block.count = count;

    // Fills past the count on purpose, so a write to an unused frame shows up.
    for (int i = 0; i < StereoBlock::capacity; ++i)
        block[i] = StereoFrame { (double) i, -2.0 * i };

    return block;
}
} // namespace

TEST (SampleBlock, HoldsThirtyThreeAlignedFrames)
{
    EXPECT_EQ (StereoBlock::capacity, 33);
    EXPECT_EQ (MonoBlock::capacity, 33);
    EXPECT_EQ (alignof (StereoBlock), 16u);
    EXPECT_EQ (alignof (MonoBlock), 16u);

    const MonoBlock fresh;
    EXPECT_EQ (fresh.count, 0);
    EXPECT_EQ (fresh[32], 0.0);
}

TEST (SampleBlock, CopiesWorkOnTheCountAndZeroTheRest)
{
    const auto block = rampBlock (5);
    const auto other = rampBlock (5);

    const auto scaled = block.scaledCopy (0.5);
    const auto sum = block.sumCopy (other);
    EXPECT_EQ (scaled.count, 5);
    EXPECT_EQ (sum.count, 5);

    for (int i = 0; i < StereoBlock::capacity; ++i)
    {
        const bool used = i < 5;
        EXPECT_EQ (scaled[i][0], used ? 0.5 * i : 0.0);
        EXPECT_EQ (scaled[i][1], used ? -1.0 * i : 0.0);
        EXPECT_EQ (sum[i][0], used ? 2.0 * i : 0.0);
        EXPECT_EQ (sum[i][1], used ? -4.0 * i : 0.0);
    }
}

TEST (SampleBlock, InPlaceArithmeticLeavesUnusedFramesAlone)
{
    auto block = rampBlock (3);
    const auto other = rampBlock (3);

    // Frame 2, left: 2 + 2 = 4, times 3 is 12, minus 2 gives 10, or 5 * i.
    block.add (other);
    block.scale (3.0);
    block.subtract (other);

    for (int i = 0; i < StereoBlock::capacity; ++i)
    {
        EXPECT_EQ (block[i][0], i < 3 ? 5.0 * i : (double) i);
        EXPECT_EQ (block[i][1], i < 3 ? -10.0 * i : -2.0 * i);
    }

    MonoBlock mono;
    mono.count = 2;
    mono[0] = 1.0;
    mono[1] = 2.0;
    mono[2] = 3.0;
    mono.scale (2.0);
    EXPECT_EQ (mono[0], 2.0);
    EXPECT_EQ (mono[1], 4.0);
    EXPECT_EQ (mono[2], 3.0);
}

TEST (SampleBlock, CountsOutsideTheCapacityStayInside)
{
    // A negative count acts as zero, so frame 1 keeps its ramp value.
    auto block = rampBlock (-4);
    block.scale (0.0);
    EXPECT_EQ (block[0][0], 0.0);
    EXPECT_EQ (block[1][0], 1.0);

    block.count = 1000;
    EXPECT_EQ (block.usedFrames(), 33);
    // Reaches the last frame, turning -64 into negative zero, which compares equal to 0.0.
    block.scale (0.0);
    EXPECT_EQ (block[32][1], 0.0);
}
