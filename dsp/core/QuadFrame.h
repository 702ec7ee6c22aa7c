#pragma once

// Two stereo frames in one 256-bit vector, for functions built for AVX2 (KZV_AVX2). The
// functions have internal linkage, so no copy built here can stand in for code built for the
// baseline.
#if defined(__x86_64__) || defined(__i386__)
#include "dsp/core/Avx2Target.h"
#include "dsp/core/Frame.h"

#include <immintrin.h>

namespace
{
typedef double Quad __attribute__ ((vector_size (32)));

KZV_AVX2 Quad join (StereoFrame low, StereoFrame high) noexcept
{
    return (Quad) _mm256_insertf128_pd (_mm256_castpd128_pd256 ((__m128d) low), (__m128d) high, 1);
}

KZV_AVX2 StereoFrame lowHalf (Quad q) noexcept
{
    return (StereoFrame) _mm256_castpd256_pd128 ((__m256d) q);
}

KZV_AVX2 StereoFrame highHalf (Quad q) noexcept
{
    return (StereoFrame) _mm256_extractf128_pd ((__m256d) q, 1);
}
} // namespace
#endif
