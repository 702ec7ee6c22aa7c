#pragma once

#include "dsp/core/Frame.h"

// Static transfer curve of the direction "Below T": downward expansion for ratios of 1 or
// more (a gate for an infinite ratio), optionally with a soft floor, and upward compression of
// quiet signals for ratios below 1 (the boost capped at 12 dB per halving of the ratio).
// Levels are linear and relative to the threshold: a = level x inverse threshold.
//
// Below the threshold the gain follows the power law a^(R - 1); a low piece takes over near
// silence (-40 dB for expansion, where the boost cap is reached for upward compression) and a
// quartic top knee joins the law to unity gain from -0.2 dB on.
struct BelowThresholdCurve
{
    explicit BelowThresholdCurve (double inverseRatio = 1.0, bool isInfinite = false, bool withFloor = false) noexcept;

    // inverseRatio is 1 / R. The floor applies to ratios of 1 or more and to the gate only.
    void setRatio (double inverseRatio, bool isInfinite, bool withFloor) noexcept;

    double gain (double level, double inverseThreshold) const noexcept;

    // The power law a^(R - 1) of the middle piece.
    double powerLaw (double a) const noexcept;

    // gains[i] = gain (levels[i], inverseThreshold) for i in [0, count), lane by lane; where the
    // power law needs a power, it comes from fastMath::powBlock for the whole block, within
    // 2.5e-14 of std::pow's.
    void gainBlock (const double* levels, int count, double inverseThreshold, double* gains) const noexcept;
    void gainBlock (const StereoFrame* levels, int count, double inverseThreshold, StereoFrame* gains) const noexcept;

    double ratio = 1.0;
    int integerExponent = 0; // R - 1 where that is 1 or 2 (the law is then a or a a), else 0
    bool ratioBelowOne = false;
    double lowConstant = 0.0;     // boost cap D of upward compression
    double lowEnd = 0.0;          // end of the low piece; the gate's knee start
    double lowCoefficients[3] {}; // alpha, beta, gamma (q alone for upward compression)
    double topKneeStart = 0.0;    // the gate's knee end
    double topKneeEnd = 0.0;
    double topKneeCoefficient = 0.0;
    bool infinite = false;
    bool floorOn = false;
    double floorGain = 0.0; // d; the smooth floor joins the curve at 2d
    double floorJoin = 0.0;
    double floorQuarterInverse = 0.0; // 1 / (4d)
    bool powerLawInBlocks = false;    // whether gainBlock takes the middle piece's powers block-wise
    bool middleInLanes = false;       // whether the middle piece needs no power at all

private:
    // The curve at a, the middle piece's power law given by law (a).
    template <typename Law>
    double gainAt (double a, const Law& law) const noexcept;

    // The pieces' formulas for one value or for two lanes at once.
    template <typename Value>
    Value gateKneePiece (Value a) const noexcept;
    template <typename Value>
    Value lowPiece (Value a) const noexcept;
    template <typename Value>
    Value topKneePiece (Value a) const noexcept;
    template <typename Value>
    Value flooredPiece (Value g) const noexcept;

    // The curve at both lanes of a, each lane on its own piece, where middleInLanes holds.
    StereoFrame gainLanes (StereoFrame a) const noexcept;
};
