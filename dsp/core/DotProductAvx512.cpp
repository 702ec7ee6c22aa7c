#include "dsp/core/DotProductAvx512.h"

#if defined(__x86_64__) || defined(__i386__)
#include "dsp/core/Avx512Target.h"

#include <immintrin.h>

namespace dotProductAvx512
{
namespace
{
// The four frames from frame k of base upward.
KZV_AVX512 inline __m512d framesAt (const StereoFrame* base, int k) noexcept
{
    return _mm512_loadu_pd (reinterpret_cast<const double*> (base + k));
}

// The lanes in reverse order: the mono form's lanes run from the highest window down.
KZV_AVX512 inline __m512d reversed (__m512d v) noexcept
{
    return __builtin_shufflevector (v, v, 7, 6, 5, 4, 3, 2, 1, 0);
}
} // namespace

// Eight outputs per pass. A load at window w + k holds frame k of w and of the three windows
// above it, so that one vector (a) carries four neighbouring outputs and a second (b, four
// windows lower) the next four. b's data at k is a's at k - 4 and b's mirror data at k is a's at
// k + 4: each load serves both vectors, a mirror load four steps early. Taps k mod 4 add into
// four sums per vector, in order, and the sums add up pairwise, as in the AVX2 form.
KZV_AVX512 void slidingSymmetric (const StereoFrame* window, const double* halfTaps, int tapCount, StereoFrame* out,
                                  int count) noexcept
{
    const int half = tapCount / 2;
    const int top = tapCount - 1;

    for (int j = 0; j < count; j += 8)
    {
        // Outputs j + 3 .. j in a's lanes 0 .. 3; j + 7 .. j + 4 in b's.
        const StereoFrame* a = window - j - 3;
        __m512d sumA[4], sumB[4], earlier[4], current[4];

        for (int m = 0; m < 4; ++m)
        {
            sumA[m] = sumB[m] = _mm512_setzero_pd();
            earlier[m] = framesAt (a, m - 4);   // a's data at k - 4 + m
            current[m] = framesAt (a, top - m); // a's mirror data at k + m
        }

        int k = 0;

        for (; k + 4 <= half; k += 4)
        {
            for (int m = 0; m < 4; ++m)
            {
                const __m512d tap = _mm512_set1_pd (halfTaps[k + m]);
                const __m512d data = framesAt (a, k + m);
                const __m512d ahead = framesAt (a, top - (k + 4 + m));
                sumA[m] = _mm512_fmadd_pd (tap, _mm512_add_pd (data, current[m]), sumA[m]);
                sumB[m] = _mm512_fmadd_pd (tap, _mm512_add_pd (earlier[m], ahead), sumB[m]);
                earlier[m] = data;
                current[m] = ahead;
            }
        }

        // The last taps alternately into the first two sums, as the AVX2 form adds them.
        for (int m = 0; k < half; ++k, m = 1 - m)
        {
            const __m512d tap = _mm512_set1_pd (halfTaps[k]);
            sumA[m] = _mm512_fmadd_pd (tap, _mm512_add_pd (framesAt (a, k), framesAt (a, top - k)), sumA[m]);
            sumB[m] = _mm512_fmadd_pd (tap, _mm512_add_pd (framesAt (a, k - 4), framesAt (a, top - (k + 4))), sumB[m]);
        }

        const __m512d totalA = _mm512_add_pd (_mm512_add_pd (sumA[0], sumA[1]), _mm512_add_pd (sumA[2], sumA[3]));
        const __m512d totalB = _mm512_add_pd (_mm512_add_pd (sumB[0], sumB[1]), _mm512_add_pd (sumB[2], sumB[3]));

        alignas (64) StereoFrame lanesA[4], lanesB[4];
        _mm512_store_pd (reinterpret_cast<double*> (lanesA), totalA);
        _mm512_store_pd (reinterpret_cast<double*> (lanesB), totalB);

        for (int lane = 0; lane < 4; ++lane)
        {
            out[j + 3 - lane] = lanesA[lane];
            out[j + 7 - lane] = lanesB[lane];
        }
    }
}

// The mono form: sixteen outputs per pass. A load of eight values at window w + k holds value k of
// w and of the seven windows above it, so that one vector (a) carries eight neighbouring outputs
// and a second (b, eight windows lower) the next eight. b's data at k is a's at k - 8 and b's
// mirror data at k is a's at k + 8: each load serves both vectors, a mirror load eight steps
// early. Taps of even and odd k add into two sums per vector, in order, which add up at the end,
// as in the AVX2 form.
KZV_AVX512 void slidingSymmetric (const double* window, const double* halfTaps, int tapCount, double* out,
                                  int count) noexcept
{
    const int half = tapCount / 2;

    for (int j = 0; j < count; j += 16)
    {
        const double* a = window - j - 7;
        const double* mirror = a + tapCount - 1;
        __m512d sumA[2] = { _mm512_setzero_pd(), _mm512_setzero_pd() };
        __m512d sumB[2] = { _mm512_setzero_pd(), _mm512_setzero_pd() };
        __m512d earlier[8], current[8]; // a's data at k - 8 .. k - 1 and mirror data at k .. k + 7

        for (int i = 0; i < 8; ++i)
        {
            earlier[i] = _mm512_loadu_pd (a + i - 8);
            current[i] = _mm512_loadu_pd (mirror - i);
        }

        int k = 0;

        for (; k + 8 <= half; k += 8)
        {
            for (int i = 0; i < 8; ++i)
            {
                const __m512d tap = _mm512_set1_pd (halfTaps[k + i]);
                const __m512d data = _mm512_loadu_pd (a + k + i);
                const __m512d ahead = _mm512_loadu_pd (mirror - (k + i + 8));
                sumA[i % 2] = _mm512_fmadd_pd (tap, _mm512_add_pd (data, current[i]), sumA[i % 2]);
                sumB[i % 2] = _mm512_fmadd_pd (tap, _mm512_add_pd (earlier[i], ahead), sumB[i % 2]);
                earlier[i] = data;
                current[i] = ahead;
            }
        }

        for (int i = 0; k + i < half; ++i)
        {
            const __m512d tap = _mm512_set1_pd (halfTaps[k + i]);
            const __m512d data = _mm512_loadu_pd (a + k + i);
            const __m512d ahead = _mm512_loadu_pd (mirror - (k + i + 8));
            sumA[i % 2] = _mm512_fmadd_pd (tap, _mm512_add_pd (data, current[i]), sumA[i % 2]);
            sumB[i % 2] = _mm512_fmadd_pd (tap, _mm512_add_pd (earlier[i], ahead), sumB[i % 2]);
        }

        _mm512_storeu_pd (out + j, reversed (_mm512_add_pd (sumA[0], sumA[1])));
        _mm512_storeu_pd (out + j + 8, reversed (_mm512_add_pd (sumB[0], sumB[1])));
    }
}
} // namespace dotProductAvx512
#else
namespace dotProductAvx512
{
void slidingSymmetric (const StereoFrame*, const double*, int, StereoFrame*, int) noexcept {}

void slidingSymmetric (const double*, const double*, int, double*, int) noexcept {}
} // namespace dotProductAvx512
#endif
