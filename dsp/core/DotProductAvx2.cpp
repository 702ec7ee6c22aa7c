#include "dsp/core/DotProductAvx2.h"

#if defined(__x86_64__) || defined(__i386__)
#include "dsp/core/Avx2Target.h"

#include <cstdint>
#include <immintrin.h>

namespace dotProductAvx2
{
namespace
{
// Keeps a loaded vector in a register: without it GCC reads a load that serves two sums again as
// a memory operand of each, which costs more in loads than the sharing saves.
KZV_AVX2_FMA inline __m256d held (__m256d value) noexcept
{
    asm("" : "+x"(value));
    return value;
}

// The two frames from frame k of base upward, base + k on 32 bytes.
KZV_AVX2_FMA inline __m256d framesAt (const StereoFrame* base, int k) noexcept
{
    return held (_mm256_load_pd (reinterpret_cast<const double*> (base + k)));
}

// The two frames from frame k of base upward.
KZV_AVX2_FMA inline __m256d frameAt (const double* base, int k) noexcept
{
    return _mm256_loadu_pd (base + 2 * k);
}
} // namespace

// Four outputs per pass. A 4-double load at window w + k holds frame k of w (low half) and frame
// k of the window above it (high half), so that one vector (a) carries two neighbouring outputs
// and a second (b, two windows lower) the next two. b's data at k is a's at k - 2 and b's mirror
// data at k is a's at k + 2: each load serves both vectors, a mirror load two steps early.
KZV_AVX2_FMA void slidingSymmetric (const StereoFrame* window, const double* halfTaps, int tapCount, StereoFrame* out,
                                    int count) noexcept
{
    const int half = tapCount / 2;

    for (int j = 0; j < count; j += 4)
    {
        // Outputs j + 1 (low) and j (high); then j + 3 and j + 2.
        const double* a = reinterpret_cast<const double*> (window - j - 1);
        const double* mirror = a + 2 * (tapCount - 1);

        __m256d a0 = _mm256_setzero_pd(), a1 = _mm256_setzero_pd();
        __m256d b0 = _mm256_setzero_pd(), b1 = _mm256_setzero_pd();
        __m256d earlier0 = frameAt (a, -2), earlier1 = frameAt (a, -1);          // a's data at k - 2, k - 1
        __m256d current0 = frameAt (mirror, 0), current1 = frameAt (mirror, -1); // a's mirror data at k, k + 1
        int k = 0;

        for (; k + 2 <= half; k += 2)
        {
            const __m256d t0 = _mm256_broadcast_sd (halfTaps + k);
            const __m256d t1 = _mm256_broadcast_sd (halfTaps + k + 1);
            const __m256d data0 = frameAt (a, k), data1 = frameAt (a, k + 1);
            const __m256d ahead0 = frameAt (mirror, -(k + 2)), ahead1 = frameAt (mirror, -(k + 3));

            a0 = _mm256_fmadd_pd (t0, _mm256_add_pd (data0, current0), a0);
            a1 = _mm256_fmadd_pd (t1, _mm256_add_pd (data1, current1), a1);
            b0 = _mm256_fmadd_pd (t0, _mm256_add_pd (earlier0, ahead0), b0);
            b1 = _mm256_fmadd_pd (t1, _mm256_add_pd (earlier1, ahead1), b1);

            earlier0 = data0;
            earlier1 = data1;
            current0 = ahead0;
            current1 = ahead1;
        }

        if (k < half)
        {
            const __m256d t0 = _mm256_broadcast_sd (halfTaps + k);
            a0 = _mm256_fmadd_pd (t0, _mm256_add_pd (frameAt (a, k), current0), a0);
            b0 = _mm256_fmadd_pd (t0, _mm256_add_pd (earlier0, frameAt (mirror, -(k + 2))), b0);
        }

        const __m256d sumA = _mm256_add_pd (a0, a1), sumB = _mm256_add_pd (b0, b1);
        out[j] = (StereoFrame) _mm256_extractf128_pd (sumA, 1);
        out[j + 1] = (StereoFrame) _mm256_castpd256_pd128 (sumA);
        out[j + 2] = (StereoFrame) _mm256_extractf128_pd (sumB, 1);
        out[j + 3] = (StereoFrame) _mm256_castpd256_pd128 (sumB);
    }
}

// The same for long tap sets: taps k mod 4 add into four sums per vector, so that eight chains of
// fused multiply-adds hide their latency, and every load is aligned: the frames an even distance
// from a's first come from the copy where that one sits on 32 bytes, the others from the other
// copy (the tap count is even, so the mirror data at an even tap is an odd distance away).
KZV_AVX2_FMA void slidingSymmetricAligned (const StereoFrame* window, const StereoFrame* shiftedWindow,
                                           const double* halfTaps, int tapCount, StereoFrame* out, int count) noexcept
{
    const int half = tapCount / 2;
    const int top = tapCount - 1;
    const bool windowEven = (reinterpret_cast<std::uintptr_t> (window - 1) & 31) == 0;
    const StereoFrame* const evenCopy = windowEven ? window : shiftedWindow;
    const StereoFrame* const oddCopy = windowEven ? shiftedWindow : window;

    for (int j = 0; j < count; j += 4)
    {
        // Outputs j + 1 (low) and j (high); then j + 3 and j + 2. a's data at k is frame k of
        // these, its mirror data frame top - k.
        const StereoFrame* even = evenCopy - j - 1;
        const StereoFrame* odd = oddCopy - j - 1;

        __m256d a0 = _mm256_setzero_pd(), a1 = _mm256_setzero_pd(), a2 = _mm256_setzero_pd(), a3 = _mm256_setzero_pd();
        __m256d b0 = _mm256_setzero_pd(), b1 = _mm256_setzero_pd(), b2 = _mm256_setzero_pd(), b3 = _mm256_setzero_pd();
        __m256d earlier0 = framesAt (even, -2), earlier1 = framesAt (odd, -1);       // a's data at k - 2, k - 1
        __m256d current0 = framesAt (odd, top), current1 = framesAt (even, top - 1); // a's mirror data at k, k + 1
        int k = 0;

        for (; k + 4 <= half; k += 4)
        {
            __m256d tap = _mm256_broadcast_sd (halfTaps + k);
            const __m256d data0 = framesAt (even, k);
            const __m256d ahead0 = framesAt (odd, top - k - 2);
            a0 = _mm256_fmadd_pd (tap, _mm256_add_pd (data0, current0), a0);
            b0 = _mm256_fmadd_pd (tap, _mm256_add_pd (earlier0, ahead0), b0);

            tap = _mm256_broadcast_sd (halfTaps + k + 1);
            const __m256d data1 = framesAt (odd, k + 1);
            const __m256d ahead1 = framesAt (even, top - k - 3);
            a1 = _mm256_fmadd_pd (tap, _mm256_add_pd (data1, current1), a1);
            b1 = _mm256_fmadd_pd (tap, _mm256_add_pd (earlier1, ahead1), b1);

            tap = _mm256_broadcast_sd (halfTaps + k + 2);
            earlier0 = framesAt (even, k + 2);
            current0 = framesAt (odd, top - k - 4);
            a2 = _mm256_fmadd_pd (tap, _mm256_add_pd (earlier0, ahead0), a2);
            b2 = _mm256_fmadd_pd (tap, _mm256_add_pd (data0, current0), b2);

            tap = _mm256_broadcast_sd (halfTaps + k + 3);
            earlier1 = framesAt (odd, k + 3);
            current1 = framesAt (even, top - k - 5);
            a3 = _mm256_fmadd_pd (tap, _mm256_add_pd (earlier1, ahead1), a3);
            b3 = _mm256_fmadd_pd (tap, _mm256_add_pd (data1, current1), b3);
        }

        if (k + 2 <= half)
        {
            const __m256d tap0 = _mm256_broadcast_sd (halfTaps + k);
            const __m256d tap1 = _mm256_broadcast_sd (halfTaps + k + 1);
            const __m256d data0 = framesAt (even, k), data1 = framesAt (odd, k + 1);
            const __m256d ahead0 = framesAt (odd, top - k - 2), ahead1 = framesAt (even, top - k - 3);

            a0 = _mm256_fmadd_pd (tap0, _mm256_add_pd (data0, current0), a0);
            a1 = _mm256_fmadd_pd (tap1, _mm256_add_pd (data1, current1), a1);
            b0 = _mm256_fmadd_pd (tap0, _mm256_add_pd (earlier0, ahead0), b0);
            b1 = _mm256_fmadd_pd (tap1, _mm256_add_pd (earlier1, ahead1), b1);

            earlier0 = data0;
            current0 = ahead0;
            k += 2;
        }

        if (k < half)
        {
            const __m256d tap0 = _mm256_broadcast_sd (halfTaps + k);
            a0 = _mm256_fmadd_pd (tap0, _mm256_add_pd (framesAt (even, k), current0), a0);
            b0 = _mm256_fmadd_pd (tap0, _mm256_add_pd (earlier0, framesAt (odd, top - k - 2)), b0);
        }

        const __m256d sumA = _mm256_add_pd (_mm256_add_pd (a0, a1), _mm256_add_pd (a2, a3));
        const __m256d sumB = _mm256_add_pd (_mm256_add_pd (b0, b1), _mm256_add_pd (b2, b3));
        out[j] = (StereoFrame) _mm256_extractf128_pd (sumA, 1);
        out[j + 1] = (StereoFrame) _mm256_castpd256_pd128 (sumA);
        out[j + 2] = (StereoFrame) _mm256_extractf128_pd (sumB, 1);
        out[j + 3] = (StereoFrame) _mm256_castpd256_pd128 (sumB);
    }
}

// Eight outputs per pass: a 4-double load at window w + k holds value k of w and of the three
// windows above it, lane 3 being the highest window. The second vector (b, four windows lower)
// reads at k what the first (a) reads at k - 4, and at its mirror what a's mirror holds at k + 4:
// each load serves both, the mirror loads four steps early, so a pass of four taps loads eight
// vectors instead of sixteen. Even taps add into one sum and odd taps into another, in order.
KZV_AVX2_FMA void slidingSymmetric (const double* window, const double* halfTaps, int tapCount, double* out,
                                    int count) noexcept
{
    const int half = tapCount / 2;

    for (int j = 0; j < count; j += 8)
    {
        const double* a = window - j - 3;
        const double* mirror = a + tapCount - 1;
        __m256d a0 = _mm256_setzero_pd(), a1 = _mm256_setzero_pd();
        __m256d b0 = _mm256_setzero_pd(), b1 = _mm256_setzero_pd();

        // a's data at k - 4 .. k - 1 (b's at k .. k + 3) and a's mirror data at k .. k + 3.
        __m256d earlier[4], current[4];

        for (int i = 0; i < 4; ++i)
        {
            earlier[i] = _mm256_loadu_pd (a + i - 4);
            current[i] = _mm256_loadu_pd (mirror - i);
        }

        int k = 0;

        for (; k + 4 <= half; k += 4)
        {
            for (int i = 0; i < 4; ++i)
            {
                const __m256d t = _mm256_broadcast_sd (halfTaps + k + i);
                const __m256d data = _mm256_loadu_pd (a + k + i);
                const __m256d ahead = _mm256_loadu_pd (mirror - (k + i + 4));
                const __m256d sumA = _mm256_add_pd (data, current[i]);
                const __m256d sumB = _mm256_add_pd (earlier[i], ahead);

                if (i % 2 == 0)
                {
                    a0 = _mm256_fmadd_pd (t, sumA, a0);
                    b0 = _mm256_fmadd_pd (t, sumB, b0);
                }
                else
                {
                    a1 = _mm256_fmadd_pd (t, sumA, a1);
                    b1 = _mm256_fmadd_pd (t, sumB, b1);
                }

                earlier[i] = data;
                current[i] = ahead;
            }
        }

        for (int i = 0; k + i < half; ++i)
        {
            const __m256d t = _mm256_broadcast_sd (halfTaps + k + i);
            const __m256d sumA = _mm256_add_pd (_mm256_loadu_pd (a + k + i), current[i]);
            const __m256d sumB = _mm256_add_pd (earlier[i], _mm256_loadu_pd (mirror - (k + i + 4)));

            if (i % 2 == 0)
            {
                a0 = _mm256_fmadd_pd (t, sumA, a0);
                b0 = _mm256_fmadd_pd (t, sumB, b0);
            }
            else
            {
                a1 = _mm256_fmadd_pd (t, sumA, a1);
                b1 = _mm256_fmadd_pd (t, sumB, b1);
            }
        }

        // Lanes run from the lowest window up: reversed, they are outputs j .. j + 3.
        const __m256d sumA = _mm256_permute4x64_pd (_mm256_add_pd (a0, a1), 0x1b);
        const __m256d sumB = _mm256_permute4x64_pd (_mm256_add_pd (b0, b1), 0x1b);
        _mm256_storeu_pd (out + j, sumA);
        _mm256_storeu_pd (out + j + 4, sumB);
    }
}
} // namespace dotProductAvx2
#endif
