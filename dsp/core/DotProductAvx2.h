#pragma once

#include "dsp/core/Frame.h"

// The wide kernels of the sliding symmetric dot products (see DotProduct.h), built for AVX2 with
// FMA: call them only where the processor runs those. Each fills count outputs, count a multiple
// of 4 (stereo) or 8 (mono). The aligned stereo form reads its frames from two copies of the same
// frames whose addresses differ by 16 bytes modulo 32 (see DotProduct.h).
namespace dotProductAvx2
{
void slidingSymmetric (const StereoFrame* window, const double* halfTaps, int tapCount, StereoFrame* out,
                       int count) noexcept;
void slidingSymmetricAligned (const StereoFrame* window, const StereoFrame* shiftedWindow, const double* halfTaps,
                              int tapCount, StereoFrame* out, int count) noexcept;
void slidingSymmetric (const double* window, const double* halfTaps, int tapCount, double* out, int count) noexcept;
} // namespace dotProductAvx2
