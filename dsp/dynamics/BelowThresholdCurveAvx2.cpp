#include "dsp/dynamics/CurveGainsAvx2.h"

#include "dsp/core/FastMath.h"
#include "dsp/dynamics/BelowThresholdCurve.h"

#include <cstdint>

#if defined(__x86_64__) || defined(__i386__)
#include "dsp/dynamics/CurveLanesAvx2.h"

namespace curveGainsAvx2
{
namespace
{
using namespace curveLanesAvx2;

KZV_AVX2 inline __m256i allBits (std::uint64_t value) noexcept
{
    return _mm256_set1_epi64x ((long long) value);
}

// fastMath::logOfNormal, lane by lane: the same operations in the same order.
KZV_AVX2 inline __m256d logOfNormal (__m256d x) noexcept
{
    using namespace fastMath::detail;

    const __m256i bits = _mm256_castpd_si256 (x);
    const __m256i mantissa = _mm256_and_si256 (bits, allBits (mantissaMask));
    const __m256i high =
        _mm256_srli_epi64 (_mm256_add_epi64 (mantissa, allBits ((std::uint64_t (1) << 52) - sqrtTwoMantissa)), 52);
    const __m256d m = _mm256_castsi256_pd (
        _mm256_or_si256 (mantissa, _mm256_slli_epi64 (_mm256_sub_epi64 (allBits (1023), high), 52)));
    const __m256d e = sub (_mm256_castsi256_pd (_mm256_or_si256 (_mm256_add_epi64 (_mm256_srli_epi64 (bits, 52), high),
                                                                 allBits (bitsOf2To52))),
                           all (exponentShift));

    const __m256d t = div (sub (m, all (1.0)), add (m, all (1.0)));
    const __m256d s = mul (t, t);
    const __m256d s2 = mul (s, s);
    const __m256d s4 = mul (s2, s2);
    const __m256d p01 = add (all (1.0 / 3.0), mul (s, all (1.0 / 5.0)));
    const __m256d p23 = add (all (1.0 / 7.0), mul (s, all (1.0 / 9.0)));
    const __m256d p45 = add (all (1.0 / 11.0), mul (s, all (1.0 / 13.0)));
    const __m256d p67 = add (all (1.0 / 15.0), mul (s, all (1.0 / 17.0)));
    const __m256d sum =
        add (add (p01, mul (s2, p23)), mul (s4, add (add (p45, mul (s2, p67)), mul (s4, all (1.0 / 19.0)))));
    const __m256d t2 = add (t, t);
    return add (mul (e, all (ln2High)), add (add (t2, mul (mul (t2, s), sum)), mul (e, all (ln2Low))));
}

// fastMath::expInRange, lane by lane: the same operations in the same order.
KZV_AVX2 inline __m256d expInRange (__m256d y) noexcept
{
    using namespace fastMath::detail;

    const __m256d shifted = add (mul (y, all (inverseLn2)), all (roundingShift));
    const __m256d k = sub (shifted, all (roundingShift));
    const __m256d r = sub (sub (y, mul (k, all (ln2High))), mul (k, all (ln2Low)));

    const __m256d r2 = mul (r, r);
    const __m256d r4 = mul (r2, r2);
    const __m256d r8 = mul (r4, r4);
    const __m256d p01 = add (all (0.5), mul (r, all (1.0 / 6.0)));
    const __m256d p23 = add (all (1.0 / 24.0), mul (r, all (1.0 / 120.0)));
    const __m256d p45 = add (all (1.0 / 720.0), mul (r, all (1.0 / 5040.0)));
    const __m256d p67 = add (all (1.0 / 40320.0), mul (r, all (1.0 / 362880.0)));
    const __m256d p89 = add (all (1.0 / 3628800.0), mul (r, all (1.0 / 39916800.0)));
    const __m256d sum = add (add (add (p01, mul (r2, p23)), mul (r4, add (p45, mul (r2, p67)))),
                             mul (r8, add (p89, mul (r2, all (1.0 / 479001600.0)))));

    const __m256d scale =
        _mm256_castsi256_pd (_mm256_slli_epi64 (_mm256_add_epi64 (_mm256_castpd_si256 (shifted), allBits (1023)), 52));
    return mul (add (all (1.0), add (r, mul (r2, sum))), scale);
}

// The middle piece's power law a^(R - 1) as the baseline's block form takes it: a or a a for the
// whole ratios 2 and 3, else fastMath::powBlock's power; none where the middle piece is empty.
enum class Law
{
    none,
    level,
    square,
    power
};

// The smooth floor of BelowThresholdCurve::gainAt() over the gains g (with the floor off, its
// join is 0 and only a gain below 0 would meet it, as there).
KZV_AVX2 inline __m256d floored (const BelowThresholdCurve& curve, __m256d g, int used) noexcept
{
    const __m256d low = below (g, curve.floorJoin);

    if ((bitsOf (low) & used) == 0)
        return g;

    return take (g, add (mul (mul (g, g), all (curve.floorQuarterInverse)), all (curve.floorGain)), low);
}

// The pieces of an expander's or an upward compressor's curve, as BelowThresholdCurve::gainAt()
// evaluates them.
template <Law law>
struct BelowPieces
{
    const BelowThresholdCurve& curve;

    KZV_AVX2 __m256d low (__m256d a) const noexcept
    {
        const double* c = curve.lowCoefficients;

        if (curve.ratioBelowOne)
            return add (all (curve.lowConstant), mul (mul (mul (all (c[0]), a), a), a));

        return mul (mul (a, a), add (all (c[0]), mul (a, add (all (c[1]), mul (a, all (c[2]))))));
    }

