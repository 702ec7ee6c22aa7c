#pragma once

#include "dsp/core/SampleBlock.h"

#include <cmath>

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

// Zeroes all frames of the block when any of its frames in use is not sane; returns whether it did.
template <typename Frame>
bool silenceIfNotSane (SampleBlock<Frame>& block) noexcept
{
    for (int i = 0, n = block.usedFrames(); i < n; ++i)
    {
        if (! isSaneFrame (block[i]))
        {
            for (auto& frame : block.frames)
                frame = Frame {};

            return true;
        }
    }

    return false;
}
