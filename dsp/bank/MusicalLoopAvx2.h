#pragma once

#include "dsp/core/Frame.h"
#include "dsp/filters/BiquadSection.h"

// The "Musical" dynamic kernel's feedback loop over stereo frames where every band in it cuts in
// both lanes throughout the block, built for AVX2 with FMA: call it only where
// kzv::dsp::cpuHasAvx2Fma() says so. It computes what the baseline's loop computes and differs
// from it only by rounding.
namespace musicalLoopAvx2
{
// y = (acc - H) / (1 + C) frame by frame over count bands (1 to 6), in place, H the bands'
// histories and C the sum of their factors c times b0 (c given per frame in factors); each band
// is then fed c y. Two bands and both channels run as the four lanes of one vector.
void solve (StereoFrame* acc, int n, BiquadSection<StereoFrame>* const* filters, const StereoFrame* const* factors,
            int count) noexcept;
} // namespace musicalLoopAvx2
