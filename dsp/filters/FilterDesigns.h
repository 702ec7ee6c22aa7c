#pragma once

#include "dsp/filters/BiquadSection.h"
#include "dsp/filters/FirstOrderSection.h"
#include "dsp/filters/ThirdOrderSection.h"

// Closed-form digital designs. Frequencies are normalised to the rate of the stage that runs
// the filter (0.5 is the Nyquist frequency). Each returns a complete mono section with zero
// state; callers copy its coefficients into their live sections. At and above the Nyquist
// frequency the low-passes and the shelf fall back to pass-through and the high-passes to a
// section whose output is always 0.

// Second-order high-pass (bilinear, pre-warped), for f <= 0.5.
BiquadSection<MonoFrame> designHighPass (double f, double q) noexcept;

// Second-order high shelf reaching the linear amplitude gain g above f, for f < 0.5.
BiquadSection<MonoFrame> designHighShelf (double f, double q, double g) noexcept;

// Bilinear transform of 1 / (s^2 + s / q + 1): unit gain at DC, for f < 0.5.
BiquadSection<MonoFrame> designLowPass2 (double f, double q) noexcept;

// Bilinear transform of the second-order Bessel filter 3 / (s^2 + 3 s + 3) with the prototype's
// unit frequency at f, for f < 0.5.
BiquadSection<MonoFrame> designBesselLowPass2 (double f) noexcept;

// Third-order Bessel low-pass scaled so that it is 3 dB down exactly at f, for f < 0.5.
ThirdOrderSection<MonoFrame> designBesselLowPass3 (double f) noexcept;

// Bilinear transform of 1 / (s + 1); the caller keeps f below 0.5.
FirstOrderSection<MonoFrame> designLowPass1 (double f) noexcept;

// One minus designLowPass1 (f), for f < 0.5.
FirstOrderSection<MonoFrame> designHighPass1 (double f) noexcept;
