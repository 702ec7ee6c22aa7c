#include "dsp/bank/MusicalLoopAvx2.h"

#include "dsp/core/SampleBlock.h"

#if defined(__x86_64__) || defined(__i386__)
#include "dsp/bank/BoostingBandsAvx2.h"
#include "dsp/bank/MusicalBoostsAvx2.h"
#include "dsp/core/Avx2Target.h"
#include "dsp/core/LanesAvx2.h"

#include <immintrin.h>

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
// y_k = (acc_k / (1 + C_k) - R_(k-1) / (1 + C_k)) - S_k y_(k-1), each frame's rows made in the
// recursion's pass but off its path. The boosting bands (boostingPairs pairs, then one more when
// boostingSingle is set) add to acc_k as they reach frame k. Every value of y sits in both halves
// of a vector, so that no frame needs a broadcast.
template <int slots, int boostingPairs, bool boostingSingle>
KZV_AVX2_FMA void loop (const StereoFrame* x, const StereoFrame* a, StereoFrame* acc, int n,
                        BiquadSection<StereoFrame>* const* boostingFilters, const StereoFrame* const* boostingGains,
                        BiquadSection<StereoFrame>* const* filters, const StereoFrame* const* factors,
                        int count) noexcept
{
    constexpr bool boosting = boostingPairs > 0 || boostingSingle;
    BoostingBandsAvx2<boostingPairs, boostingSingle> boosts;

    if constexpr (boosting)
        boosts.load (boostingFilters);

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

    // The rows of the recursion, made one frame at a time inside it (they do not depend on its
    // outputs, so the processor works on them while the recursion waits on its last result):
    // K1 = c (b1 + A1 b0) and K2 = c (b2 + A2 b0) per band, and per frame 1 / (1 + C), acc / (1 + C)
    // and the slope S, the sum of the last frame's K1 over 1 + C.
    const __m128d one = _mm_set1_pd (1.0);
    __m256d K1[slots], K2[slots], sumK1 = _mm256_setzero_pd(), inverse, scaled, slope;
    __m128d total;

    // total is acc at frame k with the boosting bands' outputs added.
    const auto rowsOf = [&] (int k) KZV_AVX2_FMA {
        __m256d C[slots];
        total = (__m128d) acc[k];

        if constexpr (boosting)
            total = boosts.add (total, x, a, boostingGains, k);

        for (int s = 0; s < slots; ++s)
        {
            const __m256d c = join (rows[2 * s][k], rows[2 * s + 1][k]);
            C[s] = _mm256_mul_pd (c, b0[s]);
            K1[s] = _mm256_mul_pd (c, k1[s]);
            K2[s] = _mm256_mul_pd (c, k2[s]);
        }

        const __m256d bothC = channelSums<slots> (C);
        const __m128d quotient = _mm_div_pd (one, _mm_add_pd (one, _mm256_castpd256_pd128 (bothC)));
        inverse = bothHalves (quotient);
        scaled = bothHalves (_mm_mul_pd (total, quotient));
        slope = _mm256_mul_pd (inverse, sumK1);
        sumK1 = channelSums<slots> (K1);
    };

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

    rowsOf (0);

    // The histories of the last two frames, from which the direct-form states are made.
    __m256d histories[2][slots];
    __m256d previous = _mm256_mul_pd (_mm256_sub_pd (bothHalves (total), channelSums<slots> (h)), inverse);
    acc[0] = half (previous, 0);

    for (int s = 0; s < slots; ++s)
    {
        R[s] = _mm256_fmadd_pd (A1[s], h[s], s2[s]);
        histories[n > 1 ? 1 : 0][s] = h[s];
    }

    __m256d rest = channelSums<slots> (R);

    for (int k = 1; k < n; ++k)
    {
        // The last frame's K1 and K2 feed the states; the new rows replace them after.
        __m256d lastK1[slots], lastK2[slots];

        for (int s = 0; s < slots; ++s)
        {
            lastK1[s] = K1[s];
            lastK2[s] = K2[s];
        }

        rowsOf (k);
        const __m256d fixed = _mm256_fnmadd_pd (inverse, rest, scaled);
        const __m256d y = _mm256_fnmadd_pd (slope, previous, fixed);

        for (int s = 0; s < slots; ++s)
        {
            s2[s] = _mm256_fmadd_pd (lastK2[s], previous, _mm256_mul_pd (A2[s], h[s]));
            h[s] = _mm256_fmadd_pd (lastK1[s], previous, R[s]);
            R[s] = _mm256_fmadd_pd (A1[s], h[s], s2[s]);
        }

        if (k >= n - 2)
            for (int s = 0; s < slots; ++s)
                histories[n - 1 - k][s] = h[s];

        rest = channelSums<slots> (R);
        previous = y;
        acc[k] = half (y, 0);
    }

    if constexpr (boosting)
        boosts.store();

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
// The loop over slots with the boosting bands joining each frame first; more than five
// boosting bands (which leave no band for the loop) add their shares in a pass of their own.
template <int slots>
void withBoosts (const StereoFrame* x, const StereoFrame* a, StereoFrame* acc, int n,
                 BiquadSection<StereoFrame>* const* boostingFilters, const StereoFrame* const* boostingGains,
                 int boostingCount, BiquadSection<StereoFrame>* const* filters, const StereoFrame* const* factors,
                 int count) noexcept
{
    switch (boostingCount)
    {
        case 0:
            loop<slots, 0, false> (x, a, acc, n, boostingFilters, boostingGains, filters, factors, count);
            break;
        case 1:
            loop<slots, 0, true> (x, a, acc, n, boostingFilters, boostingGains, filters, factors, count);
            break;
        case 2:
            loop<slots, 1, false> (x, a, acc, n, boostingFilters, boostingGains, filters, factors, count);
            break;
        case 3:
            loop<slots, 1, true> (x, a, acc, n, boostingFilters, boostingGains, filters, factors, count);
            break;
        case 4:
            loop<slots, 2, false> (x, a, acc, n, boostingFilters, boostingGains, filters, factors, count);
            break;
        case 5:
            loop<slots, 2, true> (x, a, acc, n, boostingFilters, boostingGains, filters, factors, count);
            break;
        default:
            musicalBoostsAvx2::addShares (x, a, acc, n, boostingFilters, boostingGains, boostingCount);
            loop<slots, 0, false> (x, a, acc, n, boostingFilters, boostingGains, filters, factors, count);
            break;
    }
}
} // namespace

