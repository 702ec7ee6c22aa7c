/*
 * Checks loadFrames and storeFrames on StereoBlock and MonoBlock, once with float and once with
 * double host samples. Loading is compared bit for bit with a plain reference that widens sample
 * by sample, zeroes what follows the used frames and turns the whole block silent after one bad
 * sample. Storing is compared with an ordinary cast, with guard values around the frames to show a
 * write outside the count. The random input has fixed seeds, so a failing run can be repeated with
 * the same samples.
 */
#include "product/BlockLoading.h"

#include "dsp/core/BlockSanitiser.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace
{
// Samples of every kind a host may hand over, the faint and the huge ones at both edges of the
// limit included.
template <typename Sample>
std::vector<Sample> hostSamples (int count, unsigned seed)
{
    std::mt19937 random (seed);
    std::uniform_real_distribution<double> level (-1.5, 1.5);
    std::vector<Sample> samples ((size_t) count);

    for (auto& sample : samples)
        sample = (Sample) level (random);

    // As a float, 1.0e-40 is subnormal, so a load that flushes such values to zero fails; -0.0
    // shows up a lost sign.
    const Sample specials[] = { (Sample) 1.0e-40, (Sample) -0.0, (Sample) 99999.99, (Sample) -99999.99 };

    // Indices 0, 5, 10 and 15 take the four specials in turn and 20 starts again with the first,
    // so 16 samples from the start hold them all.
    for (int i = 0; i < count; i += 5)
        samples[(size_t) i] = specials[(size_t) (i / 5) % 4];

    return samples;
}

// Each of these must silence a block. 100000.0 lies just beyond the 99999.99 that hostSamples
// hands over as good, which pins the limit between the two.
const double unsane[] = { std::numeric_limits<double>::quiet_NaN(),
                          std::numeric_limits<double>::infinity(),
                          -std::numeric_limits<double>::infinity(),
                          100000.0,
                          -100000.0,
                          1.0e30 };

bool sameBits (double a, double b)
{
    // With == a -0.0 would pass for 0.0, and a NaN would not even match itself.
    return std::memcmp (&a, &b, sizeof (double)) == 0;
}

// What loading must give: the samples widened as they come, then every frame after the count zero;
// every frame zero when a loaded sample is not sane.
template <typename Sample>
void expectLoadedAsReference (const StereoBlock& block, const Sample* left, const Sample* right, const char* what)
{
    const int n = block.usedFrames();
    bool sane = true;

    // One bad sample in either channel settles it for both.
    for (int i = 0; i < n; ++i)
        sane = sane && isSaneSample ((double) left[i]) && isSaneSample ((double) right[i]);

    for (int i = 0; i < StereoBlock::capacity; ++i)
    {
        const bool loaded = sane && i < n;
        // A failed ASSERT in a void helper leaves only the helper, so the calling test still goes
        // on to its next count.
        ASSERT_TRUE (sameBits (block[i][0], loaded ? (double) left[i] : 0.0)) << what << " frame " << i;
        ASSERT_TRUE (sameBits (block[i][1], loaded ? (double) right[i] : 0.0)) << what << " frame " << i;
    }
}

template <typename Sample>
void expectLoadedAsReference (const MonoBlock& block, const Sample* samples, const char* what)
{
    const int n = block.usedFrames();
    bool sane = true;

    for (int i = 0; i < n; ++i)
        sane = sane && isSaneSample ((double) samples[i]);

    for (int i = 0; i < MonoBlock::capacity; ++i)
        ASSERT_TRUE (sameBits (block[i], sane && i < n ? (double) samples[i] : 0.0)) << what << " frame " << i;
}

template <typename Sample>
class BlockLoading : public ::testing::Test
{
};

using Precisions = ::testing::Types<float, double>;
TYPED_TEST_SUITE (BlockLoading, Precisions);
} // namespace

