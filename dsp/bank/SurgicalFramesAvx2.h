#pragma once

#include "dsp/bank/SurgicalFrames.h"

// The "Surgical" dynamic frame loop over stereo frames built for AVX2 without FMA: the same
// arithmetic as the baseline's, bit for bit, with the wider instruction set's three-operand forms.
// Call it only where kzv::dsp::cpuHasAvx2Fma() says so.
namespace surgicalFramesAvx2
{
void run (const SurgicalFrames<StereoFrame>& frames) noexcept;
} // namespace surgicalFramesAvx2
