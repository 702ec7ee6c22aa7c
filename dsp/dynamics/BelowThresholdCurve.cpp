#include "dsp/dynamics/BelowThresholdCurve.h"

#include "dsp/core/CpuFeatures.h"
#include "dsp/core/FastMath.h"
#include "dsp/core/FrameLanes.h"
#include "dsp/core/LevelMaths.h"
#include "dsp/dynamics/CurveGainsWide.h"

#include <algorithm>
#include <cmath>

BelowThresholdCurve::BelowThresholdCurve (double inverseRatio, bool isInfinite, bool withFloor) noexcept
{
    setRatio (inverseRatio, isInfinite, withFloor);
}

void BelowThresholdCurve::setRatio (double inverseRatio, bool isInfinite, bool withFloor) noexcept
{
    const double r = 1.0 / inverseRatio;
    ratio = r;
    integerExponent = ! isInfinite && (r == 2.0 || r == 3.0) ? (int) r - 1 : 0;
    infinite = isInfinite;
    floorOn = withFloor;
    ratioBelowOne = false;
    lowConstant = 0.0;
    topKneeStart = topKneeEnd = topKneeCoefficient = 0.0;

    if (infinite)
    {
        // Gate: the output level rises from 0 at c to 2 - c, meeting unity gain with equal
        // value and slope.
        const double c = decibelsToGain (-1.5);
        const double s = 2.0 * (1.0 - c);
        lowEnd = c;
        topKneeStart = c + s;
        lowCoefficients[0] = 2.0 * (5.0 * c + 3.0 * s) / (s * s * s);
        lowCoefficients[1] = -(15.0 * c + 8.0 * s) / (s * s * s * s);
        lowCoefficients[2] = 3.0 * (2.0 * c + s) / (s * s * s * s * s);
    }
    else
    {
        if (r < 1.0)
        {
            // D + q a^3 meets a^(R - 1) at h in value and slope.
            ratioBelowOne = true;
            lowConstant = decibelsToGain (12.0 * std::log2 (1.0 / r));
            const double h = std::pow (3.0 * lowConstant / (4.0 - r), 1.0 / (r - 1.0));
            lowEnd = h;
            lowCoefficients[0] = (std::pow (h, r) * (r - 3.0) + 2.0 * h * lowConstant) / (h * h * h * h);
            lowCoefficients[1] = lowCoefficients[2] = 0.0;
        }
        else
        {
            // a^2 (alpha + beta a + gamma a^2) meets a^(R - 1) at -40 dB in value and slope.
            const double eps = decibelsToGain (-40.0);
            lowEnd = eps;
            lowCoefficients[0] = std::pow (eps, r - 3.0) * (r - 5.0) * (r - 4.0) / 2.0;
            lowCoefficients[1] = -std::pow (eps, r - 4.0) * (r - 5.0) * (r - 3.0);
            lowCoefficients[2] = std::pow (eps, r - 5.0) * (r - 4.0) * (r - 3.0) / 2.0;
        }

        if (r != 1.0)
        {
            // From -0.2 dB the output level a^R bends into a + q2 (a - fe)^4, which reaches
            // unity gain with slope 1 at fe.
            const double fa = decibelsToGain (-0.2);
            const double l = std::pow (fa, r);
            const double mu = r * std::pow (fa, r - 1.0);
            topKneeStart = fa;
            topKneeEnd = (fa * mu - 4.0 * l + 3.0 * fa) / (mu - 1.0);
            const double m1 = mu - 1.0;
            topKneeCoefficient = -(m1 * m1 * m1 * m1) / (256.0 * (fa - l) * (fa - l) * (fa - l));
        }
    }

    // The block-wise power serves bases within the middle piece [lowEnd, topKneeStart], where
    // the exponent times the logarithm stays well inside its range.
    const double p = r - 1.0;
    powerLawInBlocks =
        ! infinite && integerExponent == 0 && r != 1.0 && lowEnd > 0.0 && lowEnd < topKneeStart
        && std::abs (p) * std::max (std::abs (std::log (lowEnd)), std::abs (std::log (topKneeStart))) <= 700.0;

    // The two-lane form takes the middle piece as the level or its square, and an empty one.
    middleInLanes = infinite || integerExponent != 0 || lowEnd >= topKneeStart;

    if (floorOn && (infinite || r >= 1.0))
    {
        const double floorDecibels = infinite ? -12.0 : -(6.0 * std::log (r / 2.0) / std::log (5.0) + 6.0);
        floorGain = decibelsToGain (floorDecibels);
        floorJoin = 2.0 * floorGain;
        floorQuarterInverse = 1.0 / (4.0 * floorGain);
    }
    else
    {
        floorGain = floorJoin = floorQuarterInverse = 0.0;
    }
}

