/*
 * Evaluates display curves in decibels into arrays the caller provides. The editor's curves need
 * setCurveFrequencies first; computing one brings its grid to the bank's current rate, fills the
 * shared buffer response and converts that. As response is overwritten each time, two computations
 * must not overlap. Separately, markCurvesChanged and invalidateCurve raise flags that the take
 * methods read and clear.
 */
#include "dsp/engine/EqEngine.h"

#include "dsp/core/LevelMaths.h"
#include "dsp/dynamics/LevelMeter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace
{
// dB of each response value: |H|^2 through the fast conversion (floored at 1e-5, -50 dB), halved.
void computeResponseDb (const std::vector<Complex>& values, double* out) noexcept
{
    // Writes one value per response entry with no bound on out, so out needs room for the whole
    // curve. Halving undoes the square: |H| = 2 gives 4, about 12.04 dB, and so 6.02 dB.
    for (size_t k = 0; k < values.size(); ++k)
        out[k] = gainToDecibelsFast (std::norm (values[k])) * 0.5;
}
} // namespace

template <typename Frame>
void EqEngine<Frame>::setCurveFrequencies (int index, const double* frequencies, int count)
{
    if (! isCurveIndex (index))
        return;

    auto& curve = curves[index];
    curve.setFrequencies (frequencies, count, getBankRate());
    // Grows the shared buffer ahead of the evaluation; reserve never shrinks it for a shorter
    // curve.
    response.reserve ((size_t) curve.size());
}

template <typename Frame>
int EqEngine<Frame>::getCurveSize (int index) const noexcept
{
    return isCurveIndex (index) ? curves[index].size() : 0;
}

template <typename Frame>
void EqEngine<Frame>::computeCurve (int index, double* out, bool withDynamics)
{
    if (! isCurveIndex (index))
        return;

    auto& curve = curves[index];
    curve.followRate (getBankRate());

    if (withDynamics)
    {
        // Meter readings are in decibels, while the bank takes linear factors: -20 dB becomes 0.1.
        std::array<double, bandSlotCount> factors;

        for (int band = 0; band < bandSlotCount; ++band)
            factors[(size_t) band] = decibelsToGain (bank.getDynamics().getGainMeterValue (band));

        bank.computeResponseWithGains (curve.grid, factors.data(), response);
    }
    else
    {
        bank.computeResponse (curve.grid, response);
    }

    // Curve 1 alone includes the output gain, and the auto gain unless delta or solo is active.
    // Scaling comes before the conversion, so a gain of 2 adds 6.02 dB and the floor applies to
    // the scaled value.
    if (index == 1)
    {
        const bool autoGainApplies = bank.isAutoGainOn() && ! bank.isDeltaOn() && ! bank.isSoloActive();
        const double gain = (autoGainApplies ? bank.getAutoGainFactor() : 1.0) * getOutputGain();

        for (auto& value : response)
            value *= gain;
    }

    computeResponseDb (response, out);
}

template <typename Frame>
void EqEngine<Frame>::computeLiveCurve (double* out)
{
    // Each dynamic band contributes its threshold with the shape of its side-chain filter; every
    // other band and the wide band without dynamics count as unity.
    auto& curve = curves[0];
    curve.followRate (getBankRate());

    const auto& dynamics = bank.getDynamics();
    std::array<double, bandSlotCount> thresholds;

    for (int band = 0; band < bandSlotCount; ++band)
        thresholds[(size_t) band] = dynamics.hasDetector (band) ? dynamics.getThreshold (band) : 1.0;

    dynamics.getSidechainBands().computeBandSum (curve.grid, thresholds.data(), response, false);
    computeResponseDb (response, out);
}

template <typename Frame>
void EqEngine<Frame>::computeAnalyserCurve (double* out)
{
    // Must come first, since the selected bands' response is added onto these values; with no band
    // selected the spectrum stands alone.
    analyser.getSpectrum (nullptr, out);

    const auto& selected = bank.getBandFilterSet().bandSelected;

    if (std::none_of (selected.begin(), selected.end(), [] (bool on) { return on; }))
        return;

    const auto gains = bank.getGainTargets();
    bank.computeBandSum (analyserGrid, gains.data(), response, true);

    // Adding decibels multiplies magnitudes: -40 dB under a response of 2 becomes about -33.98 dB.
    for (size_t k = 0; k < response.size(); ++k)
        out[k] += gainToDecibels (std::abs (response[k]));
}

// Index 0 or 1 marks that curve, anything above 1 marks both, and a negative index marks neither.
template <typename Frame>
void EqEngine<Frame>::invalidateCurve (int index) noexcept
{
    if (index == 0 || index > 1)
        curves[0].staticDirty = true;

    if (index >= 1)
        curves[1].staticDirty = true;
}

template <typename Frame>
bool EqEngine<Frame>::takeCurveDirty (int index) noexcept
{
    // The index test comes first, so an invalid index never reaches the array; the exchange clears
    // the flag, so one change is reported once.
    return isCurveIndex (index) && std::exchange (curves[index].staticDirty, false);
}

template <typename Frame>
bool EqEngine<Frame>::takeLiveCurveRequest() noexcept
{
    return std::exchange (curves[0].liveRequested, false);
}

template <typename Frame>
void EqEngine<Frame>::markCurvesChanged (bool thresholdsToo) noexcept
{
    for (auto& curve : curves)
    {
        curve.staticDirty = true;
        // Keeps a request that is still waiting when a later call passes false.
        curve.liveRequested = curve.liveRequested || thresholdsToo;
    }
}

// These methods are defined in a source file, so each needs an instantiation per frame type for
// other files to link.
template void EqEngine<MonoFrame>::setCurveFrequencies (int, const double*, int);
template void EqEngine<StereoFrame>::setCurveFrequencies (int, const double*, int);
template int EqEngine<MonoFrame>::getCurveSize (int) const noexcept;
template int EqEngine<StereoFrame>::getCurveSize (int) const noexcept;
template void EqEngine<MonoFrame>::computeCurve (int, double*, bool);
template void EqEngine<StereoFrame>::computeCurve (int, double*, bool);
template void EqEngine<MonoFrame>::computeLiveCurve (double*);
template void EqEngine<StereoFrame>::computeLiveCurve (double*);
template void EqEngine<MonoFrame>::computeAnalyserCurve (double*);
template void EqEngine<StereoFrame>::computeAnalyserCurve (double*);
template void EqEngine<MonoFrame>::invalidateCurve (int) noexcept;
template void EqEngine<StereoFrame>::invalidateCurve (int) noexcept;
template bool EqEngine<MonoFrame>::takeCurveDirty (int) noexcept;
template bool EqEngine<StereoFrame>::takeCurveDirty (int) noexcept;
template bool EqEngine<MonoFrame>::takeLiveCurveRequest() noexcept;
template bool EqEngine<StereoFrame>::takeLiveCurveRequest() noexcept;
template void EqEngine<MonoFrame>::markCurvesChanged (bool) noexcept;
template void EqEngine<StereoFrame>::markCurvesChanged (bool) noexcept;
