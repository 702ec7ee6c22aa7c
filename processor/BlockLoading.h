#pragma once

#include "dsp/core/SampleBlock.h"

// Fills a sub-block's count frames from host channels. The engine front silences a sub-block
// with a sample that is not finite or has a magnitude of 100000 or more before anything reads it
// (dsp/core/BlockSanitiser.h), so the host's samples are taken as they come.
inline void loadFrames (StereoBlock& block, const double* left, const double* right) noexcept
{
    for (int i = 0, n = block.usedFrames(); i < n; ++i)
        block[i] = StereoFrame { left[i], right[i] };
}

inline void loadFrames (MonoBlock& block, const double* samples) noexcept
{
    for (int i = 0, n = block.usedFrames(); i < n; ++i)
        block[i] = samples[i];
}
