#include "dsp/engine/OutputSaturatorAvx2.h"

#if defined(__x86_64__) || defined(__i386__)
#include "dsp/core/Avx2Target.h"

#include <immintrin.h>

namespace outputSaturatorAvx2
{
namespace
{
// The curve within +-1 is y P (z) / Q (z), z = y^2 (OutputSaturator.cpp). The Newton step there,
// y' = y - (y + a (s - sp) - u) / (1 + a s') with s' = 1 - s^2, is taken times Q^2 as one quotient
// of polynomials in z:
//   y' = (c Q^2 + a y E) / ((1 + a) Q^2 - a z P^2),  c = u + a sp,  E = Q^2 - Q P - z P^2,
// so that the chain from one step to the next is z, z^2, z^4, one level of Estrin's scheme, one
// fused multiply-add and the division. Coefficients from z^0 up; all are integers below 2^53.
constexpr double pCoefficients[] = { 135135.0, 17325.0, 378.0, 1.0 };
constexpr double qCoefficients[] = { 135135.0, 62370.0, 3150.0, 28.0 };
constexpr double qSquared[] = { 18261468225.0, 16856739900.0, 4741367400.0, 400498560.0, 13415220.0, 176400.0, 784.0 };
constexpr double zPSquared[] = { 0.0, 18261468225.0, 4682427750.0, 402317685.0, 13367970.0, 177534.0, 756.0, 1.0 };
constexpr double eCoefficients[] = { 0.0, -12174312150.0, -1498376880.0, -83887650.0, -1690920.0, -14868.0, 0.0, -1.0 };

// Estrin's scheme for degree 3 (c has 4 entries) and 7 (8 entries), given z, z^2 and z^4.
KZV_AVX2_FMA inline __m128d cubic (const __m128d* c, __m128d z, __m128d z2) noexcept
{
    return _mm_fmadd_pd (_mm_fmadd_pd (c[3], z, c[2]), z2, _mm_fmadd_pd (c[1], z, c[0]));
}

KZV_AVX2_FMA inline __m128d septic (const __m128d* c, __m128d z, __m128d z2, __m128d z4) noexcept
{
    return _mm_fmadd_pd (cubic (c + 4, z, z2), z4, cubic (c, z, z2));
}

// What the solve needs in both lanes: per block, and per frame (c Q^2 and the step outside +-1).
struct Constants
{
    __m128d P[4], Q[4], aE[8], denominator[8];
    __m128d a, w, headroom, knee, outerSlope, outsideDenominator, lineOffset;
};

struct FrameTerms
{
    __m128d cQSquared[8];
    __m128d c, outsideAbove, outsideBelow;
};

// Beyond +-1 the curve is a straight line of slope outerSlope, so the step lands on the root of
// its linear equation whatever y is: y' = (c -+ a (knee - outerSlope)) / (1 + a outerSlope) on
// y's side. Every piece is computed and each lane takes its own.
KZV_AVX2_FMA inline __m128d newtonStep (__m128d y, const FrameTerms& f, const Constants& k) noexcept
{
    const __m128d z = _mm_mul_pd (y, y);
    const __m128d z2 = _mm_mul_pd (z, z);
    const __m128d z4 = _mm_mul_pd (z2, z2);
    const __m128d numerator = _mm_fmadd_pd (y, septic (k.aE, z, z2, z4), septic (f.cQSquared, z, z2, z4));
    const __m128d denominator = septic (k.denominator, z, z2, z4);

    const __m128d outside = _mm_cmp_pd (_mm_andnot_pd (_mm_set1_pd (-0.0), y), _mm_set1_pd (1.0), _CMP_GT_OQ);

    // Both lanes within +-1, as nearly always: a well-predicted branch keeps the choice of pieces
    // off the chain.
    if (__builtin_expect (_mm_movemask_pd (outside) == 0, 1))
        return _mm_div_pd (numerator, denominator);

    const __m128d outsideNumerator = _mm_blendv_pd (f.outsideAbove, f.outsideBelow, y);
    return _mm_div_pd (_mm_blendv_pd (numerator, outsideNumerator, outside),
                       _mm_blendv_pd (denominator, k.outsideDenominator, outside));
}

// The curve at y: y P / Q within +-1, the line beyond.
KZV_AVX2_FMA inline __m128d shape (__m128d y, const Constants& k) noexcept
{
    const __m128d z = _mm_mul_pd (y, y);
    const __m128d z2 = _mm_mul_pd (z, z);
    const __m128d inside = _mm_div_pd (_mm_mul_pd (y, cubic (k.P, z, z2)), cubic (k.Q, z, z2));

    const __m128d outside = _mm_cmp_pd (_mm_andnot_pd (_mm_set1_pd (-0.0), y), _mm_set1_pd (1.0), _CMP_GT_OQ);
    const __m128d side = _mm_or_pd (_mm_and_pd (_mm_set1_pd (-0.0), y), _mm_set1_pd (1.0));
    const __m128d line = _mm_fmadd_pd (k.outerSlope, _mm_sub_pd (y, side), _mm_mul_pd (side, k.knee));
    return _mm_blendv_pd (inside, line, outside);
}

KZV_AVX2_FMA void run (OutputSaturator& left, OutputSaturator& right, StereoFrame* frames, int count) noexcept
{
    Constants k;
    k.a = _mm_set_pd (right.a, left.a);
    k.w = _mm_set_pd (right.w, left.w);
    k.headroom = _mm_set1_pd (OutputSaturator::headroom);
    k.knee = _mm_set1_pd (OutputSaturator::kneeValue);
    k.outerSlope = _mm_set1_pd (OutputSaturator::outerSlope);
    k.outsideDenominator = _mm_fmadd_pd (k.a, k.outerSlope, _mm_set1_pd (1.0));
    k.lineOffset = _mm_mul_pd (k.a, _mm_set1_pd (OutputSaturator::kneeValue - OutputSaturator::outerSlope));
    const __m128d b = _mm_add_pd (_mm_set1_pd (1.0), k.a);

    for (int j = 0; j < 4; ++j)
    {
        k.P[j] = _mm_set1_pd (pCoefficients[j]);
        k.Q[j] = _mm_set1_pd (qCoefficients[j]);
    }

    for (int j = 0; j < 8; ++j)
    {
        const __m128d squared = _mm_set1_pd (j < 7 ? qSquared[j] : 0.0);
        k.aE[j] = _mm_mul_pd (k.a, _mm_set1_pd (eCoefficients[j]));
        k.denominator[j] = _mm_fnmadd_pd (k.a, _mm_set1_pd (zPSquared[j]), _mm_mul_pd (b, squared));
    }

    __m128d shapedPrevious = _mm_set_pd (right.shapedPrevious, left.shapedPrevious);
    __m128d statePrevious = _mm_set_pd (right.statePrevious, left.statePrevious);

    for (int i = 0; i < count; ++i)
    {
        FrameTerms f;
        const __m128d u = _mm_div_pd ((__m128d) frames[i], k.headroom);
        f.c = _mm_fmadd_pd (k.a, shapedPrevious, u);

        for (int j = 0; j < 8; ++j)
            f.cQSquared[j] = _mm_mul_pd (f.c, _mm_set1_pd (j < 7 ? qSquared[j] : 0.0));

        f.outsideAbove = _mm_sub_pd (f.c, k.lineOffset);
        f.outsideBelow = _mm_add_pd (f.c, k.lineOffset);

        __m128d y = statePrevious;

        for (int step = 0; step < 3; ++step)
            y = newtonStep (y, f, k);

        const __m128d v = shape (y, k);
        statePrevious = newtonStep (y, f, k);
        frames[i] = (StereoFrame) _mm_mul_pd (_mm_mul_pd (_mm_sub_pd (v, shapedPrevious), k.w), k.headroom);
        shapedPrevious = v;
    }

    left.shapedPrevious = _mm_cvtsd_f64 (shapedPrevious);
    right.shapedPrevious = _mm_cvtsd_f64 (_mm_unpackhi_pd (shapedPrevious, shapedPrevious));
    left.statePrevious = _mm_cvtsd_f64 (statePrevious);
    right.statePrevious = _mm_cvtsd_f64 (_mm_unpackhi_pd (statePrevious, statePrevious));
}
} // namespace

void processLanes (OutputSaturator& left, OutputSaturator& right, StereoFrame* frames, int count) noexcept
{
    run (left, right, frames, count);
}
} // namespace outputSaturatorAvx2
#else
namespace outputSaturatorAvx2
{
void processLanes (OutputSaturator&, OutputSaturator&, StereoFrame*, int) noexcept {}
} // namespace outputSaturatorAvx2
#endif
