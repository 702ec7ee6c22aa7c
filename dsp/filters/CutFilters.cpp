/*
 * Turns a cut-off and a slope into one of three filter forms, then runs that form over blocks of
 * frames and reports its response. design picks the form from the slope's count of 6 dB steps,
 * clears its state if it was not already in use, and copies in new coefficients. process and
 * responseAtPhasor both switch on kind, so they use the same sections. Until design selects a
 * form, kind is off and frames pass unchanged.
 */
#include "dsp/filters/CutFilters.h"

#include "dsp/filters/AnalogPrototypes.h"
#include "dsp/filters/BandSectionDesigns.h"
#include "dsp/filters/FilterDesigns.h"
#include "dsp/filters/FrequencyResponse.h"

#include <algorithm>
#include <array>

namespace
{
using Prototypes = std::array<AnalogBiquad, cutFilter::maximumCascadeSections>;

// The count low-pass prototype sections of the cascade, built without allocating.
Prototypes cascadePrototypes (int count, bool surgical) noexcept
{
    // Only the first count entries are filled, so callers must read no further. At 24 dB/oct the
    // slope order is 4 and count is 2, which gives sections 1 and 2 of a fourth-order filter.
    Prototypes prototypes;

    for (int k = 1; k <= count; ++k)
        prototypes[(size_t) k - 1] =
            surgical ? butterworthSection (k, 2 * count) : inverseChebyshevSection (k, 2 * count, 60.0);

    return prototypes;
}

// Places f at the -3 dB point of the second-order Bessel low-pass.
constexpr double besselSecondOrderCornerRatio = 1.361654;

// sqrt (1 + sqrt 2): puts the quarter-rate shelf's response about 3 dB down at its cut-off.
const double quarterRateShelfScale = std::sqrt (2.4142135623730945);
} // namespace

// The division drops any remainder, so 47 gives 7; the clamp turns -5 into 0 and 130 into 20. The
// largest result, 20, halves to the 10 sections that the prototype array has room for.
int cutFilter::slopeOrder (int slope) noexcept
{
    return std::clamp (slope, 0, maximumSlope) / 6;
}

template <typename Frame>
HighPassCutFilter<Frame>::HighPassCutFilter()
{
    cascade.reserve (cutFilter::maximumCascadeSections);
}

template <typename Frame>
void HighPassCutFilter<Frame>::design (double x, bool active, int slope, bool surgical) noexcept
{
    if (! active)
    {
        // Coefficients and state stay as they were. With kind now off, the next active design sees
        // a change of form and resets the one it enters.
        kind = cutFilter::Form::off;
        return;
    }

    const int n = cutFilter::slopeOrder (slope);

    if (n == 1)
    {
        // This test must come before kind is overwritten, or a form just entered would look like
        // one already running and keep stale state.
        if (kind != cutFilter::Form::singleSection)
            firstOrder.reset();

        kind = cutFilter::Form::singleSection;
        firstOrder.copyCoefficientsFrom (designHighPass1 (x));
    }
    else if (n % 2 == 1)
    {
        // Order 3 is the one odd order above 1 that has a form; 30 dB/oct gives 5 and ends up off.
        if (n != 3)
        {
            kind = cutFilter::Form::off;
            return;
        }

        if (kind != cutFilter::Form::thirdOrder)
        {
            thirdOrderFirst.reset();
            thirdOrderSecond.reset();
        }

        kind = cutFilter::Form::thirdOrder;
        // (s + 1)(s^2 + s + 1) is the third-order Butterworth denominator, so a first-order
        // section and a Q of 1, both tuned to x, make up that filter.
        thirdOrderFirst.copyCoefficientsFrom (designHighPass1 (x));
        thirdOrderSecond.copyCoefficientsFrom (designHighPass (x, 1.0));
    }
    else
    {
        if (kind != cutFilter::Form::cascade)
            cascade.reset();

        kind = cutFilter::Form::cascade;
        const int count = n / 2;
        auto prototypes = cascadePrototypes (count, surgical);

        for (int i = 0; i < count; ++i)
            prototypes[(size_t) i] = lowPassSectionToHighPass (prototypes[(size_t) i]);

        cascade.resize (count);
        cascade.setFromPrototypes (prototypes.data(), count, x);
    }
}

template <typename Frame>
void HighPassCutFilter<Frame>::process (Frame* frames, int count) noexcept
{
    switch (kind)
    {
        case cutFilter::Form::singleSection:
            firstOrder.processBlock (frames, frames, count);
            break;
        case cutFilter::Form::cascade:
            cascade.processBlock (frames, count);
            break;
        case cutFilter::Form::thirdOrder:
            // The first section finishes the whole block before the second reads it, so they run
            // in series without a scratch buffer.
            thirdOrderFirst.processBlock (frames, frames, count);
            thirdOrderSecond.processBlock (frames, frames, count);
            break;
        default:
            break;
    }
}

template <typename Frame>
void HighPassCutFilter<Frame>::reset() noexcept
{
    firstOrder.reset();
    cascade.reset();
    thirdOrderFirst.reset();
    thirdOrderSecond.reset();
}