    KZV_AVX2 __m256d middle (__m256d a) const noexcept
    {
        if constexpr (law == Law::level)
            return a;
        else if constexpr (law == Law::square)
            return mul (a, a);
        else
            return expInRange (mul (all (curve.ratio - 1.0), logOfNormal (a)));
    }

    KZV_AVX2 __m256d topKnee (__m256d a) const noexcept
    {
        const __m256d d = sub (a, all (curve.topKneeEnd));
        const __m256d quartic = mul (mul (mul (mul (all (curve.topKneeCoefficient), d), d), d), d);
        return add (all (1.0), div (quartic, a));
    }

    KZV_AVX2 __m256d operator() (__m256d a, int used) const noexcept
    {
        // Below the low end, before the top knee, before the top knee's end, else unity; a level
        // that is not a number fails every test and gets unity, as there.
        const __m256d inLow = below (a, curve.lowEnd);
        const __m256d beforeKnee = below (a, curve.topKneeStart);
        const __m256d beforeKneeEnd = below (a, curve.topKneeEnd);
        const int lowBits = bitsOf (inLow) & used;
        const int middleBits = bitsOf (beforeKnee) & used & ~lowBits;
        const int kneeBits = bitsOf (beforeKneeEnd) & used & ~lowBits & ~bitsOf (beforeKnee);

        if constexpr (law != Law::none)
        {
            if (middleBits == used)
                return floored (curve, middle (a), used);
        }

        __m256d g = all (1.0);

        if (lowBits != 0)
            g = take (g, low (a), inLow);

        if constexpr (law != Law::none)
        {
            if (middleBits != 0)
                g = take (g, middle (a), _mm256_andnot_pd (inLow, beforeKnee));
        }

        if (kneeBits != 0)
            g = take (g, topKnee (a), _mm256_andnot_pd (inLow, _mm256_andnot_pd (beforeKnee, beforeKneeEnd)));

        return floored (curve, g, used);
    }
};

// The gate's pieces (an infinite ratio), as BelowThresholdCurve::gainAt() evaluates them.
struct GatePieces
{
    const BelowThresholdCurve& curve;

    KZV_AVX2 __m256d knee (__m256d a) const noexcept
    {
        const double* c = curve.lowCoefficients;
        const __m256d u = sub (a, all (curve.lowEnd));
        const __m256d cubic =
            mul (mul (mul (u, u), u), add (all (c[0]), mul (u, add (all (c[1]), mul (u, all (c[2]))))));
        return div (cubic, a);
    }

    KZV_AVX2 __m256d operator() (__m256d a, int used) const noexcept
    {
        const __m256d closed = below (a, curve.lowEnd);
        const __m256d beforeOpen = below (a, curve.topKneeStart);
        const int closedBits = bitsOf (closed) & used;
        const int kneeBits = bitsOf (beforeOpen) & used & ~closedBits;
        __m256d g = all (1.0);

        if (kneeBits != 0)
            g = take (g, knee (a), _mm256_andnot_pd (closed, beforeOpen));

        if (closedBits != 0)
            g = take (g, _mm256_setzero_pd(), closed);

        return floored (curve, g, used);
    }
};

// The law the baseline's block form takes for the middle piece, or false where it calls the
// library's power there.
bool middleLaw (const BelowThresholdCurve& curve, Law& law) noexcept
{
    if (curve.infinite || curve.lowEnd >= curve.topKneeStart)
        law = Law::none;
    else if (curve.integerExponent == 1)
        law = Law::level;
    else if (curve.integerExponent == 2)
        law = Law::square;
    else if (curve.powerLawInBlocks)
        law = Law::power;
    else
        return false;

    return true;
}

KZV_AVX2 bool belowThresholdLanes (const BelowThresholdCurve& curve, const double* levels, int count, bool stereo,
                                   double inverseThreshold, double* gains) noexcept
{
    Law law;

    if (! middleLaw (curve, law))
        return false;

    if (curve.infinite)
        gainsOf (GatePieces { curve }, levels, count, stereo, inverseThreshold, gains);
    else if (law == Law::none)
        gainsOf (BelowPieces<Law::none> { curve }, levels, count, stereo, inverseThreshold, gains);
    else if (law == Law::level)
        gainsOf (BelowPieces<Law::level> { curve }, levels, count, stereo, inverseThreshold, gains);
    else if (law == Law::square)
        gainsOf (BelowPieces<Law::square> { curve }, levels, count, stereo, inverseThreshold, gains);
    else
        gainsOf (BelowPieces<Law::power> { curve }, levels, count, stereo, inverseThreshold, gains);

    return true;
}
} // namespace

KZV_AVX2 bool belowThreshold (const BelowThresholdCurve& curve, const double* levels, int count,
                              double inverseThreshold, double* gains) noexcept
{
    return belowThresholdLanes (curve, levels, count, false, inverseThreshold, gains);
}

KZV_AVX2 bool belowThreshold (const BelowThresholdCurve& curve, const StereoFrame* levels, int count,
                              double inverseThreshold, StereoFrame* gains) noexcept
{
    return belowThresholdLanes (curve, reinterpret_cast<const double*> (levels), count, true, inverseThreshold,
                                reinterpret_cast<double*> (gains));
}
} // namespace curveGainsAvx2

#else

// Never called where cpuHasAvx2Fma() is false.
namespace curveGainsAvx2
{
bool belowThreshold (const BelowThresholdCurve&, const double*, int, double, double*) noexcept
{
    return false;
}

bool belowThreshold (const BelowThresholdCurve&, const StereoFrame*, int, double, StereoFrame*) noexcept
{
    return false;
}
} // namespace curveGainsAvx2

#endif
