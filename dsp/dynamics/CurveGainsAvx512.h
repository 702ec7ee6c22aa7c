#pragma once

#include "dsp/core/Frame.h"

struct BelowThresholdCurve;
struct GainComputer;

// The transfer curves' block forms in 512-bit registers (eight levels, or the lanes of four stereo
// frames, at a time), as curveGainsAvx2 (dsp/dynamics/CurveGainsAvx2.h) takes them in 256-bit ones
// and with the same results, bit for bit. Call only where kzv::dsp::cpuHasAvx512() says so.
namespace curveGainsAvx512
{
void aboveThreshold (const GainComputer& curve, const double* levels, int count, double inverseThreshold,
                     double* gains) noexcept;
void aboveThreshold (const GainComputer& curve, const StereoFrame* levels, int count, double inverseThreshold,
                     StereoFrame* gains) noexcept;

// false, with nothing written, for a curve whose power law needs the library's power.
bool belowThreshold (const BelowThresholdCurve& curve, const double* levels, int count, double inverseThreshold,
                     double* gains) noexcept;
bool belowThreshold (const BelowThresholdCurve& curve, const StereoFrame* levels, int count, double inverseThreshold,
                     StereoFrame* gains) noexcept;
} // namespace curveGainsAvx512
