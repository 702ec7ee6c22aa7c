#pragma once

// Moving frames and values in and out of 256-bit vectors, the low half holding the first. Data
// movement only, with no arithmetic, so kernels built with or without FMA share them. Built for
// AVX2; only functions that are themselves built for AVX2 may call these.
#if defined(__x86_64__) || defined(__i386__)
#include "dsp/core/Avx2Target.h"
#include "dsp/core/Frame.h"

#include <immintrin.h>

namespace lanesAvx2
{
KZV_AVX2 inline __m256d join (StereoFrame low, StereoFrame high) noexcept
{
    return _mm256_insertf128_pd (_mm256_castpd128_pd256 ((__m128d) low), (__m128d) high, 1);
}

// low in both lanes of the low half, high in both lanes of the high half.
KZV_AVX2 inline __m256d halves (double low, double high) noexcept
{
    return _mm256_set_pd (high, high, low, low);
}

KZV_AVX2 inline StereoFrame lowHalf (__m256d v) noexcept
{
    return (StereoFrame) _mm256_castpd256_pd128 (v);
}

KZV_AVX2 inline StereoFrame highHalf (__m256d v) noexcept
{
    return (StereoFrame) _mm256_extractf128_pd (v, 1);
}
} // namespace lanesAvx2
#endif