// a^(R - 1). The whole ratios 2 and 3 take a and a a: the first is what std::pow gives, the
// second the correctly rounded square, within an ulp of std::pow's, at a fraction of its cost.
double BelowThresholdCurve::powerLaw (double a) const noexcept
{
    switch (integerExponent)
    {
        case 1:
            return a;
        case 2:
            return a * a;
        default:
            return std::pow (a, ratio - 1.0);
    }
}

template <typename Value>
Value BelowThresholdCurve::gateKneePiece (Value a) const noexcept
{
    const Value u = a - lowEnd;
    return u * u * u * (lowCoefficients[0] + u * (lowCoefficients[1] + u * lowCoefficients[2])) / a;
}

template <typename Value>
Value BelowThresholdCurve::lowPiece (Value a) const noexcept
{
    if (ratioBelowOne)
        return lowConstant + lowCoefficients[0] * a * a * a;

    return a * a * (lowCoefficients[0] + a * (lowCoefficients[1] + a * lowCoefficients[2]));
}

template <typename Value>
Value BelowThresholdCurve::topKneePiece (Value a) const noexcept
{
    const Value d = a - topKneeEnd;
    return 1.0 + topKneeCoefficient * d * d * d * d / a;
}

// A smooth maximum of the gain and the floor d, meeting the gain in value and slope at 2d.
template <typename Value>
Value BelowThresholdCurve::flooredPiece (Value g) const noexcept
{
    return g * g * floorQuarterInverse + floorGain;
}

template <typename Law>
double BelowThresholdCurve::gainAt (double a, const Law& law) const noexcept
{
    double g;

    if (infinite)
        g = a < lowEnd ? 0.0 : a < topKneeStart ? gateKneePiece (a) : 1.0;
    else if (a < lowEnd)
        g = lowPiece (a);
    else if (a < topKneeStart)
        g = law (a);
    else if (a < topKneeEnd)
        g = topKneePiece (a);
    else
        g = 1.0;

    return g < floorJoin ? flooredPiece (g) : g;
}

// The decisions of gainAt() for both lanes at once, as lane bits; a level that is not a number
// fails every test and gets unity, as there. Each piece either lane lies on is evaluated for both,
// and each lane takes its own. The middle piece is the level or its square.
inline StereoFrame BelowThresholdCurve::gainLanes (StereoFrame a) const noexcept
{
    StereoFrame g = broadcastFrame<StereoFrame> (1.0);

    if (infinite)
    {
        const StereoMask closed = a < lowEnd;
        const StereoMask beforeOpen = a < topKneeStart;

        if ((laneBits (beforeOpen) & ~laneBits (closed)) != 0)
            g = (beforeOpen & ~closed) != 0 ? gateKneePiece (a) : g;

        if (laneBits (closed) != 0)
            g = closed != 0 ? StereoFrame {} : g;
    }
    else
    {
        const StereoMask inLow = a < lowEnd;
        const StereoMask beforeKnee = a < topKneeStart;
        const StereoMask beforeKneeEnd = a < topKneeEnd;
        const int lowBits = laneBits (inLow);
        const int middleBits = laneBits (beforeKnee) & ~lowBits;

        if (middleBits == 3)
            g = integerExponent == 1 ? a : a * a;
        else
        {
            if (lowBits != 0)
                g = inLow != 0 ? lowPiece (a) : g;

            if (middleBits != 0)
                g = (beforeKnee & ~inLow) != 0 ? (integerExponent == 1 ? a : a * a) : g;

            if ((laneBits (beforeKneeEnd) & ~laneBits (beforeKnee) & ~lowBits) != 0)
                g = (beforeKneeEnd & ~beforeKnee & ~inLow) != 0 ? topKneePiece (a) : g;
        }
    }

    const StereoMask low = g < floorJoin;
    return laneBits (low) != 0 ? (low != 0 ? flooredPiece (g) : g) : g;
}

