#pragma once

#include "dsp/core/SampleBlock.h"

#include <cmath>
#include <cstdint>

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
#if defined(__SSE2__)
// All ones in a lane whose magnitude is below the limit, zero otherwise (NaN included): the test
// of isSaneSample() on two samples at once.
inline __m128d saneLanes (__m128d samples) noexcept
{
    const __m128d magnitude = _mm_and_pd (samples, _mm_castsi128_pd (_mm_set1_epi64x (INT64_MAX)));
    return _mm_cmplt_pd (magnitude, _mm_set1_pd (largestSaneSample));
}
#endif

// isSaneSample() over the first count samples, four at a time and without a branch per sample:
// this runs on every sub-block at several stages of the path. The samples are read in place.
inline bool allSane (const double* samples, int count) noexcept
{
    int i = 0;
    bool result = true;

#if defined(__SSE2__)
    __m128d sane = _mm_castsi128_pd (_mm_set1_epi32 (-1)), saneToo = sane;

    for (; i + 4 <= count; i += 4)
    {
        sane = _mm_and_pd (sane, saneLanes (_mm_loadu_pd (samples + i)));
        saneToo = _mm_and_pd (saneToo, saneLanes (_mm_loadu_pd (samples + i + 2)));
    }

    if (i + 2 <= count)
    {
        sane = _mm_and_pd (sane, saneLanes (_mm_loadu_pd (samples + i)));
        i += 2;
    }

    result = _mm_movemask_pd (_mm_and_pd (sane, saneToo)) == 0x3;
#endif

    for (; i < count; ++i)
        result = result && isSaneSample (samples[i]);

    return result;
}
} // namespace sanitiser_detail

// Zeroes all frames of the block when any of its frames in use is not sane; returns whether it did.
template <typename Frame>
bool silenceIfNotSane (SampleBlock<Frame>& block) noexcept
{
    constexpr int lanes = (int) (sizeof (Frame) / sizeof (double));

    if (sanitiser_detail::allSane (reinterpret_cast<const double*> (block.frames), block.usedFrames() * lanes))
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
