#include "dsp/core/DotProduct.h"

#if (defined(__x86_64__) || defined(__i386__)) && defined(__GNUC__)
 #include <immintrin.h>
 #define KZV_WIDE_VECTORS 1
#endif

using dotProductDetail::loadPair;

double dotProduct (const double* a, const double* b, int count) noexcept
{
    StereoFrame s0 {}, s1 {}, s2 {}, s3 {};

    for (int i = 0; i < count; i += 8)
    {
        s0 += loadPair (a + i) * loadPair (b + i);
        s1 += loadPair (a + i + 2) * loadPair (b + i + 2);
        s2 += loadPair (a + i + 4) * loadPair (b + i + 4);
        s3 += loadPair (a + i + 6) * loadPair (b + i + 6);
    }

    const StereoFrame sum = (s0 + s1) + (s2 + s3);
    return sum[0] + sum[1];
}

StereoFrame dotProductFrames (const StereoFrame* frames, const double* taps, int count) noexcept
{
    StereoFrame s0 {}, s1 {}, s2 {}, s3 {};

    for (int i = 0; i < count; i += 4)
    {
        s0 += taps[i] * frames[i];
        s1 += taps[i + 1] * frames[i + 1];
        s2 += taps[i + 2] * frames[i + 2];
        s3 += taps[i + 3] * frames[i + 3];
    }

    return (s0 + s1) + (s2 + s3);
}

namespace dotProductDetail
{
#if KZV_WIDE_VECTORS
namespace
{
// Frames k and k + 1 in the low and high half.
__attribute__ ((target ("avx"))) inline __m256d loadFramePair (const StereoFrame* frames) noexcept
{
    return _mm256_loadu_pd (reinterpret_cast<const double*> (frames));
}

// Frames k and k - 1 in the low and high half.
__attribute__ ((target ("avx"))) inline __m256d loadFramePairDownwards (const StereoFrame* frames) noexcept
{
    const __m256d upwards = loadFramePair (frames - 1);
    return _mm256_permute2f128_pd (upwards, upwards, 1);
}

__attribute__ ((target ("avx"))) inline StereoFrame lowHalf (__m256d v) noexcept
{
    return (StereoFrame) _mm256_castpd256_pd128 (v);
}

__attribute__ ((target ("avx"))) inline StereoFrame highHalf (__m256d v) noexcept
{
    return (StereoFrame) _mm256_extractf128_pd (v, 1);
}
} // namespace

__attribute__ ((target ("avx"))) StereoFrame symmetricSumWide (const StereoFrame* frames, const StereoFrame* halfTaps,
                                                               int count) noexcept
{
    const int half = count / 2;
    const StereoFrame* mirror = frames + count - 1;
    __m256d s01 = _mm256_setzero_pd(), s23 = _mm256_setzero_pd();
    int k = 0;

    for (; k + 4 <= half; k += 4)
    {
        const __m256d sum01 = _mm256_add_pd (loadFramePair (frames + k), loadFramePairDownwards (mirror - k));
        const __m256d sum23 = _mm256_add_pd (loadFramePair (frames + k + 2), loadFramePairDownwards (mirror - k - 2));
        s01 = _mm256_add_pd (s01, _mm256_mul_pd (loadFramePair (halfTaps + k), sum01));
        s23 = _mm256_add_pd (s23, _mm256_mul_pd (loadFramePair (halfTaps + k + 2), sum23));
    }

    StereoFrame s0 = lowHalf (s01);
    const StereoFrame s1 = highHalf (s01), s2 = lowHalf (s23), s3 = highHalf (s23);

    for (; k < half; ++k)
        s0 += halfTaps[k] * (frames[k] + mirror[-k]);

    return (s0 + s1) + (s2 + s3);
}
#else
StereoFrame symmetricSumWide (const StereoFrame* frames, const StereoFrame* halfTaps, int count) noexcept
{
    return symmetricSum (frames, halfTaps, count);
}
#endif
} // namespace dotProductDetail
