#include "dsp/bank/BlendRowsAvx512.h"

#if defined(__x86_64__) || defined(__i386__)
#include "dsp/core/Avx512Target.h"

#include <immintrin.h>

namespace blendRowsAvx512
{
namespace
{
// The smaller of limit and r as std::min (r, limit) takes it: r unless limit < r.
KZV_AVX512 inline __m512d limited (__m512d r, double limit) noexcept
{
    const __m512d l = _mm512_set1_pd (limit);
    return _mm512_mask_blend_pd (_mm512_cmp_pd_mask (l, r, _CMP_LT_OQ), r, l);
}

template <BlendKind kind>
KZV_AVX512 inline __m512d weightFor (__m512d g, const std::array<double, 6>& shelfRows) noexcept
{
    const __m512d one = _mm512_set1_pd (1.0);

    if constexpr (kind == BlendKind::none)
        return one;

    const __m512d r = _mm512_mask_blend_pd (_mm512_cmp_pd_mask (g, one, _CMP_GE_OQ), _mm512_div_pd (one, g), g);

    if constexpr (kind == BlendKind::bell)
    {
        const auto& k = blendFits::bell;
        const __m512d c = limited (r, blendFits::bellLimit);
        __m512d acc = _mm512_mul_pd (c, _mm512_set1_pd (k[5]));

        for (int i = 4; i > 0; --i)
            acc = _mm512_mul_pd (c, _mm512_add_pd (_mm512_set1_pd (k[(size_t) i]), acc));

        return _mm512_add_pd (_mm512_set1_pd (k[0]), acc);
    }

    const __m512d e = limited (r, blendFits::shelfLimit);
    __m512d weight = _mm512_setzero_pd(), power = one;

    for (const double row : shelfRows)
    {
        weight = _mm512_add_pd (weight, _mm512_mul_pd (_mm512_set1_pd (row), power));
        power = _mm512_mul_pd (power, e);
    }

    return weight;
}

// The last one to seven gains through masked loads and stores (the other lanes read as 0).
template <BlendKind kind>
KZV_AVX512 void blendAll (const double* gains, int count, const std::array<double, 6>& shelfRows, const double* a,
                          const double* b, double* const* rows) noexcept
{
    const __m512d one = _mm512_set1_pd (1.0);
    __m512d aRow[5], bRow[5];

    for (int i = 0; i < 5; ++i)
    {
        aRow[i] = _mm512_set1_pd (a[i]);
        bRow[i] = _mm512_set1_pd (b[i]);
    }

    for (int j = 0; j < count; j += 8)
    {
        const auto used = (__mmask8) (count - j >= 8 ? 0xff : (1u << (count - j)) - 1u);
        const __m512d w = weightFor<kind> (_mm512_maskz_loadu_pd (used, gains + j), shelfRows);
        const __m512d v = _mm512_sub_pd (one, w);

        for (int i = 0; i < 5; ++i)
            _mm512_mask_storeu_pd (rows[i] + j, used,
                                   _mm512_add_pd (_mm512_mul_pd (w, aRow[i]), _mm512_mul_pd (v, bRow[i])));
    }
}
} // namespace

KZV_AVX512 void blend (const double* gains, int count, BlendKind kind, const std::array<double, 6>& shelfRows,
                       const double* a, const double* b, double* const* rows) noexcept
{
    if (kind == BlendKind::bell)
        blendAll<BlendKind::bell> (gains, count, shelfRows, a, b, rows);
    else if (kind == BlendKind::shelf)
        blendAll<BlendKind::shelf> (gains, count, shelfRows, a, b, rows);
    else
        blendAll<BlendKind::none> (gains, count, shelfRows, a, b, rows);
}
} // namespace blendRowsAvx512

#else

// Never called where cpuHasAvx512() is false.
namespace blendRowsAvx512
{
void blend (const double*, int, BlendKind, const std::array<double, 6>&, const double*, const double*,
            double* const*) noexcept
{
}
} // namespace blendRowsAvx512

#endif
