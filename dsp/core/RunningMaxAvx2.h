#pragma once

#include "dsp/core/Frame.h"

// Whole groups of eight stereo frames pushed with each push's maximum, as RunningMax's
// pushWithMaxima () pushes a group that has groups above it (see RunningMax.cpp), on 256-bit
// vectors: two frames per comparison, per fold and per store. Built for AVX2: call it only where
// kzv::dsp::cpuHasAvx2Fma () says so.
namespace runningMaxAvx2
{
// Pushes up to groups whole groups from entries on, group g taking frames 8g .. 8g + 7, writing
// their maxima and group maxima and folding each group maximum into lower, with the results of
// the 128-bit form bit for bit; later[g] folds the groups above group g. Stops before the first
// group whose new frames or entries hold a NaN, which it leaves untouched, and returns the number
// of groups pushed.
int pushWholeGroups (StereoFrame* entries, const StereoFrame* frames, StereoFrame* maxima, int groups,
                     const StereoFrame* later, StereoFrame* groupMaxima, StereoFrame& lower) noexcept;
} // namespace runningMaxAvx2
