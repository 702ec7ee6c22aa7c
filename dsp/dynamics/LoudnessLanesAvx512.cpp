#include "dsp/dynamics/LoudnessLanes.h"

// The stereo matcher's step of LoudnessLanesAvx2.cpp built where the processor has AVX-512: the
// same 256-bit operations with the 32 registers AVX-512VL gives them, where the detectors'
// sections and the gain smoother keep their states instead of spilling them to memory at every
// frame. This file is built without contraction into fused multiply-adds, so every lane rounds
// alike.
#if defined(__x86_64__) || defined(__i386__)
#include "dsp/core/Avx512Target.h"

#define KZV_LOUDNESS_TARGET KZV_AVX512VL
#include "dsp/dynamics/LoudnessQuads.h"

KZV_AVX512VL void matchLoudnessAvx512 (LoudnessLanes& lanes, const StereoFrame* dry, const StereoFrame* processed,
                                       int frames) noexcept
{
    matchStereoLoudness (lanes, dry, processed, frames);
}
#else
void matchLoudnessAvx512 (LoudnessLanes&, const StereoFrame*, const StereoFrame*, int) noexcept {}
#endif
