#pragma once

#include "dsp/core/Frame.h"

// The stereo sliding symmetric dot product of long tap sets (see DotProduct.h) in 512-bit
// vectors, built for AVX-512F: call it only where kzv::dsp::cpuHasAvx512() says so. Each output
// sums its taps exactly as dotProductAvx2::slidingSymmetricAligned() does, so both give the same
// results bit for bit. Fills count outputs, count a multiple of 8.
namespace dotProductAvx512
{
void slidingSymmetric (const StereoFrame* window, const double* halfTaps, int tapCount, StereoFrame* out,
                       int count) noexcept;
} // namespace dotProductAvx512
