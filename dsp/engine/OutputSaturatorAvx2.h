#pragma once

#include "dsp/engine/OutputSaturator.h"

// The output saturator over stereo frames, built for AVX2 with FMA: call it only where
// kzv::dsp::cpuHasAvx2Fma() says so. It computes what OutputSaturator::processLanesBaseline
// computes and differs from it only by rounding.
namespace outputSaturatorAvx2
{
// OutputSaturator::processLanes on count frames in place.
void processLanes (OutputSaturator& left, OutputSaturator& right, StereoFrame* frames, int count) noexcept;
} // namespace outputSaturatorAvx2
