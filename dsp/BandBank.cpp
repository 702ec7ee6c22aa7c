/*
 * Turns band, cut and wide-band settings into filter designs, side-chain filters, gain targets and
 * an auto gain factor. The setters write into bands, dynamics, highPass and lowPass, and those
 * that change the overall response finish with updateAutoGain, which evaluates that response at
 * the target gains. prepare and setFilterMode store values that the setters read later, so they
 * belong before the setters. reset belongs after them, because it settles the gain smoothers on
 * whatever targets are then in place.
 */
#include "dsp/BandBank.h"

#include "dsp/BandSectionDesigns.h"
#include "dsp/FilterDesigns.h"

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
    // A value that is not a number fails both comparisons and an infinite one fails the second, so
    // each of them becomes 1.
    return value > 0.0 && value < HUGE_VAL ? value : 1.0;
}

// min (f, cap) that also takes a frequency that is not a number to the cap.
double cappedFrequency (double f, double cap) noexcept
{
    // The order of the comparison matters: f that is not a number makes it false, which selects
    // the cap.
    return f < cap ? f : cap;
}

Coefficients designBand (int type, double f, double q, double gain) noexcept
{
    switch (type)
    {
        case BandBank<MonoFrame>::lowShelf:
            return designLowShelfBand (f, q, gain);
        case BandBank<MonoFrame>::bell:
            return designBellBand (f, q, gain);
        case BandBank<MonoFrame>::highShelf:
            return designHighShelfBand (f, q, gain);
        default:
            return {};
    }
}

// One minus the section: b0 = 1 - b0, b1 = -(A1 + b1), b2 = -(A2 + b2), same feedback.
Coefficients complementOf (const Coefficients& s) noexcept
{
    // The feedback terms are added in the recursion, so the denominator is 1 - A1 z^-1 - A2 z^-2.
    // Subtracting the numerator from it gives the signs used here.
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
    // At 48 kHz there are 1500 steps per second, so fc is 20 / 1500, about 0.0133. The
    // pass-through applies at rates of 1280 Hz and below.
    const double fc = 20.0 / (rate / 32.0);
    return fc < 0.5 ? designLowPass1 (fc) : FirstOrderSection<MonoFrame> {};
}

// The smoother's steady state for a constant target.
void settle (FirstOrderSection<MonoFrame>& smoother, double target) noexcept
{
    // Solves y = b0 x + b1 x + A1 y for y, so the next step with the same target gives the same
    // output and no glide is heard.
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

// Leaves the band designs, the cut filters and the auto gain factor as they were. The setters must
// run again before a new cutRateRatio or qualityMode reaches the cuts, or a new rate reaches the
// auto gain.
template <typename Frame>
void BandBank<Frame>::prepare (double rate, int newQualityMode, double newCutRateRatio)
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

    // Starting the smoothers at their targets keeps the first blocks after a reset from gliding
    // away from old gains.
    for (int k = 0; k < gainCount; ++k)
        settle (gainSmoothers[(size_t) k], gainTargets[(size_t) k]);

    settle (outputSmoother, outputTarget());
}

