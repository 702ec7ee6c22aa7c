#include "dsp/bank/BandBank.h"

#include "dsp/filters/BandSectionDesigns.h"
#include "dsp/filters/FilterDesigns.h"

#include <algorithm>
#include <cmath>

namespace
{
using Coefficients = BiquadSection<MonoFrame>;

// Band gains of exactly 1 are designed at this gain (a bell's difference section is undefined
// at 1), and so is the linear part of every "Surgical" band.
constexpr double unityDesignGain = 1.01;

// The "Surgical" bands blend their gain-1.01 design with the design at this gain.
constexpr double surgicalUpperDesignGain = 4.0;

// A gain or threshold that is not a positive finite number counts as 1, so a bad setting can
// neither design a section that is not a number nor poison a smoother for good.
double positiveOrUnity (double value) noexcept
{
    return value > 0.0 && value < HUGE_VAL ? value : 1.0;
}

// min (f, cap) that also takes a frequency that is not a number to the cap.
double cappedFrequency (double f, double cap) noexcept
{
    return f < cap ? f : cap;
}

Coefficients designBand (BandType type, double f, double q, double gain) noexcept
{
    switch (type)
    {
        case BandType::lowShelf:
            return designLowShelfBand (f, q, gain);
        case BandType::bell:
            return designBellBand (f, q, gain);
        case BandType::highShelf:
            return designHighShelfBand (f, q, gain);
        default:
            return {};
    }
}

// The band's mode in the dynamics: inactive, or its dynamics with or without its own detector.
template <typename Dynamics>
typename Dynamics::Mode dynamicsModeOf (const BandMode& mode) noexcept
{
    using Mode = typename Dynamics::Mode;

    if (! mode.active)
        return Mode::inactive;

    switch (mode.dynamics)
    {
        case DynamicsMode::on:
            return mode.split ? Mode::split : Mode::shared;
        case DynamicsMode::sticky:
            return Mode::sticky;
        case DynamicsMode::off:
        default:
            return Mode::off;
    }
}

// One minus the section: b0 = 1 - b0, b1 = -(A1 + b1), b2 = -(A2 + b2), same feedback.
Coefficients complementOf (const Coefficients& s) noexcept
{
    Coefficients c;
    c.b0 = 1.0 - s.b0;
    c.b1 = -(s.A1 + s.b1);
    c.b2 = -(s.A2 + s.b2);
    c.A1 = s.A1;
    c.A2 = s.A2;
    return c;
}

// The one-pole gain smoother for 20 Hz at one step per 32 frames, or a pass-through where that
// lies at or above half the step rate.
FirstOrderSection<MonoFrame> smootherDesign (double rate) noexcept
{
    const double fc = 20.0 / (rate / 32.0);
    return fc < 0.5 ? designLowPass1 (fc) : FirstOrderSection<MonoFrame> {};
}

template <typename Frame>
bool isZero (Frame frame) noexcept
{
    return frame == Frame {};
}

template <>
bool isZero (StereoFrame frame) noexcept
{
    return frame[0] == 0.0 && frame[1] == 0.0;
}

template <typename Frame>
bool isSilent (const BiquadState<Frame>& s) noexcept
{
    return isZero (s.x1) && isZero (s.x2) && isZero (s.y1) && isZero (s.y2);
}

template <typename Frame>
bool isSilent (const FirstOrderSection<Frame>& s) noexcept
{
    return isZero (s.x1) && isZero (s.y1);
}

template <typename Frame>
bool isSilent (const ColourStage<Frame>& stage) noexcept
{
    for (int lane = 0; lane < ColourStage<Frame>::lanes; ++lane)
        if (stage.previousClipped[lane] != 0.0 || stage.accumulator[lane] != 0.0)
            return false;

    return isSilent (stage.lowPass) && isSilent (stage.deEmphasis);
}

// Gains this close to each other count as equal where a quiet bank is judged: the smoothers
// settle a few rounding steps away from their targets (a one-pole rounds to a fixed point next
// to its target), and a gain of 1 +- 1e-12 changes a signal by less than 1e-11 dB.
constexpr double quietGainTolerance = 1.0e-12;

bool nearlyEqual (double a, double b) noexcept
{
    return std::abs (a - b) <= quietGainTolerance * std::abs (b);
}

// The next output of a smoother for the target, without stepping it.
double nextOutput (FirstOrderSection<MonoFrame> smoother, double target) noexcept
{
    return smoother.processSample (target);
}

// The smoother's steady state for a constant target.
void settle (FirstOrderSection<MonoFrame>& smoother, double target) noexcept
{
    smoother.x1 = target;
    smoother.y1 = target * (smoother.b0 + smoother.b1) / (1.0 - smoother.A1);
}
} // namespace

