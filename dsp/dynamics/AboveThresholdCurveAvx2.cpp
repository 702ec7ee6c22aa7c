/*
 * Computes the gains of a block of levels on 256-bit vectors, for curves of finite and infinite
 * ratio. The mono and stereo entry points meet in aboveThresholdLanes(), which chooses the set of
 * pieces once per call and hands it to gainsOf() as a function object. That object sorts the lanes
 * of a vector by comparing them with the curve's limits, evaluates just the pieces that a counted
 * lane needs and merges them by mask. On other architectures, empty functions stand in.
 */
#include "dsp/dynamics/CurveGainsAvx2.h"

#include "dsp/dynamics/GainComputer.h"
#include "dsp/dynamics/RatioCurveTable.h"

#if defined(__x86_64__) || defined(__i386__)
#include "dsp/dynamics/CurveLanesAvx2.h"

namespace curveGainsAvx2
{
namespace
{
using namespace curveLanesAvx2;

// The pieces of a finite ratio's curve, as GainComputer::gain() evaluates them.
struct FinitePieces
{
    const GainComputer& curve;
    // The table row from its column 1 on, so column k of the row is c[k - 1].
    const double* c;

    KZV_AVX2 __m256d knee (__m256d a) const noexcept
    {
        return add (all (1.0), mul (mul (add (all (curve.kneeA), mul (all (curve.kneeB), a)), a), a));
    }

    // Horner's scheme from c[8] down to c[0]; dividing the resulting output level by a turns it
    // into a gain.
    KZV_AVX2 __m256d polynomial (__m256d a) const noexcept
    {
        __m256d sum = all (c[8]);

        for (int i = 7; i >= 0; --i)
            sum = add (mul (sum, a), all (c[i]));

        return div (sum, a);
    }

    // Continues the output level as a straight line past the table's range: at a = rangeEnd the
    // gain is rangeEndValue / rangeEnd.
    KZV_AVX2 __m256d extension (__m256d a) const noexcept
    {
        const double rangeEnd = c[ratioCurveRangeEndColumn - 1];
        return div (add (all (curve.rangeEndValue), mul (all (curve.rangeEndSlope), sub (a, all (rangeEnd)))), a);
    }

    // A sixth power of the distance to limitEnd, so the gain meets the constant limitGain there
    // without a kink.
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
        // Without the mask, an uncounted lane could defeat the shortcuts below: with used = 0011,
        // bits 0111 become 0011 and match.
        const int kneeBits = bitsOf (inKnee) & used;

        if (kneeBits == used)
            return knee (a);

        const __m256d beforeLimit = below (a, curve.limitStart);
        const __m256d inRange = below (a, c[ratioCurveRangeEndColumn - 1]);
        const __m256d beforeLimitEnd = below (a, curve.limitEnd);
        // The knee takes precedence over later pieces. For used 1111, knee 0001, beforeLimit and
        // beforeLimitEnd 0111 and inRange 0011, this gives 0110, split into polynomial 0010 and
        // extension 0100; lane 1000 keeps the limit.
        const int beforeLimitBits = bitsOf (beforeLimit) & used & ~kneeBits;
        const int polynomialBits = beforeLimitBits & bitsOf (inRange);
        const int extensionBits = beforeLimitBits & ~polynomialBits;
        const int blendBits = bitsOf (beforeLimitEnd) & used & ~kneeBits & ~beforeLimitBits;

        if (polynomialBits == used)
            return polynomial (a);

        if (blendBits == used)
            return limitBlend (a);

        // Starting from the limit gain covers lanes at or past limitEnd, which need no evaluation.
        __m256d g = all (curve.limitGain);

        if (kneeBits != 0)
            g = take (g, knee (a), inKnee);

        // andnot inverts its first operand. These masks ignore used, so uncounted lanes may
        // receive any piece's value.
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

    // At limitStart u is 0 and the gain exactly 1, which joins the unity piece.
    KZV_AVX2 __m256d knee (__m256d a) const noexcept
    {
        const __m256d u = sub (a, all (curve.limitStart));
        const __m256d cubic = mul (mul (mul (u, u), u), add (all (curve.kneeA), mul (all (curve.kneeB), u)));
        return add (all (1.0), div (cubic, a));
    }

    KZV_AVX2 __m256d operator() (__m256d a, int used) const noexcept
    {
        const __m256d unity = below (a, curve.limitStart);
        // From limitEnd on, the gain 1 / a holds the output at 1: a = 2 gives 0.5. A NaN fails
        // both tests, lands there too and stays NaN.
        const __m256d beforeHold = below (a, curve.limitEnd);
        const int unityBits = bitsOf (unity);
        const int kneeBits = bitsOf (beforeHold) & ~unityBits & used;
        const int holdBits = ~bitsOf (beforeHold) & ~unityBits & used;
        __m256d g = all (1.0);

        if (kneeBits != 0)
            g = take (g, knee (a), _mm256_andnot_pd (unity, beforeHold));

        // The hold where a lane is neither before the limit start nor before its end.
        if (holdBits != 0)
            g = take (div (all (1.0), a), g, _mm256_or_pd (unity, beforeHold));

        return g;
    }
};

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

// A stereo frame is read as two neighbouring doubles, while count still counts frames.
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
// Leaves gains unwritten, as does the stereo form.
void aboveThreshold (const GainComputer&, const double*, int, double, double*) noexcept {}

void aboveThreshold (const GainComputer&, const StereoFrame*, int, double, StereoFrame*) noexcept {}
} // namespace curveGainsAvx2

#endif
