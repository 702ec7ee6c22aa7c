#include "dsp/dynamics/GainComputer.h"

#include "dsp/core/CpuFeatures.h"
#include "dsp/core/FrameLanes.h"
#include "dsp/core/LevelMaths.h"
#include "dsp/dynamics/CurveGainsWide.h"
#include "dsp/dynamics/RatioCurveTable.h"

#include <algorithm>
#include <cmath>

GainComputer::GainComputer (double ratio, bool isInfinite) noexcept
{
    setRatio (ratio, isInfinite);
}

void GainComputer::setRatio (double ratio, bool isInfinite) noexcept
{
    infinite = isInfinite;

    if (infinite)
    {
        // Limiter: the output level rises from c with slope 1 to exactly the threshold, which
        // it reaches with slope 0 at 2 - c, and stays there.
        const double c = decibelsToGain (-3.0);
        const double d = 1.0 - c;
        inverseRatio = 0.0;
        row = 0;
        kneeEnd = 0.0;
        rangeEndValue = rangeEndSlope = 0.0;
        limitStart = c;
        limitEnd = 2.0 - c;
        kneeA = -1.0 / (4.0 * d * d);
        kneeB = 1.0 / (16.0 * d * d * d);
        limitGain = 1.0;
        limitCoefficient = 0.0;
        return;
    }

    // Written so that a ratio that is not a number lands on row 0 instead of an invalid cast.
    const double quantised = std::floor (10.0 * ratio + 0.5) - 5.0;
    row = quantised >= 0.0 ? (int) std::min (quantised, double (ratioCurveRowCount - 1)) : 0;
    inverseRatio = 1.0 / (row / 10.0 + 0.5);

    const double e = inverseRatio;
    kneeEnd = e == 1.0 ? std::exp (1.0 / 3.0) : std::pow (3.0 / (4.0 - e), 1.0 / (e - 1.0));

    // The knee starts at gain 1 with zero slope and meets P(a) / a at f in value and slope.
    const double f = kneeEnd;
    const double g = polynomial (f);
    const double h = polynomialSlope (f);
    kneeA = -(3.0 * f - 4.0 * g + h * f) / (f * f * f);
    kneeB = (2.0 * f - 3.0 * g + h * f) / (f * f * f * f);

    const double rangeEnd = ratioCurveTable[row][ratioCurveRangeEndColumn];
    rangeEndValue = polynomial (rangeEnd);
    rangeEndSlope = polynomialSlope (rangeEnd);

    if (e == 1.0)
    {
        limitStart = limitEnd = 1000.0;
        limitGain = 1.0;
        limitCoefficient = 0.0;
        return;
    }

    // The limit starts where the pure power law has changed the gain by 6 dB; from there a
    // sixth-order piece reaches the limit gain with zero slope at w.
    const bool compressing = e < 1.0;
    const double base = decibelsToGain (compressing ? -6.0 : 6.0);
    limitGain = decibelsToGain (compressing ? -12.0 : 12.0);
    limitStart = std::pow (base, 1.0 / (e - 1.0));

    const double u = polynomialGain (limitStart);
    const double b = polynomialGainSlope (limitStart);
    limitEnd = limitStart - 6.0 * (u - limitGain) / b;
    limitCoefficient = b / (6.0 * std::pow (limitStart - limitEnd, 5.0));
}

template <typename Value>
Value GainComputer::limiterKneePiece (Value a) const noexcept
{
    const Value u = a - limitStart;
    return 1.0 + u * u * u * (kneeA + kneeB * u) / a;
}

template <typename Value>
Value GainComputer::kneePiece (Value a) const noexcept
{
    return 1.0 + (kneeA + kneeB * a) * a * a;
}

template <typename Value>
Value GainComputer::polynomialPiece (Value a, const Value* c) const noexcept
{
    Value sum = c[8];

    for (int i = 7; i >= 0; --i)
        sum = sum * a + c[i];

    return sum / a;
}

template <typename Value>
Value GainComputer::extensionPiece (Value a) const noexcept
{
    const double rangeEnd = ratioCurveTable[row][ratioCurveRangeEndColumn];
    return (rangeEndValue + rangeEndSlope * (a - rangeEnd)) / a;
}

template <typename Value>
Value GainComputer::limitBlendPiece (Value a) const noexcept
{
    const Value d = a - limitEnd;
    const Value d3 = d * d * d;
    return limitCoefficient * d3 * d3 + limitGain;
}

