// The transfer curves' block forms, written once over a width's lanes. Each width's file
// (CurveGainsAvx2.cpp, CurveGainsAvx512.cpp) defines its Lanes and KZV_CURVE_TARGET, the target
// attribute of its instruction set, and then includes this file: every function here carries that
// target, so that it inlines into the file's entry points and passes vectors as that width does.
// The definitions sit in an unnamed namespace, so that each width's copy stays its own file's.
//
// Lanes gives the vector V of doubles and U of unsigned 64-bit integers (GCC's vector
// extensions, with size lanes), its comparison masks M and the operations whose instructions
// differ by width. Each curve piece any lane lies on is evaluated once for all lanes with the
// operations of the curve's gain(), in the same order and without fused multiply-adds (the
// 256-bit form's target has none, the 512-bit file is built without contraction), so that every
// gain is the one gain() gives, bit for bit.
#ifndef KZV_CURVE_TARGET
#error "Define KZV_CURVE_TARGET, and the Lanes it builds for, before including CurvePieces.h"
#endif

#include "dsp/core/FastMath.h"
#include "dsp/dynamics/BelowThresholdCurve.h"
#include "dsp/dynamics/GainComputer.h"
#include "dsp/dynamics/RatioCurveTable.h"

#include <cstdint>

namespace
{
namespace curvePieces
{
using V = Lanes::V;
using U = Lanes::U;
using M = Lanes::M;

KZV_CURVE_TARGET inline V all (double value) noexcept
{
    return Lanes::all (value);
}

// The lanes of a below limit, as a mask.
KZV_CURVE_TARGET inline M below (V a, double limit) noexcept
{
    return Lanes::below (a, limit);
}

KZV_CURVE_TARGET inline int bitsOf (M mask) noexcept
{
    return Lanes::bitsOf (mask);
}

// The pieces of a finite ratio's curve, as GainComputer::gain() evaluates them.
struct FinitePieces
{
    const GainComputer& curve;
    const double* c;

    KZV_CURVE_TARGET V knee (V a) const noexcept
    {
        return all (1.0) + (all (curve.kneeA) + all (curve.kneeB) * a) * a * a;
    }

    KZV_CURVE_TARGET V polynomial (V a) const noexcept
    {
        V sum = all (c[8]);

        for (int i = 7; i >= 0; --i)
            sum = sum * a + all (c[i]);

        return sum / a;
    }

    KZV_CURVE_TARGET V extension (V a) const noexcept
    {
        const double rangeEnd = c[ratioCurveRangeEndColumn - 1];
        return (all (curve.rangeEndValue) + all (curve.rangeEndSlope) * (a - all (rangeEnd))) / a;
    }

    KZV_CURVE_TARGET V limitBlend (V a) const noexcept
    {
        const V d = a - all (curve.limitEnd);
        const V d3 = d * d * d;
        return all (curve.limitCoefficient) * d3 * d3 + all (curve.limitGain);
    }

