#include "dsp/dynamics/CurveGainsAvx2.h"

#include "dsp/dynamics/GainComputer.h"
#include "dsp/dynamics/RatioCurveTable.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>

// AVX2 without FMA, so that no multiply and add can fuse and round differently. Only these
// functions are built for AVX2 (the file is not): the inline helpers of other headers keep the
// baseline's instructions wherever the linker takes them from.
#define KZV_AVX2 __attribute__ ((target ("avx2")))

namespace curveGainsAvx2
{
namespace
{
KZV_AVX2 inline __m256d below (__m256d a, double limit) noexcept
{
    return _mm256_cmp_pd (a, _mm256_set1_pd (limit), _CMP_LT_OQ);
}

KZV_AVX2 inline __m256d add (__m256d x, __m256d y) noexcept
{
    return _mm256_add_pd (x, y);
}

KZV_AVX2 inline __m256d sub (__m256d x, __m256d y) noexcept
{
    return _mm256_sub_pd (x, y);
}

KZV_AVX2 inline __m256d mul (__m256d x, __m256d y) noexcept
{
    return _mm256_mul_pd (x, y);
}

KZV_AVX2 inline __m256d div (__m256d x, __m256d y) noexcept
{
    return _mm256_div_pd (x, y);
}

KZV_AVX2 inline __m256d all (double value) noexcept
{
    return _mm256_set1_pd (value);
}

// g where mask is clear, piece where it is set.
KZV_AVX2 inline __m256d take (__m256d g, __m256d piece, __m256d mask) noexcept
{
    return _mm256_blendv_pd (g, piece, mask);
}

// The pieces of a finite ratio's curve, as GainComputer::gain() evaluates them.
struct FinitePieces
{
    const GainComputer& curve;
    const double* c;

    KZV_AVX2 __m256d knee (__m256d a) const noexcept
    {
        return add (all (1.0), mul (mul (add (all (curve.kneeA), mul (all (curve.kneeB), a)), a), a));
    }

    KZV_AVX2 __m256d polynomial (__m256d a) const noexcept
    {
        __m256d sum = all (c[8]);

        for (int i = 7; i >= 0; --i)
            sum = add (mul (sum, a), all (c[i]));

        return div (sum, a);
    }

    KZV_AVX2 __m256d extension (__m256d a) const noexcept
    {
        const double rangeEnd = c[ratioCurveRangeEndColumn - 1];
        return div (add (all (curve.rangeEndValue), mul (all (curve.rangeEndSlope), sub (a, all (rangeEnd)))), a);
    }

    KZV_AVX2 __m256d limitBlend (__m256d a) const noexcept
    {
        const __m256d d = sub (a, all (curve.limitEnd));
        const __m256d d3 = mul (mul (d, d), d);
        return add (mul (mul (all (curve.limitCoefficient), d3), d3), all (curve.limitGain));
    }

    // used: the lanes that count, as bits.
    KZV_AVX2 __m256d operator() (__m256d a, int used) const noexcept
    {
        // The decisions of GainComputer::pieceOf(), lane by lane, as bits; a level that is not
        // a number fails every test and lands on the limit, as there. Most groups of lanes lie
        // on one piece, which is then all there is to evaluate.
        const __m256d inKnee = below (a, curve.kneeEnd);
        const int kneeBits = _mm256_movemask_pd (inKnee) & used;

        if (kneeBits == used)
            return knee (a);

        const __m256d beforeLimit = below (a, curve.limitStart);
        const __m256d inRange = below (a, c[ratioCurveRangeEndColumn - 1]);
        const __m256d beforeLimitEnd = below (a, curve.limitEnd);
        const int beforeLimitBits = _mm256_movemask_pd (beforeLimit) & used & ~kneeBits;
        const int polynomialBits = beforeLimitBits & _mm256_movemask_pd (inRange);
        const int extensionBits = beforeLimitBits & ~polynomialBits;
        const int blendBits = _mm256_movemask_pd (beforeLimitEnd) & used & ~kneeBits & ~beforeLimitBits;

        if (polynomialBits == used)
            return polynomial (a);

        if (blendBits == used)
            return limitBlend (a);

        __m256d g = all (curve.limitGain);

        if (kneeBits != 0)
            g = take (g, knee (a), inKnee);

        if (polynomialBits != 0)
            g = take (g, polynomial (a), _mm256_andnot_pd (inKnee, _mm256_and_pd (beforeLimit, inRange)));

        if (extensionBits != 0)
            g = take (g, extension (a), _mm256_andnot_pd (inKnee, _mm256_andnot_pd (inRange, beforeLimit)));

        if (blendBits != 0)
            g = take (g, limitBlend (a), _mm256_andnot_pd (inKnee, _mm256_andnot_pd (beforeLimit, beforeLimitEnd)));

        return g;
    }
};

// The limiter's pieces (an infinite ratio), as GainComputer::gain() evaluates them.
struct LimiterPieces
{
    const GainComputer& curve;

