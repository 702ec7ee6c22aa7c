#pragma once

// The "Musical" dynamic kernel's boosting bands over stereo frames, one frame at a time: each
// band's filter runs on its share (g - a) x and its output joins the frame's sum in band order,
// with the baseline's operations in its order (no multiply and add fuse), so that the sum is the
// baseline's bit for bit. Bands 2p and 2p + 1 run in the halves of one 256-bit vector, then one
// more band in a 128-bit vector when single is set; the states stay in registers between load()
// and store(). Built for AVX2: only functions that are themselves built for AVX2 may use it.
#if defined(__x86_64__) || defined(__i386__)
#include "dsp/core/Avx2Target.h"
#include "dsp/core/Frame.h"
#include "dsp/core/LanesAvx2.h"
#include "dsp/filters/BiquadSection.h"
#include "dsp/filters/BiquadStepAvx2.h"
#include "dsp/filters/SectionPairsAvx2.h"

#include <immintrin.h>

template <int pairs, bool single>
struct BoostingBandsAvx2
{
    SectionPairsAvx2<pairs, single> s;
    BiquadSection<StereoFrame>* const* filters;

    KZV_AVX2 void load (BiquadSection<StereoFrame>* const* sections) noexcept
    {
        filters = sections;
        s.load (section(), section());
    }

    // acc plus every band's output at frame k, added in band order.
    KZV_AVX2 __m128d add (__m128d acc, const StereoFrame* x, const StereoFrame* a, const StereoFrame* const* gains,
                          int k) noexcept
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
                const __m256d out =
                    sectionOutput (s.b0[p], s.b1[p], s.b2[p], s.A1[p], s.A2[p], u, s.x1[p], s.x2[p], s.y1[p], s.y2[p]);
                s.x2[p] = s.x1[p];
                s.x1[p] = u;
                s.y2[p] = s.y1[p];
                s.y1[p] = out;
                acc = _mm_add_pd (_mm_add_pd (acc, _mm256_castpd256_pd128 (out)), _mm256_extractf128_pd (out, 1));
            }
        }

        if constexpr (single)
        {
            const __m128d u = _mm_mul_pd (_mm_sub_pd ((__m128d) gains[2 * pairs][k], (__m128d) a[k]), (__m128d) x[k]);
            const __m128d out = sectionOutput (s.sb0, s.sb1, s.sb2, s.sA1, s.sA2, u, s.sx1, s.sx2, s.sy1, s.sy2);
            s.sx2 = s.sx1;
            s.sx1 = u;
            s.sy2 = s.sy1;
            s.sy1 = out;
            acc = _mm_add_pd (acc, out);
        }

        return acc;
    }

    KZV_AVX2 void store() const noexcept { s.store (section()); }

private:
    // Each section carries its coefficients and its state.
    auto section() const noexcept
    {
        return [sections = filters] (int i) -> BiquadSection<StereoFrame>& { return *sections[i]; };
    }
};
#endif
