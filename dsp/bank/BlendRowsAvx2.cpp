#include "dsp/bank/BlendRowsAvx2.h"

#if defined(__x86_64__) || defined(__i386__)
#include "dsp/core/Avx2Target.h"

#include <immintrin.h>

namespace blendRowsAvx2
{
namespace
{
// The smaller of limit and r as std::min (r, limit) takes it: r unless limit < r.
KZV_AVX2 inline __m256d limited (__m256d r, double limit) noexcept
{
    const __m256d l = _mm256_set1_pd (limit);
    return _mm256_blendv_pd (r, l, _mm256_cmp_pd (l, r, _CMP_LT_OQ));
}

template <BlendKind kind>
KZV_AVX2 inline __m256d weightFor (__m256d g, const std::array<double, 6>& shelfRows) noexcept
{
    const __m256d one = _mm256_set1_pd (1.0);

    if constexpr (kind == BlendKind::none)
        return one;

    const __m256d r = _mm256_blendv_pd (_mm256_div_pd (one, g), g, _mm256_cmp_pd (g, one, _CMP_GE_OQ));

    if constexpr (kind == BlendKind::bell)
    {
        const auto& k = blendFits::bell;
        const __m256d c = limited (r, blendFits::bellLimit);
        __m256d acc = _mm256_mul_pd (c, _mm256_set1_pd (k[5]));

        for (int i = 4; i > 0; --i)
            acc = _mm256_mul_pd (c, _mm256_add_pd (_mm256_set1_pd (k[(size_t) i]), acc));

        return _mm256_add_pd (_mm256_set1_pd (k[0]), acc);
    }

    const __m256d e = limited (r, blendFits::shelfLimit);
    __m256d weight = _mm256_setzero_pd(), power = one;

    for (const double row : shelfRows)
    {
        weight = _mm256_add_pd (weight, _mm256_mul_pd (_mm256_set1_pd (row), power));
        power = _mm256_mul_pd (power, e);
    }

    return weight;
}

template <BlendKind kind>
KZV_AVX2 void blendAll (const double* gains, int count, const std::array<double, 6>& shelfRows, const double* a,
                        const double* b, double* const* rows) noexcept
{
    const __m256d one = _mm256_set1_pd (1.0);
    __m256d aRow[5], bRow[5];

    for (int i = 0; i < 5; ++i)
    {
        aRow[i] = _mm256_set1_pd (a[i]);
        bRow[i] = _mm256_set1_pd (b[i]);
    }

    int j = 0;

    for (; j + 4 <= count; j += 4)
    {
        const __m256d w = weightFor<kind> (_mm256_loadu_pd (gains + j), shelfRows);
        const __m256d v = _mm256_sub_pd (one, w);

        for (int i = 0; i < 5; ++i)
            _mm256_storeu_pd (rows[i] + j, _mm256_add_pd (_mm256_mul_pd (w, aRow[i]), _mm256_mul_pd (v, bRow[i])));
    }

    if (j == count)
        return;

    // The last one to three gains through masked loads and stores (the other lanes read as 0).
    const __m256i used = _mm256_cmpgt_epi64 (_mm256_set1_epi64x (count - j), _mm256_set_epi64x (3, 2, 1, 0));
    const __m256d w = weightFor<kind> (_mm256_maskload_pd (gains + j, used), shelfRows);
    const __m256d v = _mm256_sub_pd (one, w);

    for (int i = 0; i < 5; ++i)
        _mm256_maskstore_pd (rows[i] + j, used, _mm256_add_pd (_mm256_mul_pd (w, aRow[i]), _mm256_mul_pd (v, bRow[i])));
}
} // namespace

KZV_AVX2 void blend (const double* gains, int count, BlendKind kind, const std::array<double, 6>& shelfRows,
                     const double* a, const double* b, double* const* rows) noexcept
{
    if (kind == BlendKind::bell)
        blendAll<BlendKind::bell> (gains, count, shelfRows, a, b, rows);
    else if (kind == BlendKind::shelf)
        blendAll<BlendKind::shelf> (gains, count, shelfRows, a, b, rows);
    else
        blendAll<BlendKind::none> (gains, count, shelfRows, a, b, rows);
}
} // namespace blendRowsAvx2

#else

// Never called where cpuHasAvx2Fma() is false.
namespace blendRowsAvx2
{
void blend (const double*, int, BlendKind, const std::array<double, 6>&, const double*, const double*,
            double* const*) noexcept
{
}
} // namespace blendRowsAvx2

#endif
