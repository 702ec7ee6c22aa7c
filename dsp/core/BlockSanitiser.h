#pragma once

#include "dsp/core/SampleBlock.h"

#include <cmath>
#include <cstdint>
#include <cstring>

// Audio that is not finite, or absurdly loud, would poison every recursive state it reaches for
// good. Such a block is replaced by silence as a whole, so processing recovers as soon as the
// input is sane again. The limit is far above any real signal (+100 dBFS).
inline constexpr double largestSaneSample = 100000.0;

inline bool isSaneSample (double sample) noexcept
{
    return std::abs (sample) < largestSaneSample; // false for NaN as well
}

inline bool isSaneFrame (MonoFrame frame) noexcept
{
    return isSaneSample (frame);
}
inline bool isSaneFrame (StereoFrame frame) noexcept
{
    return isSaneSample (frame[0]) && isSaneSample (frame[1]);
}

namespace sanitiser_detail
{
typedef std::int64_t LaneMask __attribute__ ((vector_size (16)));

// All ones in a lane whose magnitude is below the limit, zero otherwise (NaN included): the test
// of isSaneSample() on two samples at once.
inline LaneMask saneLanes (StereoFrame pair) noexcept
{
    const LaneMask magnitudeBits = (LaneMask) pair & LaneMask { INT64_MAX, INT64_MAX };
    return (StereoFrame) magnitudeBits < StereoFrame { largestSaneSample, largestSaneSample };
}

// isSaneFrame() over the first count samples, four at a time and without a branch per sample:
// this runs on every sub-block at several stages of the path.
inline bool allSane (const void* samples, int count) noexcept
{
    const auto* bytes = static_cast<const unsigned char*> (samples);
    LaneMask sane { -1, -1 }, saneToo { -1, -1 };
    int i = 0;

    for (; i + 4 <= count; i += 4)
    {
        StereoFrame pairs[2];
        std::memcpy (pairs, bytes + i * sizeof (double), sizeof (pairs));
        sane &= saneLanes (pairs[0]);
        saneToo &= saneLanes (pairs[1]);
    }

    if (i + 2 <= count)
    {
        StereoFrame pair;
        std::memcpy (&pair, bytes + i * sizeof (double), sizeof (pair));
        sane &= saneLanes (pair);
        i += 2;
    }

    sane &= saneToo;
    bool result = (sane[0] & sane[1]) != 0;

    if (i < count)
    {
        double last;
        std::memcpy (&last, bytes + i * sizeof (double), sizeof (last));
        result = result && isSaneSample (last);
    }

    return result;
}
} // namespace sanitiser_detail

// Zeroes all frames of the block when any of its frames in use is not sane; returns whether it did.
template <typename Frame>
bool silenceIfNotSane (SampleBlock<Frame>& block) noexcept
{
    constexpr int lanes = (int) (sizeof (Frame) / sizeof (double));

    if (sanitiser_detail::allSane (block.frames, block.usedFrames() * lanes))
        return false;

    for (auto& frame : block.frames)
        frame = Frame {};

    return true;
}

// A block and its side-chain block, which may be the block itself: the side chain takes the
// block's frame count, and each is silenced on its own when not sane.
template <typename Frame>
void silenceBlocksIfNotSane (SampleBlock<Frame>& block, SampleBlock<Frame>& sidechainBlock) noexcept
{
    block.count = block.usedFrames();
    silenceIfNotSane (block);

    if (&sidechainBlock != &block)
    {
        sidechainBlock.count = block.count;
        silenceIfNotSane (sidechainBlock);
    }
}
