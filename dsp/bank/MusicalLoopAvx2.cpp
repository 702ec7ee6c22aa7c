#include "dsp/bank/MusicalLoopAvx2.h"

#include "dsp/core/SampleBlock.h"

#if defined(__x86_64__) || defined(__i386__)
#include "dsp/core/LanesAvx2.h"

#include <immintrin.h>

// Only these functions are built for AVX2 with FMA (the file is not), so no inline helper outside
// them can carry those instructions into baseline code.
#define KZV_AVX2_FMA __attribute__ ((target ("avx2,fma")))

namespace musicalLoopAvx2
{
namespace
{
using lanesAvx2::join;

constexpr int capacity = SampleBlock<StereoFrame>::capacity;

KZV_AVX2_FMA inline __m256d bothHalves (__m128d v) noexcept
{
    return _mm256_insertf128_pd (_mm256_castpd128_pd256 (v), v, 1);
}

KZV_AVX2_FMA inline StereoFrame half (__m256d v, int which) noexcept
{
    return (StereoFrame) (which == 0 ? _mm256_castpd256_pd128 (v) : _mm256_extractf128_pd (v, 1));
}

// One coefficient of bands 2s and 2s + 1, each in both lanes of its half.
KZV_AVX2_FMA inline __m256d pairOf (const BiquadSection<StereoFrame>* const* sections,
                                    double BiquadSection<StereoFrame>::*coefficient, int s) noexcept
{
    const double low = sections[2 * s]->*coefficient, high = sections[2 * s + 1]->*coefficient;
    return _mm256_set_pd (high, high, low, low);
}

// The sum of the slots' four lanes per channel, in both halves.
template <int slots>
KZV_AVX2_FMA inline __m256d channelSums (const __m256d* v) noexcept
{
    __m256d sum = v[0];

    for (int s = 1; s < slots; ++s)
        sum = _mm256_add_pd (sum, v[s]);

    return _mm256_add_pd (sum, _mm256_permute2f128_pd (sum, sum, 1));
}

// Band 2s runs in the low half of slot s and band 2s + 1 in its high half; an odd count leaves
// the last high half to a pass-through section with no state and a factor of 0, which adds zeros.
//
// The loop in the form the baseline's solveLooped describes (BandBankKernels.cpp): per band the
// history h and the part s2 its last input and output leave, so that
// y_k = (acc_k / (1 + C_k) - R_(k-1) / (1 + C_k)) - S_k y_(k-1), the rows made ahead of the
// recursion. Every value of y sits in both halves of a vector, so that no frame needs a broadcast.
template <int slots>
KZV_AVX2_FMA void loop (StereoFrame* acc, int n, BiquadSection<StereoFrame>* const* filters,
                        const StereoFrame* const* factors, int count) noexcept
{
    static const StereoFrame none[capacity] {};
    static const BiquadSection<StereoFrame> silent {};
    const StereoFrame* rows[2 * slots];
    const BiquadSection<StereoFrame>* sections[2 * slots];

    for (int j = 0; j < 2 * slots; ++j)
    {
        rows[j] = j < count ? factors[j] : none;
        sections[j] = j < count ? filters[j] : &silent;
    }

    __m256d b0[slots], A1[slots], A2[slots], k1[slots], k2[slots];

    for (int s = 0; s < slots; ++s)
    {
        b0[s] = pairOf (sections, &BiquadSection<StereoFrame>::b0, s);
        A1[s] = pairOf (sections, &BiquadSection<StereoFrame>::A1, s);
        A2[s] = pairOf (sections, &BiquadSection<StereoFrame>::A2, s);
        k1[s] = _mm256_fmadd_pd (A1[s], b0[s], pairOf (sections, &BiquadSection<StereoFrame>::b1, s));
        k2[s] = _mm256_fmadd_pd (A2[s], b0[s], pairOf (sections, &BiquadSection<StereoFrame>::b2, s));
    }

    // The rows of the recursion: K1 = c (b1 + A1 b0), K2 = c (b2 + A2 b0) per band, and per frame
    // 1 / (1 + C), acc / (1 + C) and the slope S.
    __m256d K1[slots][capacity], K2[slots][capacity];
    __m256d inverses[capacity], scaled[capacity], slopes[capacity];
    const __m128d one = _mm_set1_pd (1.0);
    __m256d previousK1 = _mm256_setzero_pd();

    for (int k = 0; k < n; ++k)
    {
        __m256d C[slots], sumK1[slots];

        for (int s = 0; s < slots; ++s)
        {
            const __m256d c = join (rows[2 * s][k], rows[2 * s + 1][k]);
            C[s] = _mm256_mul_pd (c, b0[s]);
            K1[s][k] = sumK1[s] = _mm256_mul_pd (c, k1[s]);
            K2[s][k] = _mm256_mul_pd (c, k2[s]);
        }

        const __m256d bothC = channelSums<slots> (C);
        const __m128d inverse = _mm_div_pd (one, _mm_add_pd (one, _mm256_castpd256_pd128 (bothC)));
        inverses[k] = bothHalves (inverse);
        scaled[k] = bothHalves (_mm_mul_pd ((__m128d) acc[k], inverse));
        slopes[k] = _mm256_mul_pd (inverses[k], previousK1);
        previousK1 = channelSums<slots> (sumK1);
    }

    __m256d h[slots], s2[slots], R[slots];

    for (int s = 0; s < slots; ++s)
    {
        const auto& low = *sections[2 * s];
        const auto& high = *sections[2 * s + 1];
        const __m256d x1 = join (low.x1, high.x1), x2 = join (low.x2, high.x2);
        const __m256d y1 = join (low.y1, high.y1), y2 = join (low.y2, high.y2);
        const __m256d inputs =
            _mm256_fmadd_pd (pairOf (sections, &BiquadSection<StereoFrame>::b2, s), x2,
                             _mm256_mul_pd (pairOf (sections, &BiquadSection<StereoFrame>::b1, s), x1));
        h[s] = _mm256_fmadd_pd (A1[s], y1, _mm256_fmadd_pd (A2[s], y2, inputs));
        s2[s] = _mm256_fmadd_pd (A2[s], y1, _mm256_mul_pd (pairOf (sections, &BiquadSection<StereoFrame>::b2, s), x1));
    }

    // The histories of the last two frames, from which the direct-form states are made.
    __m256d histories[2][slots];
    __m256d previous =
        _mm256_mul_pd (_mm256_sub_pd (bothHalves ((__m128d) acc[0]), channelSums<slots> (h)), inverses[0]);
    acc[0] = half (previous, 0);

    for (int s = 0; s < slots; ++s)
    {
        R[s] = _mm256_fmadd_pd (A1[s], h[s], s2[s]);
        histories[n > 1 ? 1 : 0][s] = h[s];
    }

    __m256d rest = channelSums<slots> (R);

    for (int k = 1; k < n; ++k)
    {
        const __m256d fixed = _mm256_fnmadd_pd (inverses[k], rest, scaled[k]);
        const __m256d y = _mm256_fnmadd_pd (slopes[k], previous, fixed);

        for (int s = 0; s < slots; ++s)
        {
            s2[s] = _mm256_fmadd_pd (K2[s][k - 1], previous, _mm256_mul_pd (A2[s], h[s]));
            h[s] = _mm256_fmadd_pd (K1[s][k - 1], previous, R[s]);
            R[s] = _mm256_fmadd_pd (A1[s], h[s], s2[s]);
        }

        if (k >= n - 2)
            for (int s = 0; s < slots; ++s)
                histories[n - 1 - k][s] = h[s];

        rest = channelSums<slots> (R);
        previous = y;
        acc[k] = half (y, 0);
    }

    for (int j = 0; j < count; ++j)
    {
        auto& band = *filters[j];
        const int s = j / 2, which = j % 2;

        if (n > 1)
        {
            band.x2 = factors[j][n - 2] * acc[n - 2];
            band.y2 = band.b0 * band.x2 + half (histories[1][s], which);
        }
        else
        {
            band.x2 = band.x1;
            band.y2 = band.y1;
        }

        band.x1 = factors[j][n - 1] * acc[n - 1];
        band.y1 = band.b0 * band.x1 + half (histories[0][s], which);
    }
}
} // namespace

void solve (StereoFrame* acc, int n, BiquadSection<StereoFrame>* const* filters, const StereoFrame* const* factors,
            int count) noexcept
{
    if (n <= 0)
        return;

    switch ((count + 1) / 2)
    {
        case 1:
            loop<1> (acc, n, filters, factors, count);
            break;
        case 2:
            loop<2> (acc, n, filters, factors, count);
            break;
        case 3:
            loop<3> (acc, n, filters, factors, count);
            break;
        default:
            break;
    }
}
} // namespace musicalLoopAvx2
#else
namespace musicalLoopAvx2
{
void solve (StereoFrame*, int, BiquadSection<StereoFrame>* const*, const StereoFrame* const*, int) noexcept {}
} // namespace musicalLoopAvx2
#endif