// Designs one band and, unless skipSideChain is set, its side-chain filters and threshold. With
// skipSideChain the dynamics keep their former filters and threshold, and the threshold passed in
// is ignored.
template <typename Frame>
void BandBank<Frame>::setBandParameters (int band, double frequency, double q, int type, double gain, double sidechainFrequency,
                                         double sidechainQ, bool sidechainUnlinked, double threshold, bool skipSideChain) noexcept
{
    const auto b = (size_t) band;
    gain = positiveOrUnity (gain);
    gainTargets[b] = gain;

    // Cuts are designed as the reciprocal boost: gains 0.5 and 2.0 both give a design gain of 2.0.
    // The direction survives only in gainTargets.
    const double designGain = gain > 1.0 ? gain : (gain < 1.0 ? 1.0 / gain : unityDesignGain);
    const double f = cappedFrequency (frequency, maximumBandFrequency);
    const bool knownType = type == lowShelf || type == bell || type == highShelf;

    // Here the two designs have fixed gains and do not depend on the band's gain, which acts
    // through the blend instead. An unknown type takes the other branch and gets a default section
    // without a blend.
    if (surgical && knownType)
    {
        bands.designsA[b].copyCoefficientsFrom (designBand (type, f, q, unityDesignGain));
        bands.designsB[b] = designBand (type, f, q, surgicalUpperDesignGain);
        bands.blendKind[b] = type == bell ? BandFilterSet<Frame>::bellBlend : BandFilterSet<Frame>::shelfBlend;
    }
    else
    {
        bands.designsA[b].copyCoefficientsFrom (designBand (type, f, q, designGain));
        bands.designsB[b] = {};
        bands.blendKind[b] = BandFilterSet<Frame>::noBlend;
    }

    bands.bandQ[b] = q;
    // A blend made from the former designs must not outlive them, so the gain it was made for is
    // cleared.
    bands.blendedForGain[b] = Frame {};

    // Old filter history belongs to another shape once the type changes. Changes of frequency, Q
    // or gain alone do not reset the section, so a moving control does not interrupt it.
    if (type != previousBandTypes[b])
        bands.designsA[b].reset();

    if (! skipSideChain)
    {
        threshold = positiveOrUnity (threshold);

        // The side chain follows the band, or has its own frequency and Q. Its frequency is held
        // below the band frequencies' cap as well: the bell design breaks down near half the rate.
        const double sf = sidechainUnlinked ? cappedFrequency (sidechainFrequency, maximumBandFrequency) : f;
        const double sq = sidechainUnlinked ? sidechainQ : q;
        const double sideChainGain = surgical ? 1.0 / (2.0 * threshold) : (sidechainUnlinked ? unityDesignGain : designGain);

        // A linked shelf is complemented by the opposite shelf at the same frequency, Q and gain.
        // A bell is complemented by one minus itself, and an unlinked side chain uses this bell
        // pair whatever the band's type.
        Coefficients filter, complement;

        if (! sidechainUnlinked && type == lowShelf)
        {
            filter = designLowShelfBand (sf, sq, sideChainGain);
            complement = designHighShelfBand (sf, sq, sideChainGain);
        }
        else if (! sidechainUnlinked && type == highShelf)
        {
            filter = designHighShelfBand (sf, sq, sideChainGain);
            complement = designLowShelfBand (sf, sq, sideChainGain);
        }
        else if (sidechainUnlinked || type == bell)
        {
            filter = designBellBand (sf, sq, sideChainGain);
            complement = complementOf (filter);
        }

        dynamics.setSideChainFilters (band, filter, complement);
        // Must follow setSideChainFilters. The wide band's normalisation is refreshed too, as it
        // also is after a change of band mode.
        dynamics.updateNormalisation (band);
        dynamics.updateNormalisation (wideBand);
        dynamics.setThreshold (band, threshold);
    }

    // Stored last, since the type comparison above needs the former value.
    previousBandTypes[b] = type;
    updateAutoGain();
}

// Does not refresh the auto gain; setBandMode does that after calling this.
template <typename Frame>
void BandBank<Frame>::setBandActive (int band, bool active) noexcept
{
    bands.setBandActive (band, active);
}

template <typename Frame>
void BandBank<Frame>::setBandMode (int band, bool active, int dynamicsMode, bool split) noexcept
{
    if (band < bandCount)
        setBandActive (band, active);

    // Read before any mode changes, so the end of this method can tell whether this call switched
    // off the last dynamic band.
    const bool wasDynamic = dynamics.isDynamic();

    if (band == wideBand)
    {
        // The wide band knows only on and off: sticky counts as on, and active and split are
        // ignored.
        dynamics.setBandMode (wideBand, dynamicsMode != dynamicsOff ? 1 : 0);
    }
    else
    {
        // An inactive band stays modeInactive whatever its dynamicsMode, while an active band
        // without dynamics becomes modeOff.
        int mode = Dynamics::modeInactive;

        if (active)
        {
            if (dynamicsMode == dynamicsOn)
                mode = split ? Dynamics::modeSplit : Dynamics::modeShared;
            else if (dynamicsMode == dynamicsSticky)
                mode = Dynamics::modeSticky;
            else
                mode = Dynamics::modeOff;
        }

        // A detector starts afresh when its band starts using it.
        if (active && dynamicsMode == dynamicsOn && mode != dynamics.getBandMode (band))
            (mode == Dynamics::modeSplit ? dynamics.getOwnDetector (band) : dynamics.getSharedDetector (band)).reset();

        // Stored only after the test above, which compares with the former mode. Repeating a call
        // with an unchanged mode therefore leaves the detector running.
        dynamics.setBandMode (band, mode);
        dynamics.updateNormalisation (wideBand);
    }

    dynamics.updateAnyLookahead();

    if (wasDynamic && ! dynamics.isDynamic())
        dynamics.resetMeters();

    updateAutoGain();
}