template <typename Frame>
BandBank<Frame>::BandBank()
{
    gainTargets.fill (1.0);

    // Setters may run before the first prepare.
    autoGainPoints.build (autoGainGrid.getFrequencies().data(), AutoGainGrid::size, bankRate);
}

template <typename Frame>
void BandBank<Frame>::prepare (double rate, QualityMode newQualityMode, double newCutRateRatio)
{
    dynamics.prepare (rate);
    bands.colourStage.prepare (rate);
    bands.differenceHighPass.prepare (rate);

    qualityMode = newQualityMode;
    bands.qualityMode = newQualityMode;
    bankRate = rate;
    cutRateRatio = newCutRateRatio;

    autoGainPoints.build (autoGainGrid.getFrequencies().data(), AutoGainGrid::size, rate);

    const auto smoother = smootherDesign (rate);

    for (auto& s : gainSmoothers)
        s.copyCoefficientsFrom (smoother);

    outputSmoother.copyCoefficientsFrom (smoother);
}

template <typename Frame>
void BandBank<Frame>::reset() noexcept
{
    bands.clearState();
    dynamics.reset();
    highPass.reset();
    lowPass.reset();
    settleSmoothers();
}

template <typename Frame>
void BandBank<Frame>::settleSmoothers() noexcept
{
    for (int k = 0; k < bandSlotCount; ++k)
        settle (gainSmoothers[(size_t) k], gainTargets[(size_t) k]);

    settle (outputSmoother, outputTarget());
}

template <typename Frame>
void BandBank<Frame>::setBandParameters (int band, const BandSettings& settings, bool skipSidechain) noexcept
{
    const auto b = (size_t) band;
    const double gain = positiveOrUnity (settings.gain);
    const double q = settings.q;
    const BandType type = settings.type;
    gainTargets[b] = gain;

    const double designGain = gain > 1.0 ? gain : (gain < 1.0 ? 1.0 / gain : unityDesignGain);
    const double f = cappedFrequency (settings.frequency, maximumBandFrequency);
    const bool knownType = type == BandType::lowShelf || type == BandType::bell || type == BandType::highShelf;

    if (surgical && knownType)
    {
        bands.designsA[b].copyCoefficientsFrom (designBand (type, f, q, unityDesignGain));
        bands.designsB[b] = designBand (type, f, q, surgicalUpperDesignGain);
        bands.blendKind[b] = type == BandType::bell ? BlendKind::bell : BlendKind::shelf;
    }
    else
    {
        bands.designsA[b].copyCoefficientsFrom (designBand (type, f, q, designGain));
        bands.designsB[b] = {};
        bands.blendKind[b] = BlendKind::none;
    }

    bands.bandQ[b] = q;
    bands.blendedForGain[b] = Frame {};

    if (type != previousBandTypes[b])
        bands.designsA[b].reset();

    if (! skipSidechain)
    {
        const double threshold = positiveOrUnity (settings.threshold);
        const bool sidechainUnlinked = settings.sidechainLink == SidechainLink::unlinked;

        // The side chain follows the band, or has its own frequency and Q. Its frequency is held
        // below the band frequencies' cap as well: the bell design breaks down near half the rate.
        const double sf = sidechainUnlinked ? cappedFrequency (settings.sidechainFrequency, maximumBandFrequency) : f;
        const double sq = sidechainUnlinked ? settings.sidechainQ : q;
        const double sidechainGain =
            surgical ? 1.0 / (2.0 * threshold) : (sidechainUnlinked ? unityDesignGain : designGain);

        Coefficients filter, complement;

        if (! sidechainUnlinked && type == BandType::lowShelf)
        {
            filter = designLowShelfBand (sf, sq, sidechainGain);
            complement = designHighShelfBand (sf, sq, sidechainGain);
        }
        else if (! sidechainUnlinked && type == BandType::highShelf)
        {
            filter = designHighShelfBand (sf, sq, sidechainGain);
            complement = designLowShelfBand (sf, sq, sidechainGain);
        }
        else if (sidechainUnlinked || type == BandType::bell)
        {
            filter = designBellBand (sf, sq, sidechainGain);
            complement = complementOf (filter);
        }

        dynamics.setSidechainFilters (band, filter, complement);
        dynamics.updateNormalisation (band);
        dynamics.updateNormalisation (wideBand);
        dynamics.setThreshold (band, threshold);
    }

    previousBandTypes[b] = type;
    updateAutoGain();
}

