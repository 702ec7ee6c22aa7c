#pragma once

#include "dsp/core/SampleBlock.h"

// Moving a sub-block between the host's channels (single or double precision) and the engine's
// frames. These run twice per sub-block on every instance, so they move four samples at a time.

// Fills the block's count frames from the host's channels, widened exactly, and zeroes the
// frames after them, as in a new block. A block holding a sample that is not finite or of
// magnitude 100000 or more is loaded as silence, as the engine would process it
// (dsp/core/BlockSanitiser.h): what these load is always sane, so the engine front need not look
// again. Left and right may be one channel.
template <typename Sample>
void loadFrames (StereoBlock& block, const Sample* left, const Sample* right) noexcept;

template <typename Sample>
void loadFrames (MonoBlock& block, const Sample* samples) noexcept;

// Writes the block's count frames to the host's channels, narrowed as a cast narrows (in the
// rounding and flushing mode in force). Right may be null: the right channel is then dropped.
template <typename Sample>
void storeFrames (const StereoBlock& block, Sample* left, Sample* right) noexcept;

template <typename Sample>
void storeFrames (const MonoBlock& block, Sample* samples) noexcept;