double BelowThresholdCurve::gain (double level, double inverseThreshold) const noexcept
{
    return gainAt (level * inverseThreshold, [this] (double a) { return powerLaw (a); });
}

void BelowThresholdCurve::gainBlock (const double* levels, int count, double inverseThreshold,
                                     double* gains) const noexcept
{
    if (const auto* wide = widestCurveGains();
        wide != nullptr && wide->belowThreshold (*this, levels, count, inverseThreshold, gains))
        return;

    if (middleInLanes)
    {
        // Two frames at a time in the lanes of one vector.
        int i = 0;

        for (; i + 2 <= count; i += 2)
        {
            const StereoFrame g = gainLanes (StereoFrame { levels[i], levels[i + 1] } * inverseThreshold);
            gains[i] = g[0];
            gains[i + 1] = g[1];
        }

        if (i < count)
            gains[i] = gain (levels[i], inverseThreshold);

        return;
    }

    if (! powerLawInBlocks)
    {
        for (int i = 0; i < count; ++i)
            gains[i] = gain (levels[i], inverseThreshold);

        return;
    }

    // The frames on the middle piece are gathered, their powers taken in one pass over vector
    // lanes, and the pieces then evaluated frame by frame, the middle one taking the powers in
    // the order gathered.
    constexpr int chunk = 64;
    const double exponent = ratio - 1.0;
    double powers[chunk];

    for (int start = 0; start < count; start += chunk)
    {
        const int n = std::min (chunk, count - start);
        const double* x = levels + start;
        int gathered = 0;

        for (int i = 0; i < n; ++i)
        {
            const double a = x[i] * inverseThreshold;

            if (a >= lowEnd && a < topKneeStart)
                powers[gathered++] = a;
        }

        fastMath::powBlock (powers, exponent, powers, gathered);
        int next = 0;

        for (int i = 0; i < n; ++i)
            gains[start + i] = gainAt (x[i] * inverseThreshold, [&] (double) { return powers[next++]; });
    }
}

// The lanes of a stereo frame are two doubles in a row, and no lane depends on another.
void BelowThresholdCurve::gainBlock (const StereoFrame* levels, int count, double inverseThreshold,
                                     StereoFrame* gains) const noexcept
{
    if (const auto* wide = widestCurveGains();
        wide != nullptr && wide->belowThreshold (*this, levels, count, inverseThreshold, gains))
        return;

    if (middleInLanes)
    {
        // Two frames at a time, regrouped so that a vector holds one channel's lanes, which
        // usually lie on one piece.
        int i = 0;

        for (; i + 2 <= count; i += 2)
        {
            const StereoFrame first = levels[i] * inverseThreshold, second = levels[i + 1] * inverseThreshold;
            const StereoFrame left = gainLanes (StereoFrame { first[0], second[0] });
            const StereoFrame right = gainLanes (StereoFrame { first[1], second[1] });
            gains[i] = StereoFrame { left[0], right[0] };
            gains[i + 1] = StereoFrame { left[1], right[1] };
        }

        if (i < count)
            gains[i] = gainLanes (levels[i] * inverseThreshold);

        return;
    }

    gainBlock (reinterpret_cast<const double*> (levels), 2 * count, inverseThreshold,
               reinterpret_cast<double*> (gains));
}