GainComputer::Piece GainComputer::pieceOf (double a) const noexcept
{
    if (infinite)
        return a < limitStart ? Piece::limiterUnity : a < limitEnd ? Piece::limiterKnee : Piece::limiterHold;

    if (a < kneeEnd)
        return Piece::knee;

    if (a < limitStart)
        return a < ratioCurveTable[row][ratioCurveRangeEndColumn] ? Piece::polynomial : Piece::polynomialExtension;

    return a < limitEnd ? Piece::limitBlend : Piece::limit;
}

template <typename Value>
Value GainComputer::evaluate (Piece piece, Value a, const Value* coefficients) const noexcept
{
    switch (piece)
    {
        case Piece::limiterUnity:
            return broadcastFrame<Value> (1.0);
        case Piece::limiterKnee:
            return limiterKneePiece (a);
        case Piece::limiterHold:
            return 1.0 / a;
        case Piece::knee:
            return kneePiece (a);
        case Piece::polynomial:
            return polynomialPiece (a, coefficients);
        case Piece::polynomialExtension:
            return extensionPiece (a);
        case Piece::limitBlend:
            return limitBlendPiece (a);
        case Piece::limit:
        default:
            return broadcastFrame<Value> (limitGain);
    }
}

double GainComputer::gain (double level, double inverseThreshold) const noexcept
{
    const double a = level * inverseThreshold;
    return evaluate (pieceOf (a), a, ratioCurveTable[row] + 1);
}

// The decisions of pieceOf() for both lanes at once, as lane bits; a level that is not a number
// fails every test and lands on the limit (the limiter's hold), as there. Both lanes usually lie
// on one piece, which is then all there is to evaluate; else each piece either lane lies on is
// evaluated for both and each lane takes its own.
inline StereoFrame GainComputer::gainLanes (StereoFrame a, const StereoFrame* coefficients) const noexcept
{
    if (infinite)
    {
        const StereoMask unity = a < limitStart;
        const StereoMask beforeHold = a < limitEnd;
        const int unityBits = laneBits (unity);
        const int kneeBits = laneBits (beforeHold) & ~unityBits;
        const int holdBits = ~laneBits (beforeHold) & ~unityBits & 3;
        StereoFrame g = broadcastFrame<StereoFrame> (1.0);

        if (kneeBits != 0)
            g = (beforeHold & ~unity) != 0 ? limiterKneePiece (a) : g;

        if (holdBits != 0)
            g = (unity | beforeHold) != 0 ? g : 1.0 / a;

        return g;
    }

    const StereoMask inKnee = a < kneeEnd;
    const int kneeBits = laneBits (inKnee);

    if (kneeBits == 3)
        return kneePiece (a);

    const StereoMask beforeLimit = a < limitStart;
    const StereoMask inRange = a < ratioCurveTable[row][ratioCurveRangeEndColumn];
    const StereoMask beforeLimitEnd = a < limitEnd;
    const int beforeLimitBits = laneBits (beforeLimit) & ~kneeBits;
    const int polynomialBits = beforeLimitBits & laneBits (inRange);
    const int extensionBits = beforeLimitBits & ~polynomialBits;
    const int blendBits = laneBits (beforeLimitEnd) & ~kneeBits & ~laneBits (beforeLimit);

    if (polynomialBits == 3)
        return polynomialPiece (a, coefficients);

    if (blendBits == 3)
        return limitBlendPiece (a);

    StereoFrame g = broadcastFrame<StereoFrame> (limitGain);

    if (kneeBits != 0)
        g = inKnee != 0 ? kneePiece (a) : g;

    if (polynomialBits != 0)
        g = (~inKnee & beforeLimit & inRange) != 0 ? polynomialPiece (a, coefficients) : g;

    if (extensionBits != 0)
        g = (~inKnee & beforeLimit & ~inRange) != 0 ? extensionPiece (a) : g;

    if (blendBits != 0)
        g = (~inKnee & ~beforeLimit & beforeLimitEnd) != 0 ? limitBlendPiece (a) : g;

    return g;
}

namespace
{
// The row's nine polynomial coefficients in both lanes.
void broadcastPolynomial (int row, StereoFrame (&coefficients)[9]) noexcept
{
    const double* polynomial = ratioCurveTable[row] + 1;

    for (int k = 0; k < 9; ++k)
        coefficients[k] = broadcastFrame<StereoFrame> (polynomial[k]);
}
} // namespace

