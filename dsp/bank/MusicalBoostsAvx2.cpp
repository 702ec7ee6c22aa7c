#include "dsp/bank/MusicalBoostsAvx2.h"

#if defined(__x86_64__) || defined(__i386__)
#include "dsp/filters/BiquadStepAvx2.h"

#include "dsp/core/LanesAvx2.h"

#include <immintrin.h>

// AVX2 without FMA, so that no multiply and add can fuse and round differently from the
// baseline. Only these functions are built for AVX2 (the file is not), so no inline helper
// outside them can carry AVX2 instructions into baseline code.
#define KZV_AVX2 __attribute__ ((target ("avx2")))

namespace musicalBoostsAvx2
{
namespace
{
using lanesAvx2::halves;
using lanesAvx2::highHalf;
using lanesAvx2::join;
using lanesAvx2::lowHalf;

using biquadStepAvx2::sectionOutput;

// pairs bands two at a time in 256-bit vectors (band 2p in the low half), then one more band in a
// 128-bit vector when single is set. Every state stays in a register for the pass; the shares
// join y in band order, as the baseline's passes one band after another add them.
template <int pairs, bool single>
KZV_AVX2 void shares (const StereoFrame* x, const StereoFrame* a, StereoFrame* y, int n,
                      BiquadSection<StereoFrame>* const* filters, const StereoFrame* const* gains) noexcept
{
    constexpr int slots = pairs > 0 ? pairs : 1;
    __m256d b0[slots], b1[slots], b2[slots], A1[slots], A2[slots];
    __m256d x1[slots], x2[slots], y1[slots], y2[slots];

    for (int p = 0; p < pairs; ++p)
    {
        const BiquadSection<StereoFrame>& low = *filters[2 * p];
        const BiquadSection<StereoFrame>& high = *filters[2 * p + 1];
        b0[p] = halves (low.b0, high.b0);
        b1[p] = halves (low.b1, high.b1);
        b2[p] = halves (low.b2, high.b2);
        A1[p] = halves (low.A1, high.A1);
        A2[p] = halves (low.A2, high.A2);
        x1[p] = join (low.x1, high.x1);
        x2[p] = join (low.x2, high.x2);
        y1[p] = join (low.y1, high.y1);
        y2[p] = join (low.y2, high.y2);
    }

    BiquadSection<StereoFrame>* last = single ? filters[2 * pairs] : nullptr;
    __m128d sb0 {}, sb1 {}, sb2 {}, sA1 {}, sA2 {}, sx1 {}, sx2 {}, sy1 {}, sy2 {};

    if constexpr (single)
    {
        sb0 = _mm_set1_pd (last->b0);
        sb1 = _mm_set1_pd (last->b1);
        sb2 = _mm_set1_pd (last->b2);
        sA1 = _mm_set1_pd (last->A1);
        sA2 = _mm_set1_pd (last->A2);
        sx1 = (__m128d) last->x1;
        sx2 = (__m128d) last->x2;
        sy1 = (__m128d) last->y1;
        sy2 = (__m128d) last->y2;
    }

    for (int k = 0; k < n; ++k)
    {
        __m128d acc = (__m128d) y[k];

        if constexpr (pairs > 0)
        {
            const __m256d input = _mm256_broadcast_pd (reinterpret_cast<const __m128d*> (x + k));
            const __m256d wide = _mm256_broadcast_pd (reinterpret_cast<const __m128d*> (a + k));

            for (int p = 0; p < pairs; ++p)
            {
                const __m256d g = join (gains[2 * p][k], gains[2 * p + 1][k]);
                const __m256d u = _mm256_mul_pd (_mm256_sub_pd (g, wide), input);
                const __m256d out = sectionOutput (b0[p], b1[p], b2[p], A1[p], A2[p], u, x1[p], x2[p], y1[p], y2[p]);
                x2[p] = x1[p];
                x1[p] = u;
                y2[p] = y1[p];
                y1[p] = out;
                acc = _mm_add_pd (_mm_add_pd (acc, lowHalf (out)), highHalf (out));
            }
        }

        if constexpr (single)
        {
            const __m128d u = _mm_mul_pd (_mm_sub_pd ((__m128d) gains[2 * pairs][k], (__m128d) a[k]), (__m128d) x[k]);
            const __m128d out = sectionOutput (sb0, sb1, sb2, sA1, sA2, u, sx1, sx2, sy1, sy2);
            sx2 = sx1;
            sx1 = u;
            sy2 = sy1;
            sy1 = out;
            acc = _mm_add_pd (acc, out);
        }

        y[k] = (StereoFrame) acc;
    }

    for (int p = 0; p < pairs; ++p)
    {
        BiquadSection<StereoFrame>& low = *filters[2 * p];
        BiquadSection<StereoFrame>& high = *filters[2 * p + 1];
        low.x1 = (StereoFrame) lowHalf (x1[p]);
        low.x2 = (StereoFrame) lowHalf (x2[p]);
        low.y1 = (StereoFrame) lowHalf (y1[p]);
        low.y2 = (StereoFrame) lowHalf (y2[p]);
        high.x1 = (StereoFrame) highHalf (x1[p]);
        high.x2 = (StereoFrame) highHalf (x2[p]);
        high.y1 = (StereoFrame) highHalf (y1[p]);
        high.y2 = (StereoFrame) highHalf (y2[p]);
    }

    if constexpr (single)
    {
        last->x1 = (StereoFrame) sx1;
        last->x2 = (StereoFrame) sx2;
        last->y1 = (StereoFrame) sy1;
        last->y2 = (StereoFrame) sy2;
    }
}
} // namespace

void addShares (const StereoFrame* x, const StereoFrame* a, StereoFrame* y, int n,
                BiquadSection<StereoFrame>* const* filters, const StereoFrame* const* gains, int count) noexcept
{
    switch (count)
    {
        case 1:
            shares<0, true> (x, a, y, n, filters, gains);
            break;
        case 2:
            shares<1, false> (x, a, y, n, filters, gains);
            break;
        case 3:
            shares<1, true> (x, a, y, n, filters, gains);
            break;
        case 4:
            shares<2, false> (x, a, y, n, filters, gains);
            break;
        case 5:
            shares<2, true> (x, a, y, n, filters, gains);
            break;
        case 6:
            shares<3, false> (x, a, y, n, filters, gains);
            break;
        default:
            break;
    }
}
} // namespace musicalBoostsAvx2
#else
namespace musicalBoostsAvx2
{
void addShares (const StereoFrame*, const StereoFrame*, StereoFrame*, int, BiquadSection<StereoFrame>* const*,
                const StereoFrame* const*, int) noexcept
{
}
} // namespace musicalBoostsAvx2
#endif
