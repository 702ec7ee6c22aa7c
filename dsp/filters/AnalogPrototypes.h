#pragma once

#include "dsp/filters/BiquadSection.h"
#include "dsp/filters/FirstOrderSection.h"

#include <vector>

// Analog low-pass prototypes normalised to an angular cutoff of 1, and the bilinear transform
// that places s = j at a digital frequency f (normalised, 0.5 is the Nyquist frequency).

// H(s) = (num2 s^2 + num1 s + num0) / (den2 s^2 + den1 s + den0); the default is H(s) = 1.
struct AnalogBiquad
{
    double num2 = 0.0, num1 = 0.0, num0 = 1.0;
    double den2 = 0.0, den1 = 0.0, den0 = 1.0;
};

// H(s) = (num1 s + num0) / (den1 s + den0).
struct AnalogFirstOrder
{
    double num1 = 0.0, num0 = 1.0;
    double den1 = 0.0, den0 = 1.0;
};

// Section k (1-based) of an order-n Butterworth low-pass: 1 / (s^2 - 2 cos(theta) s + 1).
AnalogBiquad butterworthSection (int k, int n) noexcept;

// The count sections of the Butterworth low-pass of order 2 * count; empty for count <= 0.
std::vector<AnalogBiquad> butterworthLowPass (int count);

// Section k (1-based) of an order-n inverse Chebyshev (type II) low-pass with a stopband
// attenuation of attenuationDb, scaled so that the whole cascade is 3 dB down at unit
// frequency. Every section has unit gain at DC.
AnalogBiquad inverseChebyshevSection (int k, int n, double attenuationDb) noexcept;

// The count sections of the inverse Chebyshev low-pass of order 2 * count; empty for count <= 0.
std::vector<AnalogBiquad> inverseChebyshevLowPass (int count, double attenuationDb);

// s -> 1 / s in every section: a low-pass prototype becomes the high-pass with the same cutoff.
AnalogBiquad lowPassSectionToHighPass (const AnalogBiquad& prototype) noexcept;
std::vector<AnalogBiquad> lowPassToHighPass (const std::vector<AnalogBiquad>& prototypes);

// The digital section with K = 1 / tan (pi f), or K = 0 at and above the Nyquist frequency.
BiquadSection<MonoFrame> bilinearTransform (const AnalogBiquad& prototype, double f) noexcept;
FirstOrderSection<MonoFrame> bilinearTransform (const AnalogFirstOrder& prototype, double f) noexcept;