    // used: the lanes that count, as bits.
    KZV_CURVE_TARGET V operator() (V a, int used) const noexcept
    {
        // The decisions of GainComputer::pieceOf(), lane by lane, as bits; a level that is not
        // a number fails every test and lands on the limit, as there. Most groups of lanes lie
        // on one piece, which is then all there is to evaluate.
        const M inKnee = below (a, curve.kneeEnd);
        const int kneeBits = bitsOf (inKnee) & used;

        if (kneeBits == used)
            return knee (a);

        const M beforeLimit = below (a, curve.limitStart);
        const M inRange = below (a, c[ratioCurveRangeEndColumn - 1]);
        const M beforeLimitEnd = below (a, curve.limitEnd);
        const int beforeLimitBits = bitsOf (beforeLimit) & used & ~kneeBits;
        const int polynomialBits = beforeLimitBits & bitsOf (inRange);
        const int extensionBits = beforeLimitBits & ~polynomialBits;
        const int blendBits = bitsOf (beforeLimitEnd) & used & ~kneeBits & ~beforeLimitBits;

        if (polynomialBits == used)
            return polynomial (a);

        if (blendBits == used)
            return limitBlend (a);

        V g = all (curve.limitGain);

        if (kneeBits != 0)
            g = Lanes::take (g, knee (a), inKnee);

        if (polynomialBits != 0)
            g = Lanes::take (g, polynomial (a), Lanes::andNot (inKnee, Lanes::both (beforeLimit, inRange)));

        if (extensionBits != 0)
            g = Lanes::take (g, extension (a), Lanes::andNot (inKnee, Lanes::andNot (inRange, beforeLimit)));

        if (blendBits != 0)
            g = Lanes::take (g, limitBlend (a), Lanes::andNot (inKnee, Lanes::andNot (beforeLimit, beforeLimitEnd)));

        return g;
    }
};

// The limiter's pieces (an infinite ratio), as GainComputer::gain() evaluates them.
struct LimiterPieces
{
    const GainComputer& curve;

    KZV_CURVE_TARGET V knee (V a) const noexcept
    {
        const V u = a - all (curve.limitStart);
        const V cubic = u * u * u * (all (curve.kneeA) + all (curve.kneeB) * u);
        return all (1.0) + cubic / a;
    }