template <typename Frame>
void BandBank<Frame>::setBandActive (int band, bool active) noexcept
{
    bands.setBandActive (band, active);
}

template <typename Frame>
void BandBank<Frame>::setBandMode (int band, const BandMode& bandMode) noexcept
{
    if (band < bandCount)
        setBandActive (band, bandMode.active);

    const bool wasDynamic = dynamics.isDynamic();

    if (band == wideBand)
    {
        dynamics.setWideDynamics (bandMode.dynamics != DynamicsMode::off);
    }
    else
    {
        const auto mode = dynamicsModeOf<Dynamics> (bandMode);

        // A detector starts afresh when its band starts using it.
        if ((mode == Dynamics::Mode::split || mode == Dynamics::Mode::shared) && mode != dynamics.getBandMode (band))
            (mode == Dynamics::Mode::split ? dynamics.getOwnDetector (band) : dynamics.getSharedDetector (band))
                .reset();

        dynamics.setBandMode (band, mode);
        dynamics.updateNormalisation (wideBand);
    }

    dynamics.updateAnyLookahead();
    dynamics.setLookahead (band, bandMode.lookahead);

    if (wasDynamic && ! dynamics.isDynamic())
        dynamics.resetMeters();

    updateAutoGain();
}

template <typename Frame>
void BandBank<Frame>::setHighPass (double frequency, bool active, int slope) noexcept
{
    highPass.design (cappedFrequency (frequency * cutRateRatio, maximumBandFrequency), active, slope, surgical);
    updateAutoGain();
}

template <typename Frame>
void BandBank<Frame>::setLowPass (double frequency, bool active, int slope) noexcept
{
    lowPass.design (frequency, active, slope, surgical, qualityMode);
    updateAutoGain();
}

template <typename Frame>
void BandBank<Frame>::setWideBand (double gain, double threshold) noexcept
{
    gainTargets[wideBand] = positiveOrUnity (gain);
    dynamics.setThreshold (wideBand, positiveOrUnity (threshold));
    updateAutoGain();
}

template <typename Frame>
void BandBank<Frame>::setFilterMode (FilterMode mode) noexcept
{
    const bool newSurgical = mode == FilterMode::surgical;

    if (newSurgical == surgical)
        return;

    surgical = newSurgical;
    updateAutoGain();
}

template <typename Frame>
void BandBank<Frame>::setAutoGainOn (bool on) noexcept
{
    const bool turnedOn = on && ! autoGainOn;
    autoGainOn = on;

    if (turnedOn)
        updateAutoGain();
}

template <typename Frame>
void BandBank<Frame>::setSoloActive (bool on) noexcept
{
    soloActive = on;
    bands.soloActive = on;
}

template <typename Frame>
void BandBank<Frame>::setSelectedBands (const bool* selected) noexcept
{
    std::copy (selected, selected + bandCount, bands.bandSelected.begin());
}

template <typename Frame>
void BandBank<Frame>::updateAutoGain() noexcept
{
    if (! autoGainOn)
        return;

    const auto sections = sectionsFor (gainTargets.data());
    const bool cascade = bands.cutsRunInCascade (sections, gainTargets.data());
    std::array<double, AutoGainGrid::size> magnitudes {};

    for (int k = 0; k < autoGainPoints.size(); ++k)
        magnitudes[(size_t) k] = std::abs (responseAtPhasor (sections, gainTargets.data(), cascade, autoGainPoints[k]));

    autoGainFactor = 1.0 / autoGainGrid.level (magnitudes.data(), autoGainPoints.size());
}