TYPED_TEST (BlockLoading, EveryCountLoadsTheSamplesWidenedAndZeroesTheRestOfABlockInUse)
{
    using Sample = TypeParam;
    const auto left = hostSamples<Sample> (40, 1), right = hostSamples<Sample> (40, 2);

    // One block for all counts, as the processor keeps it: what a longer count left must go.
    StereoBlock stereo;
    MonoBlock mono;

    // Shifted starts give the loader pointers of differing alignment. The furthest read, offset 3
    // with 32 frames, ends at index 34 of the 40 samples.
    for (int offset : { 0, 1, 3 })
    {
        // Counting down leaves something stale to clear at each step: loading 31 frames must zero
        // frame 31, which the load of 32 has just filled.
        for (int count = 32; count >= 0; --count)
        {
            stereo.count = mono.count = count;
            loadFrames (stereo, left.data() + offset, right.data() + offset);
            loadFrames (mono, left.data() + offset);
            expectLoadedAsReference (stereo, left.data() + offset, right.data() + offset, "stereo");
            expectLoadedAsReference (mono, left.data() + offset, "mono");
        }
    }
}

TYPED_TEST (BlockLoading, ASampleThatIsNotSaneAnywhereInEitherChannelLoadsTheBlockAsSilence)
{
    using Sample = TypeParam;

    for (double bad : unsane)
    {
        for (int count : { 1, 3, 4, 7, 32 })
        {
            for (int position = 0; position < count; ++position)
            {
                for (int channel = 0; channel < 2; ++channel)
                {
                    auto left = hostSamples<Sample> (count, 3), right = hostSamples<Sample> (count, 4);
                    (channel == 0 ? left : right)[(size_t) position] = (Sample) bad;

                    StereoBlock stereo;
                    MonoBlock mono;
                    stereo.count = mono.count = count;
                    loadFrames (stereo, left.data(), right.data());
                    // Mono loads the channel that carries the bad sample; the other one would load
                    // normally.
                    loadFrames (mono, (channel == 0 ? left : right).data());

                    for (int i = 0; i < StereoBlock::capacity; ++i)
                    {
                        // Silence means +0.0 in both channels, though only one held the bad
                        // sample; a zero that kept a sample's minus sign fails.
                        ASSERT_TRUE (sameBits (stereo[i][0], 0.0) && sameBits (stereo[i][1], 0.0))
                            << bad << " at " << position << " of " << count << ", channel " << channel;
                        ASSERT_TRUE (sameBits (mono[i], 0.0)) << bad << " at " << position << " of " << count;
                    }
                }
            }
        }
    }
}

TYPED_TEST (BlockLoading, StoringNarrowsEveryFrameAsACastAndLeavesTheSamplesAfterTheCount)
{
    using Sample = TypeParam;
    std::mt19937 random (5);
    std::uniform_real_distribution<double> level (-2.0, 2.0);
    StereoBlock stereo;
    MonoBlock mono;

    for (int i = 0; i < StereoBlock::capacity; ++i)
    {
        // The right channel stays within 2.0e-39, which is subnormal as a float, and the thirds in
        // mono rarely fit a float exactly, so flushing and rounding both show. The braces fix the
        // order of the two draws, left first.
        stereo[i] = StereoFrame { level (random), level (random) * 1.0e-39 };
        mono[i] = level (random) / 3.0;
    }

    // Lies outside the -2 to 2 that the blocks hold, so it cannot be mistaken for a stored frame.
    constexpr Sample untouched = (Sample) 7.0;

    for (int count = 0; count <= 32; ++count)
    {
        for (bool withRight : { true, false })
        {
            stereo.count = mono.count = count;
            // Room for 32 frames and one guard on each side, hence the + 1 on the pointers below.
            std::vector<Sample> left (34, untouched), right (34, untouched), samples (34, untouched);
            storeFrames (stereo, left.data() + 1, withRight ? right.data() + 1 : nullptr);
            storeFrames (mono, samples.data() + 1);

            for (int i = -1; i < 33; ++i)
            {
                // Rounds -1 and 32 look at the guards. stored is false there, so the block itself
                // is not read at those indices.
                const bool stored = i >= 0 && i < count;
                const auto at = (size_t) (i + 1);
                EXPECT_EQ (left[at], stored ? (Sample) stereo[i][0] : untouched) << count << " frame " << i;
                EXPECT_EQ (right[at], stored && withRight ? (Sample) stereo[i][1] : untouched)
                    << count << " frame " << i;
                EXPECT_EQ (samples[at], stored ? (Sample) mono[i] : untouched) << count << " frame " << i;
            }
        }
    }
}
