#pragma once

// The coefficients and states of a run of stereo biquad sections held in registers for a pass:
// sections 2p and 2p + 1 in the halves of one 256-bit vector each, then one more section in a
// 128-bit vector when single is set. load() and store() only move data, so kernels with and
// without fused multiply-adds share them. Only functions built for AVX2 may use it.
#if defined(__x86_64__) || defined(__i386__)
#include "dsp/core/Avx2Target.h"
#include "dsp/core/Frame.h"
#include "dsp/core/LanesAvx2.h"

#include <immintrin.h>

template <int pairs, bool single>
struct SectionPairsAvx2
{
    static constexpr int slots = pairs > 0 ? pairs : 1;

    __m256d b0[slots], b1[slots], b2[slots], A1[slots], A2[slots];
    __m256d x1[slots], x2[slots], y1[slots], y2[slots];
    __m128d sb0 {}, sb1 {}, sb2 {}, sA1 {}, sA2 {}, sx1 {}, sx2 {}, sy1 {}, sy2 {};

    // coefficientsOf (i) has section i's b0, b1, b2, A1, A2; stateOf (i) its x1, x2, y1, y2.
    template <typename CoefficientsOf, typename StateOf>
    KZV_AVX2 void load (CoefficientsOf coefficientsOf, StateOf stateOf) noexcept
    {
        using lanesAvx2::halves;
        using lanesAvx2::join;

        for (int p = 0; p < pairs; ++p)
        {
            const auto& low = coefficientsOf (2 * p);
            const auto& high = coefficientsOf (2 * p + 1);
            const auto& lowState = stateOf (2 * p);
            const auto& highState = stateOf (2 * p + 1);
            b0[p] = halves (low.b0, high.b0);
            b1[p] = halves (low.b1, high.b1);
            b2[p] = halves (low.b2, high.b2);
            A1[p] = halves (low.A1, high.A1);
            A2[p] = halves (low.A2, high.A2);
            x1[p] = join (lowState.x1, highState.x1);
            x2[p] = join (lowState.x2, highState.x2);
            y1[p] = join (lowState.y1, highState.y1);
            y2[p] = join (lowState.y2, highState.y2);
        }

        if constexpr (single)
        {
            const auto& last = coefficientsOf (2 * pairs);
            const auto& lastState = stateOf (2 * pairs);
            sb0 = _mm_set1_pd (last.b0);
            sb1 = _mm_set1_pd (last.b1);
            sb2 = _mm_set1_pd (last.b2);
            sA1 = _mm_set1_pd (last.A1);
            sA2 = _mm_set1_pd (last.A2);
            sx1 = (__m128d) lastState.x1;
            sx2 = (__m128d) lastState.x2;
            sy1 = (__m128d) lastState.y1;
            sy2 = (__m128d) lastState.y2;
        }
    }

    template <typename StateOf>
    KZV_AVX2 void store (StateOf stateOf) const noexcept
    {
        using lanesAvx2::highHalf;
        using lanesAvx2::lowHalf;

        for (int p = 0; p < pairs; ++p)
        {
            auto& low = stateOf (2 * p);
            auto& high = stateOf (2 * p + 1);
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
            auto& last = stateOf (2 * pairs);
            last.x1 = (StereoFrame) sx1;
            last.x2 = (StereoFrame) sx2;
            last.y1 = (StereoFrame) sy1;
            last.y2 = (StereoFrame) sy2;
        }
    }
};
#endif
