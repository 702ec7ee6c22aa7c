#pragma once

#include "dsp/filters/BiquadSection.h"

// The equaliser's band shapes as difference sections D: a band of linear gain G sounds as
// 1 + (G - 1) D, so D vanishes where the band has no effect and reaches 1 where it has its
// full gain. v is normalised to the sample rate, G > 0. Each returns a mono section with zero
// state.

// Low shelf (band type 0): D is 1 at 0 Hz and 0 at half the rate; at v the band has half its
// gain in decibels.
BiquadSection<MonoFrame> designLowShelfBand (double v, double q, double gain) noexcept;

// Bell (band type 1): gain exactly G at v and 1 at 0 Hz; at half the rate the gain of the analog
// peaking prototype with quality q sqrt(G). The closed form divides by G - 1 and loses accuracy
// as G approaches 1, so gains closer to 1 than bellGainGuard (and a gain that is not a number)
// are designed at 1 +- bellGainGuard:
// D then stays within about 1e-3 of its limit at G = 1 and never turns into NaN.
BiquadSection<MonoFrame> designBellBand (double v, double q, double gain) noexcept;

// High shelf (band type 2): D is 0 at 0 Hz and 1 at half the rate; at v the band has half its
// gain in decibels.
BiquadSection<MonoFrame> designHighShelfBand (double v, double q, double gain) noexcept;

inline constexpr double bellGainGuard = 1.0e-4;

// A second-order low-pass made from a high shelf at a quarter of the rate: its response falls
// to the finite gain quarterRateShelfGain (x) at half the rate instead of to zero. The low-pass
// cut filter calls it with x = min (f, 0.25) * sqrt (1 + sqrt 2) to be about 3 dB down at f.
BiquadSection<MonoFrame> designQuarterRateShelf (double x) noexcept;
double quarterRateShelfQ (double x) noexcept;
double quarterRateShelfGain (double x) noexcept;
