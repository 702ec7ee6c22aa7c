#pragma once

#include "dsp/core/BlockSanitiser.h"
#include "dsp/core/SampleBlock.h"

// Fills a sub-block from host channels: the block's count frames, then, when any sample is not
// finite or has a magnitude of 100000 or more, the whole block becomes silence. Such input would
// poison the engine's recursive state for good; silencing it costs one sub-block.
inline void loadSanitised (StereoBlock& block, const double* left, const double* right) noexcept
{
    for (int i = 0, n = block.usedFrames(); i < n; ++i)
        block[i] = StereoFrame { left[i], right[i] };

    silenceIfNotSane (block);
}

inline void loadSanitised (MonoBlock& block, const double* samples) noexcept
{
    for (int i = 0, n = block.usedFrames(); i < n; ++i)
        block[i] = samples[i];

    silenceIfNotSane (block);
}
