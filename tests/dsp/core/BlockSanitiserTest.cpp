/*
 * Places boundary values at one position of an otherwise harmless block and checks both the
 * verdict and the effect of silenceIfNotSane, in mono and in stereo. The call works in place, so a
 * fresh block is built for each check. One bad sample within the count must blank the block
 * completely, while a bad sample past the count must leave it as it was.
 */
#include "dsp/core/BlockSanitiser.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
constexpr double infinity = std::numeric_limits<double>::infinity();
constexpr double quietNaN = std::numeric_limits<double>::quiet_NaN();

struct Case
{
    double value;
    bool sane;
};

// Magnitudes either side of the limit, the infinities, a NaN (of either sign), signed zeros and
// the smallest and largest denormals and normals.
const Case cases[] = {
    { 0.0, true },
    { -0.0, true },
    { 1.0, true },
    { -99999.99999999999, true },
    { 99999.99999999999, true },
    { 100000.0, false },
    { -100000.0, false },
    { 1e300, false },
    { std::numeric_limits<double>::denorm_min(), true },
    { -std::numeric_limits<double>::min(), true },
    { std::numeric_limits<double>::max(), false },
    { infinity, false },
    { -infinity, false },
    { quietNaN, false },
    { -quietNaN, false },
};

// Fills the whole capacity whatever the count, and starts at 0.001 rather than zero, so an
// untouched block is never mistaken for a silent one. The count is stored unchecked, which lets a
// test pass -5 or 1000.
template <typename Block>
Block rampBlock (int count)
{
    Block block;
    block.count = count;

    for (int i = 0; i < Block::capacity; ++i)
        block[i] = 0.001 * (i + 1);

    return block;
}

bool isSilent (const MonoBlock& block)
{
    // Looks at frames past the count as well, so silencing has to clear those too. Negative zero
    // counts as silent, a NaN does not.
    for (const auto frame : block.frames)
        if (frame != 0.0)
            return false;

    return true;
}

bool isSilent (const StereoBlock& block)
{
    for (const auto& frame : block.frames)
        if (frame[0] != 0.0 || frame[1] != 0.0)
            return false;

    return true;
}
} // namespace

// Every value at every frame in use (and either lane) decides alone; frames beyond the count
// are never read.
TEST (BlockSanitiser, SilencesTheWholeBlockForAnyInsaneSampleInUse)
{
    for (const auto& c : cases)
    {
        EXPECT_EQ (isSaneSample (c.value), c.sane) << c.value;

        for (const int count : { 1, 2, 17, 32, 33 })
        {
            for (int position = 0; position < MonoBlock::capacity; ++position)
            {
                // The position runs over the full capacity, so it also lands on frames that the
                // count excludes; there even a NaN must change nothing.
                const bool inUse = position < count;

                auto mono = rampBlock<MonoBlock> (count);
                mono[position] = c.value;
                EXPECT_EQ (silenceIfNotSane (mono), inUse && ! c.sane) << c.value << " " << count << " " << position;
                EXPECT_EQ (isSilent (mono), inUse && ! c.sane);

                for (int lane = 0; lane < 2; ++lane)
                {
                    StereoBlock stereo;
                    stereo.count = count;

                    for (int i = 0; i < StereoBlock::capacity; ++i)
                        stereo[i] = StereoFrame { 0.001 * i, -0.002 * i };

                    // Only one lane is spoiled, yet both must come out silent.
                    stereo[position][lane] = c.value;
                    EXPECT_EQ (silenceIfNotSane (stereo), inUse && ! c.sane)
                        << c.value << " " << count << " " << position << " " << lane;
                    EXPECT_EQ (isSilent (stereo), inUse && ! c.sane);
                }
            }
        }
    }
}

// A count outside the capacity reads as the nearest of 0 and the capacity.
TEST (BlockSanitiser, ClampsTheCount)
{
    // The count reads as 0, so the NaN in the first frame goes unseen.
    auto none = rampBlock<MonoBlock> (-5);
    none[0] = quietNaN;
    EXPECT_FALSE (silenceIfNotSane (none));

    // The count reads as the capacity, so the last frame is still checked.
    auto all = rampBlock<MonoBlock> (1000);
    all[MonoBlock::capacity - 1] = infinity;
    EXPECT_TRUE (silenceIfNotSane (all));
}
