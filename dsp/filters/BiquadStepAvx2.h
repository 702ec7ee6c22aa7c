#pragma once

// A biquad section's step in BiquadSection's order, b0 u + b1 x1 + b2 x2 + A2 y2 + A1 y1 added
// left to right, on 256-bit and 128-bit lanes. Built for AVX2 without FMA, so that no multiply
// and add can fuse: every lane rounds as the baseline's section does. Only functions that are
// themselves built for AVX2 may call these.
#if defined(__x86_64__) || defined(__i386__)
#include "dsp/core/Avx2Target.h"

#include <immintrin.h>

namespace biquadStepAvx2
{
KZV_AVX2 inline __m256d sectionOutput (__m256d b0, __m256d b1, __m256d b2, __m256d A1, __m256d A2, __m256d u,
                                       __m256d x1, __m256d x2, __m256d y1, __m256d y2) noexcept
{
    const __m256d inputs =
        _mm256_add_pd (_mm256_add_pd (_mm256_mul_pd (b0, u), _mm256_mul_pd (b1, x1)), _mm256_mul_pd (b2, x2));
    return _mm256_add_pd (_mm256_add_pd (inputs, _mm256_mul_pd (A2, y2)), _mm256_mul_pd (A1, y1));
}

KZV_AVX2 inline __m128d sectionOutput (__m128d b0, __m128d b1, __m128d b2, __m128d A1, __m128d A2, __m128d u,
                                       __m128d x1, __m128d x2, __m128d y1, __m128d y2) noexcept
{
    const __m128d inputs = _mm_add_pd (_mm_add_pd (_mm_mul_pd (b0, u), _mm_mul_pd (b1, x1)), _mm_mul_pd (b2, x2));
    return _mm_add_pd (_mm_add_pd (inputs, _mm_mul_pd (A2, y2)), _mm_mul_pd (A1, y1));
}
} // namespace biquadStepAvx2
#endif