void solve (const StereoFrame* x, const StereoFrame* a, StereoFrame* acc, int n,
            BiquadSection<StereoFrame>* const* boostingFilters, const StereoFrame* const* boostingGains,
            int boostingCount, BiquadSection<StereoFrame>* const* filters, const StereoFrame* const* factors,
            int count) noexcept
{
    if (n <= 0 || count < 1 || count > 6)
    {
        if (n > 0)
            musicalBoostsAvx2::addShares (x, a, acc, n, boostingFilters, boostingGains, boostingCount);

        return;
    }

    switch ((count + 1) / 2)
    {
        case 1:
            withBoosts<1> (x, a, acc, n, boostingFilters, boostingGains, boostingCount, filters, factors, count);
            break;
        case 2:
            withBoosts<2> (x, a, acc, n, boostingFilters, boostingGains, boostingCount, filters, factors, count);
            break;
        default:
            withBoosts<3> (x, a, acc, n, boostingFilters, boostingGains, boostingCount, filters, factors, count);
            break;
    }
}
} // namespace musicalLoopAvx2
#else
namespace musicalLoopAvx2
{
void solve (const StereoFrame*, const StereoFrame*, StereoFrame*, int, BiquadSection<StereoFrame>* const*,
            const StereoFrame* const*, int, BiquadSection<StereoFrame>* const*, const StereoFrame* const*, int) noexcept
{
}
} // namespace musicalLoopAvx2
#endif
