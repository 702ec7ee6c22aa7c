#pragma once

#include "dsp/core/Frame.h"

struct BelowThresholdCurve;
struct GainComputer;

// The transfer curves' block forms in 256-bit registers: call only where
// kzv::dsp::cpuHasAvx2Fma() says so. Four levels (four mono frames, or the lanes of two stereo
// frames) are taken at a time, and each curve piece any of them lies on is evaluated once for all
// four with the operations of the curve's gain(), in the same order and without fused
// multiply-adds, so that every gain is the one gain() gives, bit for bit.
namespace curveGainsAvx2
{
// gains[i] = curve.gain (levels[i], inverseThreshold) for i in [0, count), lane by lane.
void aboveThreshold (const GainComputer& curve, const double* levels, int count, double inverseThreshold,
                     double* gains) noexcept;
void aboveThreshold (const GainComputer& curve, const StereoFrame* levels, int count, double inverseThreshold,
                     StereoFrame* gains) noexcept;

// gains[i] = the baseline's curve.gainBlock() gains, lane by lane, and true; or false, with
// nothing written, for a curve whose power law needs the library's power (which only the
// baseline takes).
bool belowThreshold (const BelowThresholdCurve& curve, const double* levels, int count, double inverseThreshold,
                     double* gains) noexcept;
bool belowThreshold (const BelowThresholdCurve& curve, const StereoFrame* levels, int count, double inverseThreshold,
                     StereoFrame* gains) noexcept;
} // namespace curveGainsAvx2
