#pragma once

#include "dsp/core/Modes.h"
#include "dsp/filters/BiquadCascade.h"
#include "dsp/filters/BiquadSection.h"
#include "dsp/filters/FirstOrderSection.h"
#include "dsp/filters/FrequencyGrid.h"
#include "dsp/filters/ThirdOrderSection.h"

// The band bank's high-pass and low-pass cut filters. Each keeps the sections of all its forms
// side by side, so that switching slopes never allocates: a first-order form, a cascade of
// second-order sections for the even multiples of 12 dB/oct (reserved for the steepest slope),
// and a third-order form for 18 dB/oct. Retuning within a form copies coefficients only, so the
// filter's state carries on; entering a form clears that form's state.
namespace cutFilter
{
enum class Form
{
    off,
    singleSection, // high-pass: one first-order section; low-pass: one biquad
    cascade,
    thirdOrder
};

// Slopes are held within 0 .. 120 dB/oct; the cascade has room for 120 / 12 sections.
inline constexpr int maximumSlope = 120;
inline constexpr int maximumCascadeSections = maximumSlope / 12;

// A slope in dB/oct as a number of 6 dB/oct steps.
int slopeOrder (int slope) noexcept;
} // namespace cutFilter

template <typename Frame>
struct HighPassCutFilter
{
    cutFilter::Form kind = cutFilter::Form::off;
    FirstOrderSection<Frame> firstOrder;
    BiquadCascade<Frame> cascade;
    FirstOrderSection<Frame> thirdOrderFirst;
    BiquadSection<Frame> thirdOrderSecond;

    HighPassCutFilter();

    // x is the normalised design frequency. 6 dB/oct: a first-order high-pass. 18 dB/oct: a
    // first-order high-pass followed by a second-order one with Q = 1. Even multiples of
    // 6 dB/oct (0 .. 120): a cascade of slope / 12 sections, Butterworth in "Surgical", inverse
    // Chebyshev with a 60 dB stop band in "Musical". Other odd multiples switch the filter off.
    void design (double x, bool active, int slope, bool surgical) noexcept;

    // In place.
    void process (Frame* frames, int count) noexcept;

    void reset() noexcept;

    // The response at one evaluation point (1 when off).
    Complex responseAtPhasor (Complex z) const noexcept;
};

template <typename Frame>
struct LowPassCutFilter
{
    cutFilter::Form kind = cutFilter::Form::off;
    BiquadSection<Frame> biquad;
    BiquadCascade<Frame> cascade;
    ThirdOrderSection<Frame> thirdOrder;

    LowPassCutFilter();

    // f is the normalised cut-off. "Eco", any slope: one shelf-shaped
    // second-order low-pass about 3 dB down at f. Otherwise 6 dB/oct: a first-order low-pass;
    // 12 dB/oct: the second-order Bessel low-pass at f / 1.361654 (about 3 dB down at f);
    // 18 dB/oct: the third-order Bessel low-pass; even multiples from 24 dB/oct: a cascade as for
    // the high-pass. At and above half the rate every form passes its input.
    void design (double f, bool active, int slope, bool surgical, QualityMode qualityMode) noexcept;

    // In place.
    void process (Frame* frames, int count) noexcept;

    void reset() noexcept;

    // The response at one evaluation point (1 when off).
    Complex responseAtPhasor (Complex z) const noexcept;
};

extern template struct HighPassCutFilter<MonoFrame>;
extern template struct HighPassCutFilter<StereoFrame>;
extern template struct LowPassCutFilter<MonoFrame>;
extern template struct LowPassCutFilter<StereoFrame>;
