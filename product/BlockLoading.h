#pragma once

#include "dsp/core/SampleBlock.h"

// Fills a sub-block's count frames from host channels of double or single precision (widened
// exactly). The engine front silences a sub-block with a sample that is not finite or has a
// magnitude of 100000 or more before anything reads it (dsp/core/BlockSanitiser.h), so the
// host's samples are taken as they come.
template <typename Sample>
void loadFrames (StereoBlock& block, const Sample* left, const Sample* right) noexcept
{
    for (int i = 0, n = block.usedFrames(); i < n; ++i)
        block[i] = StereoFrame { (double) left[i], (double) right[i] };
}

template <typename Sample>
void loadFrames (MonoBlock& block, const Sample* samples) noexcept
{
    for (int i = 0, n = block.usedFrames(); i < n; ++i)
        block[i] = (double) samples[i];
}
