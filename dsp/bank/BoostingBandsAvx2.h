#pragma once

// The "Musical" dynamic kernel's boosting bands over stereo frames, one frame at a time: each
// band's filter runs on its share (g - a) x and its output joins the frame's sum in band order,
// with the baseline's operations in its order (no multiply and add fuse), so that the sum is the
// baseline's bit for bit. Bands 2p and 2p + 1 run in the halves of one 256-bit vector, then one
// more band in a 128-bit vector when single is set; the states stay in registers between load()
// and store(). Built for AVX2: only functions that are themselves built for AVX2 may use it.
#if defined(__x86_64__) || defined(__i386__)
#include "dsp/core/Frame.h"
#include "dsp/core/LanesAvx2.h"
#include "dsp/filters/BiquadSection.h"
#include "dsp/filters/BiquadStepAvx2.h"

#include <immintrin.h>

template <int pairs, bool single>
struct BoostingBandsAvx2
{
    static constexpr int slots = pairs > 0 ? pairs : 1;

    __m256d b0[slots], b1[slots], b2[slots], A1[slots], A2[slots];
    __m256d x1[slots], x2[slots], y1[slots], y2[slots];
    __m128d sb0, sb1, sb2, sA1, sA2, sx1, sx2, sy1, sy2;
    BiquadSection<StereoFrame>* const* filters;

    __attribute__ ((target ("avx2"))) void load (BiquadSection<StereoFrame>* const* sections) noexcept
    {
        using lanesAvx2::halves;
        using lanesAvx2::join;
        filters = sections;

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

        if constexpr (single)
        {
            const BiquadSection<StereoFrame>& last = *filters[2 * pairs];
            sb0 = _mm_set1_pd (last.b0);
            sb1 = _mm_set1_pd (last.b1);
            sb2 = _mm_set1_pd (last.b2);
            sA1 = _mm_set1_pd (last.A1);
            sA2 = _mm_set1_pd (last.A2);
            sx1 = (__m128d) last.x1;
            sx2 = (__m128d) last.x2;
            sy1 = (__m128d) last.y1;
            sy2 = (__m128d) last.y2;
        }
    }

    // acc plus every band's output at frame k, added in band order.
    __attribute__ ((target ("avx2"))) __m128d add (__m128d acc, const StereoFrame* x, const StereoFrame* a,
                                                   const StereoFrame* const* gains, int k) noexcept
    {
        using biquadStepAvx2::sectionOutput;

        if constexpr (pairs > 0)
        {
            const __m256d input = _mm256_broadcast_pd (reinterpret_cast<const __m128d*> (x + k));
            const __m256d wide = _mm256_broadcast_pd (reinterpret_cast<const __m128d*> (a + k));

            for (int p = 0; p < pairs; ++p)
            {
                const __m256d g = lanesAvx2::join (gains[2 * p][k], gains[2 * p + 1][k]);
                const __m256d u = _mm256_mul_pd (_mm256_sub_pd (g, wide), input);
                const __m256d out = sectionOutput (b0[p], b1[p], b2[p], A1[p], A2[p], u, x1[p], x2[p], y1[p], y2[p]);
                x2[p] = x1[p];
                x1[p] = u;
                y2[p] = y1[p];
                y1[p] = out;
                acc = _mm_add_pd (_mm_add_pd (acc, _mm256_castpd256_pd128 (out)), _mm256_extractf128_pd (out, 1));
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

        return acc;
    }

    __attribute__ ((target ("avx2"))) void store() const noexcept
    {
        using lanesAvx2::highHalf;
        using lanesAvx2::lowHalf;

        for (int p = 0; p < pairs; ++p)
        {
            BiquadSection<StereoFrame>& low = *filters[2 * p];
            BiquadSection<StereoFrame>& high = *filters[2 * p + 1];
            low.x1 = lowHalf (x1[p]);
            low.x2 = lowHalf (x2[p]);
            low.y1 = lowHalf (y1[p]);
            low.y2 = lowHalf (y2[p]);
            high.x1 = highHalf (x1[p]);
            high.x2 = highHalf (x2[p]);
            high.y1 = highHalf (y1[p]);
            high.y2 = highHalf (y2[p]);
        }

        if constexpr (single)
        {
            BiquadSection<StereoFrame>& last = *filters[2 * pairs];
            last.x1 = (StereoFrame) sx1;
            last.x2 = (StereoFrame) sx2;
            last.y1 = (StereoFrame) sy1;
            last.y2 = (StereoFrame) sy2;
        }
    }
};
#endif
