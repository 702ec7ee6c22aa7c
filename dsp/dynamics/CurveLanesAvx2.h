#pragma once

// What the curves' AVX2 block forms share: arithmetic on four lanes and the loops over a block.
// Include only in files whose functions are built for AVX2 (KZV_AVX2), and call only where
// kzv::dsp::cpuHasAvx2Fma() says so.
#include "dsp/core/Avx2Target.h"

#include <immintrin.h>

namespace curveLanesAvx2
{
KZV_AVX2 inline __m256d below (__m256d a, double limit) noexcept
{
    return _mm256_cmp_pd (a, _mm256_set1_pd (limit), _CMP_LT_OQ);
}

KZV_AVX2 inline __m256d add (__m256d x, __m256d y) noexcept
{
    return _mm256_add_pd (x, y);
}

KZV_AVX2 inline __m256d sub (__m256d x, __m256d y) noexcept
{
    return _mm256_sub_pd (x, y);
}

KZV_AVX2 inline __m256d mul (__m256d x, __m256d y) noexcept
{
    return _mm256_mul_pd (x, y);
}

KZV_AVX2 inline __m256d div (__m256d x, __m256d y) noexcept
{
    return _mm256_div_pd (x, y);
}

KZV_AVX2 inline __m256d all (double value) noexcept
{
    return _mm256_set1_pd (value);
}

// g where mask is clear, piece where it is set.
KZV_AVX2 inline __m256d take (__m256d g, __m256d piece, __m256d mask) noexcept
{
    return _mm256_blendv_pd (g, piece, mask);
}

// The lanes set in mask, as bits.
KZV_AVX2 inline int bitsOf (__m256d mask) noexcept
{
    return _mm256_movemask_pd (mask);
}

// For a block of levels, gains[j] = pieces (levels[j] x inverseThreshold), four lanes at a time:
// pieces (a, used) gives the curve at the lanes of a, used (as bits) telling the lanes that count.
template <typename Pieces>
KZV_AVX2 void gainsOf (const Pieces& pieces, const double* levels, int count, double inverseThreshold,
                       double* gains) noexcept
{
    const __m256d scale = all (inverseThreshold);
    int j = 0;

    for (; j + 4 <= count; j += 4)
        _mm256_storeu_pd (gains + j, pieces (mul (_mm256_loadu_pd (levels + j), scale), 15));

    if (j == count)
        return;

    // The last one to three levels through masked loads and stores (the other lanes read as 0).
    const __m256i used = _mm256_cmpgt_epi64 (_mm256_set1_epi64x (count - j), _mm256_set_epi64x (3, 2, 1, 0));
    const __m256d a = mul (_mm256_maskload_pd (levels + j, used), scale);
    _mm256_maskstore_pd (gains + j, used, pieces (a, bitsOf (_mm256_castsi256_pd (used))));
}

// The same for count stereo frames, four at a time: the left lanes in one register and the right
// lanes in another, so that the four lanes of a register, following one channel's level, usually
// share a piece.
template <typename Pieces>
KZV_AVX2 void stereoGainsOf (const Pieces& pieces, const double* levels, int frames, double inverseThreshold,
                             double* gains) noexcept
{
    const __m256d scale = all (inverseThreshold);
    int i = 0;

    for (; i + 4 <= frames; i += 4)
    {
        // {L0 R0 L1 R1} and {L2 R2 L3 R3} into {L0 L2 L1 L3} and {R0 R2 R1 R3}, and back.
        const __m256d first = mul (_mm256_loadu_pd (levels + 2 * i), scale);
        const __m256d second = mul (_mm256_loadu_pd (levels + 2 * i + 4), scale);
        const __m256d left = pieces (_mm256_unpacklo_pd (first, second), 15);
        const __m256d right = pieces (_mm256_unpackhi_pd (first, second), 15);
        _mm256_storeu_pd (gains + 2 * i, _mm256_unpacklo_pd (left, right));
        _mm256_storeu_pd (gains + 2 * i + 4, _mm256_unpackhi_pd (left, right));
    }

    gainsOf (pieces, levels + 2 * i, 2 * (frames - i), inverseThreshold, gains + 2 * i);
}

template <typename Pieces>
KZV_AVX2 void gainsOf (const Pieces& pieces, const double* levels, int count, bool stereo, double inverseThreshold,
                       double* gains) noexcept
{
    if (stereo)
        stereoGainsOf (pieces, levels, count, inverseThreshold, gains);
    else
        gainsOf (pieces, levels, count, inverseThreshold, gains);
}
} // namespace curveLanesAvx2
