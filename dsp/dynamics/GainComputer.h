#pragma once

#include "dsp/core/Frame.h"

// Static transfer curve of the direction "Above T": compression for ratios above 1 (the gain
// change limited to -12 dB), upward expansion for ratios below 1 (limited to +12 dB) and
// limiting for an infinite ratio, each with a soft knee. Levels are linear and relative to the
// threshold: a = level x inverse threshold.
//
// Finite ratios are quantised to the rows of ratioCurveTable (0.5 to 10.9 in steps of 0.1).
// The curve is a cubic knee from gain 1 at a = 0 to the knee end f, the row's polynomial
// gain P(a) / a (extended linearly beyond the polynomial's range), then a sixth-order blend
// from the limit start t to the limit end w, and the constant limit gain m from there on.
struct GainComputer
{
    explicit GainComputer (double ratio = 1.0, bool isInfinite = false) noexcept;

    void setRatio (double ratio, bool isInfinite) noexcept;

    double gain (double level, double inverseThreshold) const noexcept;

    // gains[i] = gain (levels[i], inverseThreshold) for i in [0, count), lane by lane.
    void gainBlock (const double* levels, int count, double inverseThreshold, double* gains) const noexcept;
    void gainBlock (const StereoFrame* levels, int count, double inverseThreshold, StereoFrame* gains) const noexcept;

    // The relative level at which the curve of the quantised ratio gives this gain: exact on
    // the knee (gains between kneeGain (kneeEnd) and 1, 1 itself included), the inverse of the
    // pure power law a^(1 / ratio - 1) elsewhere.
    double inputForGain (double gain) const noexcept;

    double polynomial (double x) const noexcept;
    double polynomialSlope (double x) const noexcept;
    double polynomialGain (double x) const noexcept;
    double polynomialGainSlope (double x) const noexcept;
    double kneeGain (double x) const noexcept;

    double inverseRatio = 1.0; // 1 / quantised ratio; 0 for an infinite ratio
    int row = 5;               // row of ratioCurveTable
    double kneeEnd = 0.0;      // f
    double kneeA = 0.0;        // knee gain 1 + A a^2 + B a^3
    double kneeB = 0.0;
    double rangeEndValue = 0.0; // P and P' at the polynomial's range end
    double rangeEndSlope = 0.0;
    double limitStart = 0.0;       // t; the knee start for an infinite ratio
    double limitEnd = 0.0;         // w; the knee end for an infinite ratio
    double limitGain = 1.0;        // m
    double limitCoefficient = 0.0; // K
    bool infinite = false;

private:
    // The pieces of the curve in the order gain() tests them.
    enum class Piece
    {
        limiterUnity,
        limiterKnee,
        limiterHold,
        knee,
        polynomial,
        polynomialExtension,
        limitBlend,
        limit
    };

    Piece pieceOf (double a) const noexcept;

    // The pieces' formulas for one value or for both lanes of a frame at once; the polynomial
    // takes its nine coefficients as values of the same type.
    template <typename Value>
    Value limiterKneePiece (Value a) const noexcept;
    template <typename Value>
    Value kneePiece (Value a) const noexcept;
    template <typename Value>
    Value polynomialPiece (Value a, const Value* coefficients) const noexcept;
    template <typename Value>
    Value extensionPiece (Value a) const noexcept;
    template <typename Value>
    Value limitBlendPiece (Value a) const noexcept;
    template <typename Value>
    Value evaluate (Piece piece, Value a, const Value* coefficients) const noexcept;

    // The curve at both lanes of a, each lane on its own piece.
    StereoFrame gainLanes (StereoFrame a, const StereoFrame* coefficients) const noexcept;

    double invertKnee (double gain) const noexcept;
};
