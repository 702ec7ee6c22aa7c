#pragma once

#include "dsp/core/Frame.h"

// Sliding symmetric dot products (see DotProduct.h) in 512-bit vectors, built for AVX-512F: call
// them only where kzv::dsp::cpuHasAvx512() says so. Each output sums its taps exactly as the AVX2
// form does, so both give the same results bit for bit.
//
// The stereo form of long tap sets, as dotProductAvx2::slidingSymmetricAligned(); fills count
// outputs, count a multiple of 8.
namespace dotProductAvx512
{
void slidingSymmetric (const StereoFrame* window, const double* halfTaps, int tapCount, StereoFrame* out,
                       int count) noexcept;

// The mono sliding symmetric dot product of any tap set, with the results of
// dotProductAvx2::slidingSymmetric() bit for bit. Fills count outputs, count a multiple of 16.
void slidingSymmetric (const double* window, const double* halfTaps, int tapCount, double* out, int count) noexcept;
} // namespace dotProductAvx512