template <typename Frame>
Complex HighPassCutFilter<Frame>::responseAtPhasor (Complex z) const noexcept
{
    switch (kind)
    {
        case cutFilter::Form::singleSection:
            // The leading :: is needed because the member of the same name hides the free
            // overloads.
            return ::responseAtPhasor (firstOrder, z);
        case cutFilter::Form::cascade:
            return ::responseAtPhasor (cascade.data(), cascade.size(), z);
        case cutFilter::Form::thirdOrder:
            return ::responseAtPhasor (thirdOrderFirst, thirdOrderSecond, z);
        default:
            return { 1.0, 0.0 };
    }
}

template <typename Frame>
LowPassCutFilter<Frame>::LowPassCutFilter()
{
    cascade.reserve (cutFilter::maximumCascadeSections);
}

template <typename Frame>
void LowPassCutFilter<Frame>::design (double f, bool active, int slope, bool surgical, QualityMode qualityMode) noexcept
{
    if (! active)
    {
        kind = cutFilter::Form::off;
        return;
    }

    const int n = cutFilter::slopeOrder (slope);

    // Eco is tested alongside the low orders, so it takes this branch at any slope, even 0 or 120
    // dB/oct. Eco, 6 and 12 dB/oct share one biquad, and moving between them keeps its state.
    if (n == 1 || n == 2 || qualityMode == QualityMode::eco)
    {
        if (kind != cutFilter::Form::singleSection)
            biquad.reset();

        kind = cutFilter::Form::singleSection;

        // The cap holds the shelf's argument to at most 0.25 * 1.5538, about 0.388.
        if (qualityMode == QualityMode::eco)
            biquad.copyCoefficientsFrom (designQuarterRateShelf (std::min (0.25, f) * quarterRateShelfScale));
        else if (n == 2)
            biquad.copyCoefficientsFrom (designBesselLowPass2 (f / besselSecondOrderCornerRatio));
        else
        {
            // The one-pole design leaves b2 and A2 at their defaults. designLowPass1 has no guard
            // of its own: at 0.5 it would give about b0 = b1 = 1 and A1 = -1, a pole on the unit
            // circle. From 0.5 up the untouched section passes its input.
            BiquadSection<MonoFrame> section;

            if (f < 0.5)
            {
                const auto onePole = designLowPass1 (f);
                section.b0 = onePole.b0;
                section.b1 = onePole.b1;
                section.A1 = onePole.A1;
            }

            biquad.copyCoefficientsFrom (section);
        }
    }
    else if (n % 2 == 1)
    {
        if (n != 3)
        {
            kind = cutFilter::Form::off;
            return;
        }

        if (kind != cutFilter::Form::thirdOrder)
            thirdOrder.reset();

        kind = cutFilter::Form::thirdOrder;
        thirdOrder.copyCoefficientsFrom (designBesselLowPass3 (f));
    }
    else
    {
        if (kind != cutFilter::Form::cascade)
            cascade.reset();

        kind = cutFilter::Form::cascade;
        const int count = n / 2;
        cascade.resize (count);

        // At and above half the rate the bilinear transform would cancel a double pole on the
        // unit circle against a double zero; the sections pass their input instead.
        if (f < 0.5)
            cascade.setFromPrototypes (cascadePrototypes (count, surgical).data(), count, f);
        else
            for (int i = 0; i < count; ++i)
                cascade[i].copyCoefficientsFrom (BiquadSection<MonoFrame> {});
    }
}

template <typename Frame>
void LowPassCutFilter<Frame>::process (Frame* frames, int count) noexcept
{
    switch (kind)
    {
        case cutFilter::Form::singleSection:
            biquad.processBlock (frames, frames, count);
            break;
        case cutFilter::Form::cascade:
            cascade.processBlock (frames, count);
            break;
        case cutFilter::Form::thirdOrder:
            thirdOrder.processBlock (frames, frames, count);
            break;
        default:
            break;
    }
}

template <typename Frame>
void LowPassCutFilter<Frame>::reset() noexcept
{
    biquad.reset();
    cascade.reset();
    thirdOrder.reset();
}

template <typename Frame>
Complex LowPassCutFilter<Frame>::responseAtPhasor (Complex z) const noexcept
{
    switch (kind)
    {
        case cutFilter::Form::singleSection:
            return ::responseAtPhasor (biquad, z);
        case cutFilter::Form::cascade:
            return ::responseAtPhasor (cascade.data(), cascade.size(), z);
        case cutFilter::Form::thirdOrder:
            return ::responseAtPhasor (thirdOrder, z);
        // Matches process, which leaves the frames alone when the form is off.
        default:
            return { 1.0, 0.0 };
    }
}

// The member definitions live in this file, so a filter for another frame type needs its own
// instantiation here.
template struct HighPassCutFilter<MonoFrame>;
template struct HighPassCutFilter<StereoFrame>;
template struct LowPassCutFilter<MonoFrame>;
template struct LowPassCutFilter<StereoFrame>;