// Two frames at a time in the lanes of one vector.
void GainComputer::gainBlock (const double* levels, int count, double inverseThreshold, double* gains) const noexcept
{
    if (const auto* wide = widestCurveGains())
    {
        wide->aboveThreshold (*this, levels, count, inverseThreshold, gains);
        return;
    }

    StereoFrame coefficients[9];
    broadcastPolynomial (row, coefficients);

    int i = 0;

    for (; i + 2 <= count; i += 2)
    {
        const StereoFrame g = gainLanes (StereoFrame { levels[i], levels[i + 1] } * inverseThreshold, coefficients);
        gains[i] = g[0];
        gains[i + 1] = g[1];
    }

    if (i < count)
        gains[i] = gain (levels[i], inverseThreshold);
}

// The pieces are evaluated on both lanes with vector operations, the per-lane arithmetic being
// that of gain(): once when both lanes lie on the same piece, which is the usual case, else once
// per lane's piece, each lane taking its own. (Deciding the pieces with vector compares, or
// regrouping two frames by channel as the wide vector code does, measured no faster here.)
void GainComputer::gainBlock (const StereoFrame* levels, int count, double inverseThreshold,
                              StereoFrame* gains) const noexcept
{
    if (const auto* wide = widestCurveGains())
    {
        wide->aboveThreshold (*this, levels, count, inverseThreshold, gains);
        return;
    }

    StereoFrame coefficients[9];
    broadcastPolynomial (row, coefficients);

    for (int i = 0; i < count; ++i)
    {
        const StereoFrame a = levels[i] * inverseThreshold;
        const Piece left = pieceOf (a[0]), right = pieceOf (a[1]);
        const StereoFrame g = evaluate (left, a, coefficients);

        if (left == right)
            gains[i] = g;
        else
            gains[i] = StereoFrame { g[0], evaluate (right, a, coefficients)[1] };
    }
}

double GainComputer::inputForGain (double x) const noexcept
{
    if (! infinite && inverseRatio != 1.0)
    {
        const double lowest = std::min (1.0, kneeGain (kneeEnd));
        const double highest = std::max (1.0, kneeGain (kneeEnd));

        if (x >= lowest && x <= highest)
            return invertKnee (x);
    }

    return std::pow (x, 1.0 / (inverseRatio - 1.0));
}

double GainComputer::invertKnee (double x) const noexcept
{
    if (x == 1.0)
        return 0.0;

    // Newton's method on the knee, kept inside a shrinking bracket [low, high] by bisection:
    // the knee is monotonic on [0, f], falling for compression and rising for expansion.
    const bool falling = kneeGain (kneeEnd) < 1.0;
    double low = 0.0;
    double high = kneeEnd;
    double a = 0.5 * kneeEnd;

    for (int iteration = 0; iteration < 100; ++iteration)
    {
        const double residual = kneeGain (a) - x;

        if (residual == 0.0)
            return a;

        if ((residual > 0.0) == falling)
            low = a;
        else
            high = a;

        const double slope = a * (2.0 * kneeA + 3.0 * kneeB * a);
        double next = a - residual / slope;

        if (! (next > low && next < high))
            next = 0.5 * (low + high);

        if (std::abs (next - a) <= 1e-15 * kneeEnd)
            return next;

        a = next;
    }

    return a;
}

double GainComputer::polynomial (double x) const noexcept
{
    const double* c = ratioCurveTable[row] + 1;
    double sum = c[8];

    for (int i = 7; i >= 0; --i)
        sum = sum * x + c[i];

    return sum;
}

double GainComputer::polynomialSlope (double x) const noexcept
{
    const double* c = ratioCurveTable[row] + 1;
    double sum = 8.0 * c[8];

    for (int i = 7; i >= 1; --i)
        sum = sum * x + i * c[i];

    return sum;
}

double GainComputer::polynomialGain (double x) const noexcept
{
    if (x < ratioCurveTable[row][ratioCurveRangeEndColumn])
        return polynomial (x) / x;

    const double rangeEnd = ratioCurveTable[row][ratioCurveRangeEndColumn];
    return (rangeEndValue + rangeEndSlope * (x - rangeEnd)) / x;
}

double GainComputer::polynomialGainSlope (double x) const noexcept
{
    if (x < ratioCurveTable[row][ratioCurveRangeEndColumn])
        return polynomialSlope (x) / x - polynomial (x) / (x * x);

    const double rangeEnd = ratioCurveTable[row][ratioCurveRangeEndColumn];
    return rangeEndSlope / x - (rangeEndValue + rangeEndSlope * (x - rangeEnd)) / (x * x);
}

double GainComputer::kneeGain (double x) const noexcept
{
    return 1.0 + kneeA * x * x + kneeB * x * x * x;
}
