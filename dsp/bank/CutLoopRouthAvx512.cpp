/*
 * Runs Routh's table for eight polynomials side by side, one per vector lane, and returns the
 * lanes that pass as a bit mask. The degree picks a template instance, so the loops have fixed
 * bounds. On other processors a stub passes nothing.
 */
#include "dsp/bank/CutLoopRouthAvx512.h"

#if defined(__x86_64__) || defined(__i386__)
#include "dsp/core/Avx512Target.h"

#include <immintrin.h>

namespace cutLoopRouthAvx512
{
namespace
{
// The table's two rows (even and odd powers from the top down) stay in registers: at most eight
// entries each.
template <int n>
KZV_AVX512 inline int passing (const double (*p)[8]) noexcept
{
    const __m512d zero = _mm512_setzero_pd();
    __mmask8 passes = 0xff;

    for (int k = 0; k <= n; ++k)
        passes &= _mm512_cmp_pd_mask (_mm512_loadu_pd (p[k]), zero, _CMP_GT_OQ);

    // Bits are only ever cleared, so with none left the divisions can be skipped.
    if (passes == 0)
        return 0;

    // One entry beyond the even powers stays zero for the reads at j + 1: n = 4 gives width 4,
    // with powers 4, 2, 0 in upper and 3, 1 in lower.
    constexpr int width = n / 2 + 2;
    __m512d upper[width], lower[width];

    for (int j = 0; j < width; ++j)
        upper[j] = lower[j] = zero;

    for (int k = n, j = 0; k >= 0; k -= 2, ++j)
        upper[j] = _mm512_loadu_pd (p[k]);

    for (int k = n - 1, j = 0; k >= 0; k -= 2, ++j)
        lower[j] = _mm512_loadu_pd (p[k]);

    for (int row = 1; row <= n; ++row)
    {
        // A failed lane may go on to hold infinities or NaN, but its bit stays cleared.
        passes &= _mm512_cmp_pd_mask (lower[0], zero, _CMP_GT_OQ);
        const __m512d ratio = _mm512_div_pd (upper[0], lower[0]);
        __m512d next[width];

        for (int j = 0; j + 1 < width; ++j)
            next[j] = _mm512_sub_pd (upper[j + 1], _mm512_mul_pd (ratio, lower[j + 1]));

        next[width - 1] = zero;

        for (int j = 0; j < width; ++j)
        {
            upper[j] = lower[j];
            lower[j] = next[j];
        }
    }

    return passes;
}
} // namespace

KZV_AVX512 int passingPolynomials (const double (*p)[8], int n) noexcept
{
    switch (n)
    {
        case 2:
            return passing<2> (p);
        case 4:
            return passing<4> (p);
        case 6:
            return passing<6> (p);
        case 8:
            return passing<8> (p);
        case 10:
            return passing<10> (p);
        // Any other degree also lands here and reads p[0] to p[12].
        default:
            return passing<12> (p);
    }
}
} // namespace cutLoopRouthAvx512

#else

// Never called where cpuHasAvx512() is false.
namespace cutLoopRouthAvx512
{
int passingPolynomials (const double (*)[8], int) noexcept
{
    return 0;
}
} // namespace cutLoopRouthAvx512

#endif