    KZV_AVX2 __m256d knee (__m256d a) const noexcept
    {
        const __m256d u = sub (a, all (curve.limitStart));
        const __m256d cubic = mul (mul (mul (u, u), u), add (all (curve.kneeA), mul (all (curve.kneeB), u)));
        return add (all (1.0), div (cubic, a));
    }

    KZV_AVX2 __m256d operator() (__m256d a, int used) const noexcept
    {
        const __m256d unity = below (a, curve.limitStart);
        const __m256d beforeHold = below (a, curve.limitEnd);
        const int unityBits = _mm256_movemask_pd (unity);
        const int kneeBits = _mm256_movemask_pd (beforeHold) & ~unityBits & used;
        const int holdBits = ~_mm256_movemask_pd (beforeHold) & ~unityBits & used;
        __m256d g = all (1.0);

        if (kneeBits != 0)
            g = take (g, knee (a), _mm256_andnot_pd (unity, beforeHold));

        // The hold where a lane is neither before the limit start nor before its end.
        if (holdBits != 0)
            g = take (div (all (1.0), a), g, _mm256_or_pd (unity, beforeHold));

        return g;
    }
};

template <typename Pieces>
KZV_AVX2 void gainsOf (const Pieces& pieces, const double* levels, int count, double inverseThreshold,
                       double* gains) noexcept
{
    const __m256d scale = all (inverseThreshold);
    int j = 0;

    for (; j + 4 <= count; j += 4)
        _mm256_storeu_pd (gains + j, pieces (mul (_mm256_loadu_pd (levels + j), scale), 15));

    if (j == count)
        return;

    // The last one to three levels through masked loads and stores (the other lanes read as 0).
    const __m256i used = _mm256_cmpgt_epi64 (_mm256_set1_epi64x (count - j), _mm256_set_epi64x (3, 2, 1, 0));
    const __m256d a = mul (_mm256_maskload_pd (levels + j, used), scale);
    _mm256_maskstore_pd (gains + j, used, pieces (a, _mm256_movemask_pd (_mm256_castsi256_pd (used))));
}

// Stereo frames four at a time, the left lanes in one register and the right lanes in another, so
// that the four lanes of a register, following one channel's level, usually share a piece.
template <typename Pieces>
KZV_AVX2 void stereoGainsOf (const Pieces& pieces, const double* levels, int frames, double inverseThreshold,
                             double* gains) noexcept
{
    const __m256d scale = all (inverseThreshold);
    int i = 0;

    for (; i + 4 <= frames; i += 4)
    {
        // {L0 R0 L1 R1} and {L2 R2 L3 R3} into {L0 L2 L1 L3} and {R0 R2 R1 R3}, and back.
        const __m256d first = mul (_mm256_loadu_pd (levels + 2 * i), scale);
        const __m256d second = mul (_mm256_loadu_pd (levels + 2 * i + 4), scale);
        const __m256d left = pieces (_mm256_unpacklo_pd (first, second), 15);
        const __m256d right = pieces (_mm256_unpackhi_pd (first, second), 15);
        _mm256_storeu_pd (gains + 2 * i, _mm256_unpacklo_pd (left, right));
        _mm256_storeu_pd (gains + 2 * i + 4, _mm256_unpackhi_pd (left, right));
    }

    gainsOf (pieces, levels + 2 * i, 2 * (frames - i), inverseThreshold, gains + 2 * i);
}

template <typename Pieces>
KZV_AVX2 void gainsOf (const Pieces& pieces, const double* levels, int count, bool stereo, double inverseThreshold,
                       double* gains) noexcept
{
    if (stereo)
        stereoGainsOf (pieces, levels, count, inverseThreshold, gains);
    else
        gainsOf (pieces, levels, count, inverseThreshold, gains);
}
KZV_AVX2 void aboveThresholdLanes (const GainComputer& curve, const double* levels, int count, bool stereo,
                                   double inverseThreshold, double* gains) noexcept
{
    if (curve.infinite)
        gainsOf (LimiterPieces { curve }, levels, count, stereo, inverseThreshold, gains);
    else
        gainsOf (FinitePieces { curve, ratioCurveTable[curve.row] + 1 }, levels, count, stereo, inverseThreshold,
                 gains);
}
} // namespace

KZV_AVX2 void aboveThreshold (const GainComputer& curve, const double* levels, int count, double inverseThreshold,
                              double* gains) noexcept
{
    aboveThresholdLanes (curve, levels, count, false, inverseThreshold, gains);
}

KZV_AVX2 void aboveThreshold (const GainComputer& curve, const StereoFrame* levels, int count, double inverseThreshold,
                              StereoFrame* gains) noexcept
{
    aboveThresholdLanes (curve, reinterpret_cast<const double*> (levels), count, true, inverseThreshold,
                         reinterpret_cast<double*> (gains));
}
} // namespace curveGainsAvx2

#else

// Never called where cpuHasAvx2Fma() is false.
namespace curveGainsAvx2
{
void aboveThreshold (const GainComputer&, const double*, int, double, double*) noexcept {}

void aboveThreshold (const GainComputer&, const StereoFrame*, int, double, StereoFrame*) noexcept {}
} // namespace curveGainsAvx2

#endif
