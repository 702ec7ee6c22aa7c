#pragma once

#include "dsp/core/Frame.h"
#include "dsp/filters/BiquadSection.h"

// The "Musical" dynamic kernel's boosting bands over stereo frames, built for AVX2: call it only
// where kzv::dsp::cpuHasAvx2Fma() says so. It gives the baseline's results bit for bit.
namespace musicalBoostsAvx2
{
// For each of count bands (at most 6) in turn, y[k] += the band's filter run on its share
// (gains[j][k] - a[k]) x[k], frame by frame; the filters' states move on. Two bands and both
// channels run as the four lanes of one vector, with the baseline's operations in its order.
void addShares (const StereoFrame* x, const StereoFrame* a, StereoFrame* y, int n,
                BiquadSection<StereoFrame>* const* filters, const StereoFrame* const* gains, int count) noexcept;
} // namespace musicalBoostsAvx2
