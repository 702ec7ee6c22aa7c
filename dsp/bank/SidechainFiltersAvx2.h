#pragma once

#include "dsp/bank/SidechainPass.h"

// The pass built for AVX2: call it only where kzv::dsp::cpuHasAvx2Fma() says so. The taps run two
// stereo (or four mono) to the lanes of a 256-bit vector; the chain is split in two halves that
// share vectors, the second half a few frames behind the first. Every value is computed with the
// baseline's operations in the baseline's order, without fused multiply-adds, so the results are
// the same.
namespace sidechainFiltersAvx2
{
void run (const SidechainPass<StereoFrame>& pass) noexcept;
void run (const SidechainPass<MonoFrame>& pass) noexcept;
} // namespace sidechainFiltersAvx2