    KZV_CURVE_TARGET V operator() (V a, int used) const noexcept
    {
        const M unity = below (a, curve.limitStart);
        const M beforeHold = below (a, curve.limitEnd);
        const int unityBits = bitsOf (unity);
        const int kneeBits = bitsOf (beforeHold) & ~unityBits & used;
        const int holdBits = ~bitsOf (beforeHold) & ~unityBits & used;
        V g = all (1.0);

        if (kneeBits != 0)
            g = Lanes::take (g, knee (a), Lanes::andNot (unity, beforeHold));

        // The hold where a lane is neither before the limit start nor before its end.
        if (holdBits != 0)
            g = Lanes::take (all (1.0) / a, g, Lanes::either (unity, beforeHold));

        return g;
    }
};

KZV_CURVE_TARGET inline U allBits (std::uint64_t value) noexcept
{
    return U {} + value;
}

// fastMath::logOfNormal, lane by lane: the same operations in the same order.
KZV_CURVE_TARGET inline V logOfNormal (V x) noexcept
{
    using namespace fastMath::detail;

    const U bits = (U) x;
    const U mantissa = bits & allBits (mantissaMask);
    const U high = (mantissa + allBits ((std::uint64_t (1) << 52) - sqrtTwoMantissa)) >> 52;
    const V m = (V) (mantissa | ((allBits (1023) - high) << 52));
    const V e = (V) (((bits >> 52) + high) | allBits (bitsOf2To52)) - all (exponentShift);

    const V t = (m - all (1.0)) / (m + all (1.0));
    const V s = t * t;
    const V s2 = s * s;
    const V s4 = s2 * s2;
    const V p01 = all (1.0 / 3.0) + s * all (1.0 / 5.0);
    const V p23 = all (1.0 / 7.0) + s * all (1.0 / 9.0);
    const V p45 = all (1.0 / 11.0) + s * all (1.0 / 13.0);
    const V p67 = all (1.0 / 15.0) + s * all (1.0 / 17.0);
    const V sum = (p01 + s2 * p23) + s4 * ((p45 + s2 * p67) + s4 * all (1.0 / 19.0));
    const V t2 = t + t;
    return e * all (ln2High) + ((t2 + t2 * s * sum) + e * all (ln2Low));
}

// fastMath::expInRange, lane by lane: the same operations in the same order.
KZV_CURVE_TARGET inline V expInRange (V y) noexcept
{
    using namespace fastMath::detail;

    const V shifted = y * all (inverseLn2) + all (roundingShift);
    const V k = shifted - all (roundingShift);
    const V r = (y - k * all (ln2High)) - k * all (ln2Low);

    const V r2 = r * r;
    const V r4 = r2 * r2;
    const V r8 = r4 * r4;
    const V p01 = all (0.5) + r * all (1.0 / 6.0);
    const V p23 = all (1.0 / 24.0) + r * all (1.0 / 120.0);
    const V p45 = all (1.0 / 720.0) + r * all (1.0 / 5040.0);
    const V p67 = all (1.0 / 40320.0) + r * all (1.0 / 362880.0);
    const V p89 = all (1.0 / 3628800.0) + r * all (1.0 / 39916800.0);
    const V sum = ((p01 + r2 * p23) + r4 * (p45 + r2 * p67)) + r8 * (p89 + r2 * all (1.0 / 479001600.0));

    const V scale = (V) (((U) shifted + allBits (1023)) << 52);
    return (all (1.0) + (r + r2 * sum)) * scale;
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
KZV_CURVE_TARGET inline V floored (const BelowThresholdCurve& curve, V g, int used) noexcept
{
    const M low = below (g, curve.floorJoin);

    if ((bitsOf (low) & used) == 0)
        return g;

    return Lanes::take (g, g * g * all (curve.floorQuarterInverse) + all (curve.floorGain), low);
}

// The pieces of an expander's or an upward compressor's curve, as BelowThresholdCurve::gainAt()
// evaluates them.
template <Law law>
struct BelowPieces
{
    const BelowThresholdCurve& curve;

    KZV_CURVE_TARGET V low (V a) const noexcept
    {
        const double* c = curve.lowCoefficients;

        if (curve.ratioBelowOne)
            return all (curve.lowConstant) + all (c[0]) * a * a * a;

        return a * a * (all (c[0]) + a * (all (c[1]) + a * all (c[2])));
    }

    KZV_CURVE_TARGET V middle (V a) const noexcept
    {
        if constexpr (law == Law::level)
            return a;
        else if constexpr (law == Law::square)
            return a * a;
        else
            return expInRange (all (curve.ratio - 1.0) * logOfNormal (a));
    }

    KZV_CURVE_TARGET V topKnee (V a) const noexcept
    {
        const V d = a - all (curve.topKneeEnd);
        const V quartic = all (curve.topKneeCoefficient) * d * d * d * d;
        return all (1.0) + quartic / a;
    }

    KZV_CURVE_TARGET V operator() (V a, int used) const noexcept
    {
        // Below the low end, before the top knee, before the top knee's end, else unity; a level
        // that is not a number fails every test and gets unity, as there.
        const M inLow = below (a, curve.lowEnd);
        const M beforeKnee = below (a, curve.topKneeStart);
        const M beforeKneeEnd = below (a, curve.topKneeEnd);
        const int lowBits = bitsOf (inLow) & used;
        const int middleBits = bitsOf (beforeKnee) & used & ~lowBits;
        const int kneeBits = bitsOf (beforeKneeEnd) & used & ~lowBits & ~bitsOf (beforeKnee);

        if constexpr (law != Law::none)
        {
            if (middleBits == used)
                return floored (curve, middle (a), used);
        }

        V g = all (1.0);

        if (lowBits != 0)
            g = Lanes::take (g, low (a), inLow);

        if constexpr (law != Law::none)
        {
            if (middleBits != 0)
                g = Lanes::take (g, middle (a), Lanes::andNot (inLow, beforeKnee));
        }

        if (kneeBits != 0)
            g = Lanes::take (g, topKnee (a), Lanes::andNot (inLow, Lanes::andNot (beforeKnee, beforeKneeEnd)));

        return floored (curve, g, used);
    }
};

// The gate's pieces (an infinite ratio), as BelowThresholdCurve::gainAt() evaluates them.
struct GatePieces
{
    const BelowThresholdCurve& curve;

    KZV_CURVE_TARGET V knee (V a) const noexcept
    {
        const double* c = curve.lowCoefficients;
        const V u = a - all (curve.lowEnd);
        const V cubic = u * u * u * (all (c[0]) + u * (all (c[1]) + u * all (c[2])));
        return cubic / a;
    }

    KZV_CURVE_TARGET V operator() (V a, int used) const noexcept
    {
        const M closed = below (a, curve.lowEnd);
        const M beforeOpen = below (a, curve.topKneeStart);
        const int closedBits = bitsOf (closed) & used;
        const int kneeBits = bitsOf (beforeOpen) & used & ~closedBits;
        V g = all (1.0);

        if (kneeBits != 0)
            g = Lanes::take (g, knee (a), Lanes::andNot (closed, beforeOpen));

        if (closedBits != 0)
            g = Lanes::take (g, all (0.0), closed);

        return floored (curve, g, used);
    }
};

// gains[j] = pieces (levels[j] x inverseThreshold), a register of lanes at a time: pieces (a,
// used) gives the curve at the lanes of a, used (as bits) telling the lanes that count.
template <typename Pieces>
KZV_CURVE_TARGET void gainsOf (const Pieces& pieces, const double* levels, int count, double inverseThreshold,
                               double* gains) noexcept
{
    const V scale = all (inverseThreshold);
    int j = 0;

    for (; j + Lanes::size <= count; j += Lanes::size)
        Lanes::store (gains + j, pieces (Lanes::load (levels + j) * scale, (1 << Lanes::size) - 1));

    // The last levels, fewer than a register's lanes; the other lanes read as 0.
    if (j < count)
        Lanes::storeFirst (gains + j, count - j,
                           pieces (Lanes::loadFirst (levels + j, count - j) * scale, (1 << (count - j)) - 1));
}

// The same for stereo frames, a register's count at a time: the left lanes in one register and
// the right lanes in another, so that the lanes of a register, following one channel's level,
// usually share a piece.
template <typename Pieces>
KZV_CURVE_TARGET void stereoGainsOf (const Pieces& pieces, const double* levels, int frames, double inverseThreshold,
                                     double* gains) noexcept
{
    const V scale = all (inverseThreshold);
    const int every = (1 << Lanes::size) - 1;
    int i = 0;

    for (; i + Lanes::size <= frames; i += Lanes::size)
    {
        const double* in = levels + 2 * i;
        double* out = gains + 2 * i;
        V left, right;
        Lanes::unzip (Lanes::load (in) * scale, Lanes::load (in + Lanes::size) * scale, left, right);
        Lanes::zip (pieces (left, every), pieces (right, every), out, out + Lanes::size);
    }

    gainsOf (pieces, levels + 2 * i, 2 * (frames - i), inverseThreshold, gains + 2 * i);
}

template <typename Pieces>
KZV_CURVE_TARGET void gainsOf (const Pieces& pieces, const double* levels, int count, bool stereo,
                               double inverseThreshold, double* gains) noexcept
{
    if (stereo)
        stereoGainsOf (pieces, levels, count, inverseThreshold, gains);
    else
        gainsOf (pieces, levels, count, inverseThreshold, gains);
}

KZV_CURVE_TARGET void aboveThreshold (const GainComputer& curve, const double* levels, int count, bool stereo,
                                      double inverseThreshold, double* gains) noexcept
{
    if (curve.infinite)
        gainsOf (LimiterPieces { curve }, levels, count, stereo, inverseThreshold, gains);
    else
        gainsOf (FinitePieces { curve, ratioCurveTable[curve.row] + 1 }, levels, count, stereo, inverseThreshold,
                 gains);
}

// The law the baseline's block form takes for the middle piece, or false where it calls the
// library's power there.
inline bool middleLaw (const BelowThresholdCurve& curve, Law& law) noexcept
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

KZV_CURVE_TARGET bool belowThreshold (const BelowThresholdCurve& curve, const double* levels, int count, bool stereo,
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
} // namespace curvePieces
} // namespace