// With the wide gain a at 1 the kernels' output starts as a x = x; a band at a adds nothing and
// its silent state stays silent (only zeros are fed); the difference stages get x - x = 0 and,
// silent, give 0 back; an output gain of 1 leaves the block as it is. The gain smoothers' values
// in use are those of the last block, as in processBlock(). Gains within quietGainTolerance of
// these values count: the block then differs from what processBlock() gives by about 1e-15 of
// its level.
template <typename Frame>
bool BandBank<Frame>::isQuiet() const noexcept
{
    if (dynamics.isDynamic() || dynamics.hasAnyLookahead() || dynamics.isFixedLatencyOn() || deltaOn || soloActive
        || dryMix != 0.0 || highPass.kind != cutFilter::Form::off || lowPass.kind != cutFilter::Form::off)
        return false;

    const double a = gainSmoothers[wideBand].y1;

    if (! nearlyEqual (a, 1.0) || ! nearlyEqual (nextOutput (outputSmoother, outputTarget()), 1.0))
        return false;

    for (int b = 0; b < bandCount; ++b)
        if (bands.bandActive[(size_t) b]
            && (surgical || ! nearlyEqual (gainSmoothers[(size_t) b].y1, a) || ! isSilent (bands.designsA[(size_t) b])))
            return false;

    if (! isFullQuality (qualityMode))
        return true;

    return surgical ? isSilent (bands.differenceHighPass.highPass) : isSilent (bands.colourStage);
}

template <typename Frame>
void BandBank<Frame>::skipQuietBlock() noexcept
{
    for (int k = 0; k < bandCount; ++k)
        if (bands.bandActive[(size_t) k])
            gainSmoothers[(size_t) k].processSample (gainTargets[(size_t) k]);

    gainSmoothers[wideBand].processSample (gainTargets[wideBand]);
    outputSmoother.processSample (outputTarget());
}

template BandBank<MonoFrame>::BandBank();
template BandBank<StereoFrame>::BandBank();
template void BandBank<MonoFrame>::prepare (double, QualityMode, double);
template void BandBank<StereoFrame>::prepare (double, QualityMode, double);
template void BandBank<MonoFrame>::reset() noexcept;
template void BandBank<StereoFrame>::reset() noexcept;
template void BandBank<MonoFrame>::settleSmoothers() noexcept;
template void BandBank<StereoFrame>::settleSmoothers() noexcept;
template void BandBank<MonoFrame>::setBandParameters (int, const BandSettings&, bool) noexcept;
template void BandBank<StereoFrame>::setBandParameters (int, const BandSettings&, bool) noexcept;
template void BandBank<MonoFrame>::setBandActive (int, bool) noexcept;
template void BandBank<StereoFrame>::setBandActive (int, bool) noexcept;
template void BandBank<MonoFrame>::setBandMode (int, const BandMode&) noexcept;
template void BandBank<StereoFrame>::setBandMode (int, const BandMode&) noexcept;
template void BandBank<MonoFrame>::setHighPass (double, bool, int) noexcept;
template void BandBank<StereoFrame>::setHighPass (double, bool, int) noexcept;
template void BandBank<MonoFrame>::setLowPass (double, bool, int) noexcept;
template void BandBank<StereoFrame>::setLowPass (double, bool, int) noexcept;
template void BandBank<MonoFrame>::setWideBand (double, double) noexcept;
template void BandBank<StereoFrame>::setWideBand (double, double) noexcept;
template void BandBank<MonoFrame>::setFilterMode (FilterMode) noexcept;
template void BandBank<StereoFrame>::setFilterMode (FilterMode) noexcept;
template void BandBank<MonoFrame>::setAutoGainOn (bool) noexcept;
template void BandBank<StereoFrame>::setAutoGainOn (bool) noexcept;
template void BandBank<MonoFrame>::setSoloActive (bool) noexcept;
template void BandBank<StereoFrame>::setSoloActive (bool) noexcept;
template void BandBank<MonoFrame>::setSelectedBands (const bool*) noexcept;
template void BandBank<StereoFrame>::setSelectedBands (const bool*) noexcept;
template bool BandBank<MonoFrame>::isQuiet() const noexcept;
template bool BandBank<StereoFrame>::isQuiet() const noexcept;
template void BandBank<MonoFrame>::skipQuietBlock() noexcept;
template void BandBank<StereoFrame>::skipQuietBlock() noexcept;
template void BandBank<MonoFrame>::updateAutoGain() noexcept;
template void BandBank<StereoFrame>::updateAutoGain() noexcept;