template <typename Frame>
void BandBank<Frame>::setHighPass (double frequency, bool active, int slope) noexcept
{
    // The cap applies after scaling, so it bounds the frequency the design really receives. With a
    // ratio of 0.5, a frequency of 0.02 is designed at 0.01.
    highPass.design (cappedFrequency (frequency * cutRateRatio, maximumBandFrequency), active, slope, surgical);
    updateAutoGain();
}

template <typename Frame>
void BandBank<Frame>::setLowPass (double frequency, bool active, int slope) noexcept
{
    // Unlike the high-pass, the frequency is passed on unscaled and uncapped, and the design also
    // depends on the quality mode from the last prepare.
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

// Only switches the flag. Bands and cuts already designed keep their old form until
// setBandParameters, setHighPass and setLowPass run again.
template <typename Frame>
void BandBank<Frame>::setFilterMode (int mode) noexcept
{
    const bool newSurgical = mode == 1;

    if (newSurgical == surgical)
        return;

    surgical = newSurgical;
    updateAutoGain();
}

template <typename Frame>
void BandBank<Frame>::setAutoGainOn (bool on) noexcept
{
    // While auto gain is off, updateAutoGain returns early and the factor goes stale, so switching
    // on must recompute it. The flag is set first for the same reason.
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

// Reads bandCount flags, so selected must point to at least that many; they are copied.
template <typename Frame>
void BandBank<Frame>::setSelectedBands (const bool* selected) noexcept
{
    std::copy (selected, selected + bandCount, bands.bandSelected.begin());
}

// Uses the target gains, not the smoothed ones, so the factor already fits the settled response
// while the gains still glide. A level of 2 gives a factor of 0.5.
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

// The members are defined in this source file, so both frame types are instantiated here. A new
// member needs its own pair of lines, or callers elsewhere fail to link.
template BandBank<MonoFrame>::BandBank();
template BandBank<StereoFrame>::BandBank();
template void BandBank<MonoFrame>::prepare (double, int, double);
template void BandBank<StereoFrame>::prepare (double, int, double);
template void BandBank<MonoFrame>::reset() noexcept;
template void BandBank<StereoFrame>::reset() noexcept;
template void BandBank<MonoFrame>::setBandParameters (int, double, double, int, double, double, double, bool, double, bool) noexcept;
template void BandBank<StereoFrame>::setBandParameters (int, double, double, int, double, double, double, bool, double, bool) noexcept;
template void BandBank<MonoFrame>::setBandActive (int, bool) noexcept;
template void BandBank<StereoFrame>::setBandActive (int, bool) noexcept;
template void BandBank<MonoFrame>::setBandMode (int, bool, int, bool) noexcept;
template void BandBank<StereoFrame>::setBandMode (int, bool, int, bool) noexcept;
template void BandBank<MonoFrame>::setHighPass (double, bool, int) noexcept;
template void BandBank<StereoFrame>::setHighPass (double, bool, int) noexcept;
template void BandBank<MonoFrame>::setLowPass (double, bool, int) noexcept;
template void BandBank<StereoFrame>::setLowPass (double, bool, int) noexcept;
template void BandBank<MonoFrame>::setWideBand (double, double) noexcept;
template void BandBank<StereoFrame>::setWideBand (double, double) noexcept;
template void BandBank<MonoFrame>::setFilterMode (int) noexcept;
template void BandBank<StereoFrame>::setFilterMode (int) noexcept;
template void BandBank<MonoFrame>::setAutoGainOn (bool) noexcept;
template void BandBank<StereoFrame>::setAutoGainOn (bool) noexcept;
template void BandBank<MonoFrame>::setSoloActive (bool) noexcept;
template void BandBank<StereoFrame>::setSoloActive (bool) noexcept;
template void BandBank<MonoFrame>::setSelectedBands (const bool*) noexcept;
template void BandBank<StereoFrame>::setSelectedBands (const bool*) noexcept;
template void BandBank<MonoFrame>::updateAutoGain() noexcept;
template void BandBank<StereoFrame>::updateAutoGain() noexcept;
