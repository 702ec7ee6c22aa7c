#pragma once

#include "dsp/core/Frame.h"
#include "dsp/filters/BiquadSection.h"

// The "Musical" dynamic kernel's feedback loop over stereo frames where every band in it cuts in
// both lanes throughout the block, built for AVX2 with FMA: call it only where
// kzv::dsp::cpuHasAvx2Fma() says so. It computes what the baseline's loop computes and differs
// from it only by rounding.
namespace musicalLoopAvx2
{
// The boosting bands' shares join acc first, frame by frame and in band order (as
// musicalBoostsAvx2::addShares adds them, bit for bit; acc holds a x on entry): boostingCount
// bands with gains given per frame. Then y = (acc - H) / (1 + C) frame by frame over count looped
// bands (1 to 6), in place, H the looped bands' histories and C the sum of their factors c times
// b0 (c given per frame in factors); each looped band is then fed c y. Two bands and both channels
// run as the four lanes of one vector; the boosting bands run in the same pass, so that their
// recursions and the loop's overlap.
void solve (const StereoFrame* x, const StereoFrame* a, StereoFrame* acc, int n,
            BiquadSection<StereoFrame>* const* boostingFilters, const StereoFrame* const* boostingGains,
            int boostingCount, BiquadSection<StereoFrame>* const* filters, const StereoFrame* const* factors,
            int count) noexcept;
} // namespace musicalLoopAvx2
