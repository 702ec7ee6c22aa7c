#pragma once

#include "dsp/bank/ColourStage.h"

// The colour stage over stereo frames, built for AVX2 with FMA: call it only where
// kzv::dsp::cpuHasAvx2Fma() says so. It computes what ColourStage::processFrameByFrame computes
// and differs from it only by rounding.
namespace colourStageAvx2
{
// ColourStage::process on count frames in place, the stage's states moving on.
void process (ColourStage<StereoFrame>& stage, StereoFrame* frames, int count) noexcept;
} // namespace colourStageAvx2
