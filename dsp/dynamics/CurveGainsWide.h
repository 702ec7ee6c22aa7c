#pragma once

#include "dsp/core/CpuFeatures.h"
#include "dsp/core/Frame.h"

struct BelowThresholdCurve;
struct GainComputer;

// The transfer curves' block forms in wide registers, one for each width (the curves' pieces are
// written once, in CurvePieces.h). A register's levels are taken at a time (mono frames, or the
// lanes of stereo frames), and each curve piece any of them lies on is evaluated once for all of
// them with the operations of the curve's gain(), in the same order and without fused
// multiply-adds, so that every gain is the one gain() gives, bit for bit.
struct WideCurveGains
{
    using Above = void (*) (const GainComputer& curve, const double* levels, int count, bool stereo,
                            double inverseThreshold, double* gains) noexcept;
    using Below = bool (*) (const BelowThresholdCurve& curve, const double* levels, int count, bool stereo,
                            double inverseThreshold, double* gains) noexcept;

    Above above;
    Below below;

    // gains[i] = curve.gain (levels[i], inverseThreshold) for i in [0, count), lane by lane.
    void aboveThreshold (const GainComputer& curve, const double* levels, int count, double inverseThreshold,
                         double* gains) const noexcept
    {
        above (curve, levels, count, false, inverseThreshold, gains);
    }

    void aboveThreshold (const GainComputer& curve, const StereoFrame* levels, int count, double inverseThreshold,
                         StereoFrame* gains) const noexcept
    {
        above (curve, reinterpret_cast<const double*> (levels), count, true, inverseThreshold,
               reinterpret_cast<double*> (gains));
    }

    // gains[i] = the baseline's curve.gainBlock() gains, lane by lane, and true; or false, with
    // nothing written, for a curve whose power law needs the library's power (which only the
    // baseline takes).
    bool belowThreshold (const BelowThresholdCurve& curve, const double* levels, int count, double inverseThreshold,
                         double* gains) const noexcept
    {
        return below (curve, levels, count, false, inverseThreshold, gains);
    }

    bool belowThreshold (const BelowThresholdCurve& curve, const StereoFrame* levels, int count,
                         double inverseThreshold, StereoFrame* gains) const noexcept
    {
        return below (curve, reinterpret_cast<const double*> (levels), count, true, inverseThreshold,
                      reinterpret_cast<double*> (gains));
    }
};

// Four levels at a time, in 256-bit registers: only where kzv::dsp::cpuHasAvx2Fma() says so.
extern const WideCurveGains curveGainsAvx2;

// Eight levels at a time, in 512-bit registers: only where kzv::dsp::cpuHasAvx512() says so.
extern const WideCurveGains curveGainsAvx512;

// The widest form this processor runs; none where it runs none or KZV_FORCE_SSE2 forces the
// baseline.
inline const WideCurveGains* widestCurveGains() noexcept
{
    return kzv::dsp::cpuHasAvx512() ? &curveGainsAvx512 : kzv::dsp::cpuHasAvx2Fma() ? &curveGainsAvx2 : nullptr;
}
