#pragma once

#include "dsp/filters/BiquadSection.h"

// The sections of a cascade run over a block in place, built for AVX2 with FMA: call it only
// where kzv::dsp::cpuHasAvx2Fma() says so. Two neighbouring sections share one vector (a 256-bit
// one for stereo frames, the two lanes of a 128-bit one for mono frames), the second a few frames
// behind the first, so that two recursions advance per step. Every section computes each frame
// with the same operations whatever the block lengths, so a different split of the signal into
// blocks changes nothing.
namespace biquadCascadeAvx2
{
void process (BiquadSection<StereoFrame>* sections, int count, StereoFrame* frames, int n) noexcept;
void process (BiquadSection<MonoFrame>* sections, int count, double* frames, int n) noexcept;
} // namespace biquadCascadeAvx2
